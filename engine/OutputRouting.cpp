/*
 * Routes four signals, dry and the returns of drive, tremolo and reverb, to the main output and to
 * the inputs of those three effects, as a set of control values directs. change() notes each new
 * setting with its sample offset; process() cuts the block at those offsets and gives each run to
 * routeRun(), which routes it whole or crossfades sample by sample from the old routing to the
 * new. Settings move through three copies: latest as last set, requested as reached within the
 * block, applied as in force or being faded in. An unfinished fade carries on into the next block.
 */
#include "OutputRouting.h"

#include <algorithm>
#include <cmath>

namespace Tarvel {

using namespace Patchkit;

namespace {
constexpr MessageTag tagSetup = tagHash("setup");
constexpr MessageTag tagValin = tagHash("valin");
constexpr MessageTag tagValout = tagHash("valout");
constexpr MessageTag tagFormat = tagHash("format");
} // namespace

namespace {
// value receives the index within the whole block, not one counted from `from`, so the lambdas can
// index the input arrays directly.
template <typename Value>
inline void fillRun(double* out, Index from, Index to, Value value) noexcept
{
    for (Index i = from; i < to; ++i)
        out[i] = value(i);
}

inline void zeroRun(double* out, Index from, Index to) noexcept
{
    for (Index i = from; i < to; ++i)
        out[i] = 0.0;
}
} // namespace

void dryRowMain(const RoutingControls& c, const double* dry, const double* reverb, double* main, Index from,
                Index to) noexcept
{
    if (c.tails == 0.0)
        std::copy(dry + from, dry + to, main + from);
    else
        fillRun(main, from, to, [&](Index i) { return dry[i] + reverb[i]; });
}

// The outputs must not overlap the inputs: main is written first, and dry or s is still read
// afterwards for the effect inputs.
void routeSamples(const RoutingControls& c, const double* const in[4], double* const out[4], Index from, Index to) noexcept
{
    const double* dry = in[0];
    // s is what feeds the later effects: the drive's return when a drive mode is set, otherwise
    // the dry signal, and then in[1] is not read.
    const double* s = c.driveMode != 0.0 ? in[1] : in[0];
    const double* tremolo = in[2];
    const double* reverb = in[3];
    double* main = out[0];
    double* driveIn = out[1];
    double* tremoloIn = out[2];
    double* reverbIn = out[3];
    auto copyRun = [&](double* o, const double* x) { std::copy(x + from, x + to, o + from); };
    // The drive's input: the dry signal when a drive is in the path.
    auto dryToDrive = [&] {
        if (c.driveMode != 0.0)
            copyRun(driveIn, dry);
        else
            zeroRun(driveIn, from, to);
    };
    const double g = c.dryGain;
    if (c.tremoloOn == 0.0 && c.reverbOn == 0.0) {
        dryRowMain(c, dry, reverb, main, from, to);
        for (double* o : {driveIn, tremoloIn, reverbIn})
            zeroRun(o, from, to);
    } else if (c.tremoloOn == 1.0 && c.reverbOn == 0.0) {
        dryToDrive();
        if (c.tails != 0.0 && c.route == 2.0) {
            copyRun(main, tremolo);
            fillRun(tremoloIn, from, to, [&](Index i) { return s[i] + reverb[i]; }); // the tail runs through the tremolo
        } else {
            if (c.tails != 0.0)
                fillRun(main, from, to, [&](Index i) { return tremolo[i] + reverb[i]; });
            else
                copyRun(main, tremolo);
            copyRun(tremoloIn, s);
        }
        // The reverb gets silence here, so what it still returns is only its tail, which the tails
        // setting lets through above.
        zeroRun(reverbIn, from, to);
    } else if (c.tremoloOn == 0.0 && c.reverbOn == 1.0) {
        fillRun(main, from, to, [&](Index i) { return s[i] * g + reverb[i]; });
        dryToDrive();
        zeroRun(tremoloIn, from, to);
        copyRun(reverbIn, s);
    } else if (c.tremoloOn == 1.0 && c.reverbOn == 1.0 && (c.route == 0.0 || c.route == 1.0 || c.route == 2.0)) {
        // With both effects on, the drive is fed whatever driveMode is; at 0 its return is simply
        // not picked up through s.
        copyRun(driveIn, dry);
        // Route 0 runs tremolo and reverb side by side from s, route 1 feeds the tremolo into the
        // reverb, and route 2 feeds the reverb into the tremolo, whose output alone is then main.
        if (c.route == 0.0) {
            fillRun(main, from, to, [&](Index i) { return tremolo[i] + reverb[i]; });
            copyRun(tremoloIn, s);
            copyRun(reverbIn, s);
        } else if (c.route == 1.0) {
            fillRun(main, from, to, [&](Index i) { return tremolo[i] * g + reverb[i]; });
            copyRun(tremoloIn, s);
            copyRun(reverbIn, tremolo);
        } else {
            copyRun(main, tremolo);
            fillRun(tremoloIn, from, to, [&](Index i) { return s[i] * g + reverb[i]; });
            copyRun(reverbIn, s);
        }
    } else {
        // Reached when a switch is neither 0 nor 1, or when both are 1 and route is not 0, 1 or 2:
        // main falls silent.
        for (double* o : {main, tremoloIn, reverbIn})
            zeroRun(o, from, to);
        if (c.tremoloOn == 1.0 && c.reverbOn == 1.0)
            copyRun(driveIn, dry);
        else
            zeroRun(driveIn, from, to);
    }
}

OutputRouting::OutputRouting(const char* instanceName)
    : numberBoxName(std::string(instanceName) + "/number_obj-10"), numberBoxId(tagHash(numberBoxName.c_str()))
{
    name = instanceName;
    isMuted = 1;
    registerSignals({&zeroBuffer, &dummyBuffer});
}

// Each pending entry holds a full snapshot of the settings, not just the changed field. Entries
// stay in call order and process() walks them forwards, so calls are expected in time order.
void OutputRouting::change(double RoutingControls::*field, double value, MillisecondTime time) noexcept
{
    setEventTime(time);
    // Changes left from a block this stage did not process (it was muted) are
    // in force from the start of the next one.
    if (pendingCount > 0 && currentTime() != pendingBlockTime) {
        // latest does not hold the new value yet, so the old changes take effect without a fade
        // while the new one still gets its own.
        applied = requested = latest;
        fadeLeft = 0;
        pendingCount = 0;
    }
    pendingBlockTime = currentTime();
    latest.*field = value;
    // Changes at one sample share an entry: tremoloOn and route both set at offset 32 give one
    // crossfade, not two.
    if (pendingCount > 0 && pending[pendingCount - 1].offset == sampleOffset) {
        pending[pendingCount - 1].controls = latest;
    } else if (pendingCount < maxPendingChanges) {
        pending[pendingCount++] = {sampleOffset, latest};
    } else {
        pending[pendingCount - 1].controls = latest; // more changes than room: the last one moves earlier
    }
}

void OutputRouting::onPrepare(bool)
{
    const double frames = std::round(switchFadeMs * 0.001 * sr);
    // At least one sample, because routeRun() divides by this length.
    fadeLength = frames >= 1.0 ? static_cast<Index>(frames) : 1;
    // If the length shrinks during a fade, a larger fadeLeft would make the weight in routeRun()
    // negative.
    fadeLeft = std::min(fadeLeft, fadeLength);
}

const char* OutputRouting::ownTagName(MessageTag tag) const
{
    switch (tag) {
    case tagSetup: return "setup";
    case tagValin: return "valin";
    case tagValout: return "valout";
    case tagFormat: return "format";
    default: break;
    }
    return tag == numberBoxId ? numberBoxName.c_str() : nullptr;
}

void OutputRouting::onNumber(MessageTag tag, ObjectId object, ParameterValue value)
{
    if (object != numberBoxId)
        return;
    if (tag == tagValin) {
        // The value that goes out as valout is the one the box returns from set, not the raw
        // input.
        const double shown = numberBox.set(value);
        if (engineRef != nullptr)
            engineRef->sendNumber(tagValout, numberBoxId, shown, eventTime);
    } else if (tag == tagFormat) {
        numberBox.setFormat(value);
    }
}

void OutputRouting::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames)
{
    beginBlock(frames);
    const Index n = frames;
    const double* in[4];
    double* out[4];
    for (Index c = 0; c < 4; ++c) {
        in[c] = c < numInputs && inputs[c] != nullptr ? inputs[c] : zeroBuffer.data();
        out[c] = c < numOutputs && outputs[c] != nullptr ? outputs[c] : dummyBuffer.data();
    }

    // Runs of samples between control changes; each change is taken (and
    // its crossfade started) at its sample, or when a running one has ended.
    // A change stamped beyond this block acts on its last sample.
    auto changeAt = [&](int k) {
        const Int o = pending[k].offset;
        return o < static_cast<Int>(n) ? static_cast<Index>(o) : n - 1;
    };
    int next = 0;
    Index start = 0;
    while (start < n) {
        // Takes all changes due by now, so the next one lies after start and each run has at least
        // one sample. With changes at 5 and 20 in 64 frames, the runs are 0..5, 5..20 and 20..64.
        while (next < pendingCount && changeAt(next) <= start)
            requested = pending[next++].controls;
        const Index end = next < pendingCount ? changeAt(next) : n;
        routeRun(in, out, start, end);
        start = end;
    }
    // With zero frames the loop above takes nothing; this keeps the changes for the next block.
    requested = latest;
    pendingCount = 0;

    // Advanced only after the runs, since routeRun() recognises the very first sample by a count
    // of 0.
    sampleCounter += n;
    sampleOffset = 0;
}

void OutputRouting::routeRun(const double* const* in, double* const* out, Index from, Index to) noexcept
{
    Index i = from;
    while (i < to) {
        // A change that arrives during a fade waits for its end; if several arrive, only the last
        // is faded to.
        if (fadeLeft == 0 && requested != applied) {
            fadeFrom = applied;
            applied = requested;
            // The settings given before the first sample are where the stage starts from.
            fadeLeft = sampleCounter == 0 && i == 0 ? 0 : fadeLength;
        }
        if (fadeLeft == 0) {
            routeSamples(applied, in, out, i, to);
            return;
        }
        const double step = 1.0 / static_cast<double>(fadeLength);
        for (; i < to && fadeLeft > 0; ++i) {
            --fadeLeft;
            // With a fadeLength of 4 the weights are 0.25, 0.5, 0.75 and 1.
            const double w = 1.0 - static_cast<double>(fadeLeft) * step; // 1 on the fade's last sample
            // Both routings are worked out from the same input samples, so the effect inputs are
            // crossfaded along with main.
            const RoutedSample a = routeSample(fadeFrom, in[0][i], in[1][i], in[2][i], in[3][i]);
            const RoutedSample b = routeSample(applied, in[0][i], in[1][i], in[2][i], in[3][i]);
            out[0][i] = a.main + w * (b.main - a.main);
            out[1][i] = a.driveIn + w * (b.driveIn - a.driveIn);
            out[2][i] = a.tremoloIn + w * (b.tremoloIn - a.tremoloIn);
            out[3][i] = a.reverbIn + w * (b.reverbIn - a.reverbIn);
        }
    }
}

} // namespace Tarvel
