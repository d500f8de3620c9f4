/*
 * Treats a tree of patchers as one unit. Events record eventTime and sampleOffset before the
 * matching on... hook runs, so hooks can rely on both. Parameter calls look for the one child that
 * owns an index, while prepare, clearing, transport and messages go on down the tree. The offset
 * arithmetic reads sr and blockFrames, so prepare has to come before events.
 */
#include "PatcherBase.h"

#include "PatcherState.h"

namespace Patchkit {

const double expMinus52 = std::exp(-52.0);

SignalBuffer::~SignalBuffer()
{
    platform().free(samples);
}

void SignalBuffer::resize(Index newLength)
{
    // A smaller request keeps the larger block and its recorded size. The null test lets a first
    // request of length 0 through to the allocator too.
    if (newLength <= size && samples != nullptr)
        return;
    // The samples may move here, so a pointer taken from data() earlier must be fetched again.
    samples = resizeSignal(samples, size, newLength);
    size = newLength;
}

void PatcherBase::setEventTime(MillisecondTime t) noexcept { takeEventTime(t, currentTime()); }

void PatcherBase::takeEventTime(MillisecondTime t, MillisecondTime now) noexcept
{
    eventTime = t;
    if (t == now) {
        sampleOffset = 0; // the block's start, where every process begins: what the rounding gives
        return;
    }
    // Milliseconds to samples: at 48000 Hz an event 2 ms after now gives 2 * 48000 * 0.001 = 96.
    auto offset = static_cast<Int>(roundToNearest((t - now) * sr * 0.001));
    // The upper clamp has to come first: while blockFrames is still 0 it yields -1, which the
    // lower clamp lifts to 0. In a block of 64 frames, an offset of 96 becomes 63.
    if (offset >= blockFrames)
        offset = blockFrames - 1;
    if (offset < 0)
        offset = 0;
    sampleOffset = offset;
}

void PatcherBase::prepare(SampleRate rate, Index maxBlock, bool force)
{
    // Compares with the previous maximum, so it must precede the assignment below.
    // signalsAllocated forces the first pass even when maxBlock is 0. After 512 and then 64, a
    // call with 256 enters here, but resize leaves the longer buffers alone.
    if (maxBlock > maxBlockFrames || !signalsAllocated) {
        for (auto* buffer : signalBuffers)
            buffer->resize(maxBlock);
        signalsAllocated = true;
    }
    bool changed = force;
    if (rate != sr || maxBlock != maxBlockFrames) {
        changed = true;
        sr = rate;
        blockFrames = static_cast<Int>(maxBlock);
        maxBlockFrames = maxBlock;
        invSampleRate = rate != 0 ? 1.0 / rate : 0.0;
    }
    // coefficientsSetUp covers a first call whose values equal the defaults; the hook then runs
    // with false.
    if (changed || !coefficientsSetUp) {
        onPrepare(changed);
        coefficientsSetUp = true;
    }
    // Passes the caller's force, not changed, because each child compares against its own rate and
    // block size.
    for (auto& child : children)
        child->prepare(rate, maxBlock, force);
}

void PatcherBase::clearAudioState()
{
    onClearAudio();
    for (auto& child : children)
        child->clearAudioState();
}

// A total kept by createChild, whereas routeToChild asks each child afresh; a child's count must
// not change after its initialize, or the two disagree.
Index PatcherBase::childParameterCount() const { return childParameters; }

namespace {
// Offers a child-relative index to the children in member order.
template <typename Fn, typename Fallback>
auto routeToChild(const std::vector<std::unique_ptr<PatcherBase>>& children, Index index, Fn fn, Fallback fallback)
{
    // With counts 3, 0 and 2, index 4 becomes 1, stays 1, and reaches the third child as its index
    // 1.
    for (auto& child : children) {
        const Index count = child->parameterCount();
        if (index < count)
            return fn(*child, index);
        index -= count;
    }
    return fallback();
}
} // namespace

std::string PatcherBase::parameterName(Index i) const
{
    // The explicit std::string matters: routeToChild deduces its return type, so both callables
    // must return the same one. Indices below ownParameterCount() are for the derived class to
    // answer before it defers here.
    return routeToChild(children, i - ownParameterCount(), [](PatcherBase& c, Index j) { return c.parameterName(j); }, [] { return std::string("bogus"); });
}

std::string PatcherBase::parameterId(Index i) const
{
    return routeToChild(children, i - ownParameterCount(), [](PatcherBase& c, Index j) { return c.parameterId(j); }, [] { return std::string("bogus"); });
}

void PatcherBase::parameterInfo(Index i, ParameterInfo* info) const
{
    // An index past the last child leaves the record untouched.
    routeToChild(children, i - ownParameterCount(), [info](PatcherBase& c, Index j) { c.parameterInfo(j, info); return 0; }, [] { return 0; });
}

ParameterValue PatcherBase::parameterValue(Index i) const
{
    return routeToChild(children, i - ownParameterCount(), [](PatcherBase& c, Index j) { return c.parameterValue(j); }, [] { return 0.0; });
}

void PatcherBase::setParameter(Index i, ParameterValue v, MillisecondTime t)
{
    routeToChild(children, i - ownParameterCount(), [v, t](PatcherBase& c, Index j) { c.setParameter(j, v, t); return 0; }, [] { return 0; });
}

ParameterValue PatcherBase::toNormalized(Index i, ParameterValue v) const
{
    return routeToChild(children, i - ownParameterCount(), [v](PatcherBase& c, Index j) { return c.toNormalized(j, v); }, [v] { return v; });
}

ParameterValue PatcherBase::fromNormalized(Index i, ParameterValue v) const
{
    // Used only when no child takes the index, so 1.5 then gives 1; a child receives v unclamped.
    const double clamped = v < 0 ? 0 : (v > 1 ? 1 : v);
    return routeToChild(children, i - ownParameterCount(), [v](PatcherBase& c, Index j) { return c.fromNormalized(j, v); }, [clamped] { return clamped; });
}

ParameterValue PatcherBase::constrainValue(Index i, ParameterValue v) const
{
    return routeToChild(children, i - ownParameterCount(), [v](PatcherBase& c, Index j) { return c.constrainValue(j, v); }, [v] { return v; });
}

const char* PatcherBase::tagName(MessageTag tag) const
{
    if (tag == 0)
        return "";
    if (const char* own = ownTagName(tag))
        return own;
    for (auto& child : children)
        if (const char* text = child->tagName(tag))
            return text;
    // Unlike the empty text for tag 0, nullptr makes a parent go on to its next child.
    return nullptr;
}

void PatcherBase::getState(PatcherState& state)
{
    writeChildStates(state);
}

void PatcherBase::writeChildStates(PatcherState& state) const
{
    // A grandchild lands under "__sps"/child/"__sps"/grandchild. The recursion bypasses getState,
    // so a child's override of it takes no part.
    for (const auto& child : children)
        child->writeChildStates(state.getSubState("__sps").getSubState(child->objectName()));
}

// As setEventTime and on..., object by object in member order; the engine's time is read
// once for every object that shares the engine (a host sends the beat position every block).
template <typename Handle>
void PatcherBase::passTransport(MillisecondTime time, MillisecondTime now, Handle handle)
{
    takeEventTime(time, now);
    handle(*this);
    for (auto& child : children)
        child->passTransport(time, child->engineRef == engineRef ? now : child->currentTime(), handle);
}

void PatcherBase::receiveTempo(MillisecondTime time, double bpm)
{
    passTransport(time, currentTime(), [bpm](PatcherBase& p) { p.onTempo(bpm); });
}

void PatcherBase::receiveTransport(MillisecondTime time, int state)
{
    passTransport(time, currentTime(), [state](PatcherBase& p) { p.onTransport(state); });
}

void PatcherBase::receiveBeatTime(MillisecondTime time, double beats)
{
    passTransport(time, currentTime(), [beats](PatcherBase& p) { p.onBeatTime(beats); });
}

void PatcherBase::receiveTimeSignature(MillisecondTime time, int numerator, int denominator)
{
    passTransport(time, currentTime(),
                  [numerator, denominator](PatcherBase& p) { p.onTimeSignature(numerator, denominator); });
}

void PatcherBase::receiveNumber(MessageTag tag, ObjectId object, MillisecondTime time, ParameterValue value)
{
    setEventTime(time);
    onNumber(tag, object, value);
    // A virtual call, so a child's override sees the message.
    for (auto& child : children)
        child->receiveNumber(tag, object, time, value);
}

void PatcherBase::receiveList(MessageTag tag, ObjectId object, MillisecondTime time, const list& payload)
{
    setEventTime(time);
    onList(tag, object, payload);
    for (auto& child : children)
        child->receiveList(tag, object, time, payload);
}

void PatcherBase::receiveBang(MessageTag tag, ObjectId object, MillisecondTime time)
{
    setEventTime(time);
    onBang(tag, object);
    for (auto& child : children)
        child->receiveBang(tag, object, time);
}

void PatcherBase::receiveClock(MillisecondTime time, ClockId id, bool hasValue, ParameterValue value)
{
    // Not forwarded to children: a clock is scheduled for one particular EventTarget.
    setEventTime(time);
    onClock(id, hasValue, value);
}

} // namespace Patchkit
