// The shape every generated patcher class shares: event time and sample
// offset, prepare with buffer growth and coefficient recompute, children
// created in member order with their parameter offsets, parameter routing to
// children, tag-name lookup, transport fan-out and state nesting under "__sps".
//
// Call order: createChild (from initialize) -> prepare -> events/process.
// Everything here runs on the engine's thread; no locks.
#pragma once

#include "PatcherInterface.h"
#include "Signals.h"

#include <memory>
#include <string>
#include <vector>

namespace Patchkit {

// A signal buffer of doubles owned by a patcher, grown through the platform
// allocator; samples beyond the old length are zeroed on growth.
class SignalBuffer {
public:
    SignalBuffer() = default;
    SignalBuffer(const SignalBuffer&) = delete;
    SignalBuffer& operator=(const SignalBuffer&) = delete;
    ~SignalBuffer();

    void resize(Index newLength);
    double* data() noexcept { return samples; }
    const double* data() const noexcept { return samples; }
    operator double*() noexcept { return samples; }
    Index length() const noexcept { return size; }

private:
    double* samples = nullptr;
    Index size = 0;
};

class PatcherBase : public PatcherInterfaceImpl {
public:
    PatcherBase() = default;
    ~PatcherBase() override = default;

    // --- time bookkeeping -------------------------------------------------
    // eventTime := t; sampleOffset := the event's sample position in the
    // current block, clamped to 0 .. blockFrames - 1.
    void setEventTime(MillisecondTime t) noexcept;
    MillisecondTime currentTime() const noexcept { return engineRef != nullptr ? engineRef->currentTime() : 0.0; }

    // --- identity ----------------------------------------------------------
    const std::string& objectName() const noexcept { return name; }
    PatcherBase* parentPatcher() const noexcept { return parent; }
    Index getParameterOffset() const noexcept { return parameterOffset; }

    // --- patcher interface ------------------------------------------------
    void prepare(SampleRate rate, Index maxBlock, bool force) override;
    // Own audio state first (onClearAudio), then the children's.
    void clearAudioState() override;
    SampleRate sampleRate() const override { return sr; }
    Index maxBlockSize() const override { return maxBlockFrames; }

    // Subpatchers own no parameters; indices are offered to the children.
    Index parameterCount() const override { return ownParameterCount() + childParameterCount(); }
    std::string parameterName(Index i) const override;
    std::string parameterId(Index i) const override;
    void parameterInfo(Index i, ParameterInfo* info) const override;
    ParameterValue parameterValue(Index i) const override;
    void setParameter(Index i, ParameterValue v, MillisecondTime t) override;
    ParameterValue toNormalized(Index i, ParameterValue v) const override;
    ParameterValue fromNormalized(Index i, ParameterValue v) const override;
    ParameterValue constrainValue(Index i, ParameterValue v) const override;

    // Own names first (ownTagName), then the children in member order.
    const char* tagName(MessageTag tag) const override;

    // Writes each child's state into "__sps"/<child name>. Subpatchers do not read state back.
    void getState(PatcherState& state) override;
    // The children's part of the state ("__sps"); reads nothing the audio thread writes.
    void writeChildStates(PatcherState& state) const;
    void setState(MillisecondTime, const PatcherState&) override {}

    // Transport: handled here (on...), then passed to every child in member order.
    void receiveTempo(MillisecondTime time, double bpm) final;
    void receiveTransport(MillisecondTime time, int state) final;
    void receiveBeatTime(MillisecondTime time, double beats) final;
    void receiveTimeSignature(MillisecondTime time, int numerator, int denominator) override;

    // Messages: handled here (on...), then passed to the children in member order.
    void receiveNumber(MessageTag tag, ObjectId object, MillisecondTime time, ParameterValue value) override;
    void receiveList(MessageTag tag, ObjectId object, MillisecondTime time, const list& payload) override;
    void receiveBang(MessageTag tag, ObjectId object, MillisecondTime time) override;
    void receiveClock(MillisecondTime time, ClockId id, bool hasValue, ParameterValue value) override;

    // Muted flag: while 1 the parent skips process and uses zeros for the output.
    int isMuted = 0;

protected:
    // Creates a child in member order: engine copied, parent set, initialize
    // called, parameter offset computed after it.
    template <typename T, typename... Args>
    T* createChild(const char* childName, Args&&... args)
    {
        auto child = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = child.get();
        raw->engineRef = engineRef;
        raw->parent = this;
        raw->parentEventTarget = this;
        raw->name = childName;
        raw->initialize();
        raw->parameterOffset = 21 + childParameters;
        childParameters += raw->parameterCount(); // fixed once the child is initialized
        children.push_back(std::move(child));
        return raw;
    }
    const std::vector<std::unique_ptr<PatcherBase>>& childList() const noexcept { return children; }

    // Buffers sized in prepare's first step; register them in the constructor or initialize.
    void registerSignals(std::initializer_list<SignalBuffer*> buffers) { for (auto* b : buffers) signalBuffers.push_back(b); }

    // Hooks for the concrete classes.
    virtual Index ownParameterCount() const { return 0; }
    virtual const char* ownTagName(MessageTag) const { return nullptr; }
    // Recompute rate-dependent coefficients (prepare's third step).
    virtual void onPrepare(bool /*changed*/) {}
    // Zero what this object keeps of past audio (through its blocks' reset functions).
    virtual void onClearAudio() noexcept {}
    virtual void onTempo(double) {}
    virtual void onTransport(int) {}
    virtual void onBeatTime(double) {}
    virtual void onTimeSignature(int, int) {}
    virtual void onNumber(MessageTag, ObjectId, ParameterValue) {}
    virtual void onList(MessageTag, ObjectId, const list&) {}
    virtual void onBang(MessageTag, ObjectId) {}
    virtual void onClock(ClockId, bool /*hasValue*/, ParameterValue) {}

    // A missing input channel reads from `fallback` (a zero buffer); a missing
    // output channel writes into `fallback` (a scratch buffer nobody reads).
    static const double* inputOr(ConstSampleArray inputs, Index count, Index i, const double* fallback) noexcept
    {
        return i < count && inputs[i] != nullptr ? inputs[i] : fallback;
    }
    static double* outputOr(SampleArray outputs, Index count, Index i, double* fallback) noexcept
    {
        return i < count && outputs[i] != nullptr ? outputs[i] : fallback;
    }

    // Called at the start of process with the block's frame count.
    void beginBlock(Index frames) noexcept { blockFrames = static_cast<Int>(frames); }
    // beginBlock, then setEventTime(currentTime()) without its rounding: the block's start is sample 0.
    void beginBlockNow(Index frames) noexcept
    {
        beginBlock(frames);
        eventTime = currentTime();
        sampleOffset = 0;
    }

    Index childParameterCount() const;

    MillisecondTime eventTime = 0;
    Int sampleOffset = 0;
    SampleRate sr = 44100;
    double invSampleRate = 1.0 / 44100;
    Int blockFrames = 0;
    Index maxBlockFrames = 0;
    bool signalsAllocated = false;
    bool coefficientsSetUp = false;
    Index parameterOffset = 0;
    PatcherBase* parent = nullptr;
    std::string name;

private:
    // setEventTime with the engine's time already read.
    void takeEventTime(MillisecondTime t, MillisecondTime now) noexcept;
    template <typename Handle>
    void passTransport(MillisecondTime time, MillisecondTime now, Handle handle);

    std::vector<std::unique_ptr<PatcherBase>> children;
    Index childParameters = 0; // the children's parameters, counted as they are created (hosts ask every block)
    std::vector<SignalBuffer*> signalBuffers;
};

} // namespace Patchkit
