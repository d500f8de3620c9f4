// The contract between the engine and every patcher: the parameter layout
// shared with the core object and the parameter interfaces, the patcher
// operations, the event-target operations through which the engine delivers
// events, and the engine operations a patcher calls back.
#pragma once

#include "List.h"
#include "Types.h"

#include <memory>
#include <string>

namespace Patchkit {

class PatcherState;
class EventTarget;
class PatcherEventTarget;
class PatcherInterface;
class DataRef;
class EngineLink;

using SharedList = std::shared_ptr<list>;

// Parameter-info record; field names follow the patcher description's keys.
struct ParameterInfo {
    int type = 0;       // 0 = ParameterTypeNumber
    int ioType = 2;     // 2 = IOTypeUndefined
    ParameterValue min = 0;
    ParameterValue max = 1;
    ParameterValue initialValue = 0;
    ParameterValue exponent = 1;
    int steps = 0;
    bool debug = false;
    bool saveable = true;
    bool transmittable = true;
    bool initialized = true;
    bool visible = true;
    const char* const* enumValues = nullptr; // left as the caller set it
    int enumValueCount = 0;
    const char* unit = "";
    const char* displayName = "";
    int signalIndex = -1;
};

// Message port record (messageInfo).
struct MessageInfo {
    const char* tag = "";
    int type = 0; // 0 inport, 1 outport
    const char* meta = "";
};

// Slots 0-10: the parameter layout.
class ParameterInterface {
public:
    virtual ~ParameterInterface() = default;
    virtual Index parameterCount() const { return 0; }
    virtual std::string parameterName(Index) const { return {}; }
    virtual std::string parameterId(Index) const { return {}; }
    virtual void parameterInfo(Index, ParameterInfo*) const {}
    virtual ParameterValue parameterValue(Index) const { return 0.0; }
    virtual void setParameter(Index, ParameterValue, MillisecondTime) {}
    virtual ParameterValue normalizedParameterValue(Index index) const { return toNormalized(index, parameterValue(index)); }
    virtual void setNormalizedParameter(Index index, ParameterValue v, MillisecondTime time) { setParameter(index, fromNormalized(index, v), time); }
    virtual ParameterValue toNormalized(Index, ParameterValue) const { return 0.0; }
    virtual ParameterValue fromNormalized(Index, ParameterValue) const { return 0.0; }
    virtual ParameterValue constrainValue(Index, ParameterValue value) const { return value; }
};

// Slots 0-20 of the engine operations a patcher calls (bodies in EngineCore.cpp).
class EngineInterface {
public:
    virtual ~EngineInterface() = default;
    virtual void scheduleClock(EventTarget* target, ClockId id, MillisecondTime time) = 0;
    virtual void scheduleClockWithValue(EventTarget* target, ClockId id, MillisecondTime time, ParameterValue value) = 0;
    virtual void flushClockEvents(EventTarget* target, ClockId id, bool execute) = 0;
    virtual void flushClockEventsWithValue(EventTarget* target, ClockId id, ParameterValue value, bool execute) = 0;
    virtual void sendMidi(int port, int status, int data1, int data2) = 0;
    virtual void sendMidiList(int port, const list& bytes) = 0;
    virtual void sendOutlet(EngineLink* sender, Index outletIndex, ParameterValue value, SampleIndex sampleOffset) = 0;
    virtual void notifyDataRefUpdated(Index index) = 0;
    virtual void sendTempo(double bpm) = 0;
    virtual void sendTransport(int state) = 0;
    virtual void sendBeatTime(double beats) = 0;
    virtual void sendTimeSignature(int numerator, int denominator) = 0;
    virtual void sendNumber(MessageTag tag, ObjectId objectId, double value, MillisecondTime time) = 0;
    virtual void sendList(MessageTag tag, ObjectId objectId, const list& payload, MillisecondTime time) = 0;
    virtual void sendBang(MessageTag tag, ObjectId objectId, MillisecondTime time) = 0;
    virtual void notifyParameterChanged(Index index, ParameterValue value, bool ignoreCause) = 0;
    virtual void scheduleParameterChange(Index index, ParameterValue value, MillisecondTime delayMs) = 0;
    virtual void flushTargetClockEvents(EventTarget* target) = 0;
    virtual void flushTargetClockEventsAlt(EventTarget* target) { flushTargetClockEvents(target); }
    virtual MillisecondTime currentTime() const = 0;
    virtual void notifyStateTouched() = 0;
};

// Gives a patcher its engine.
class EngineLink {
public:
    virtual ~EngineLink() = default;
    virtual EngineInterface* engine() const = 0;
};

// The two slots of the basic event target.
class EventTarget {
public:
    virtual ~EventTarget() = default;
    virtual void receiveMidi(MillisecondTime, int /*port*/, const uint8_t* /*bytes*/, Index /*length*/) {}
    virtual void receiveClock(MillisecondTime, ClockId, bool /*hasValue*/, ParameterValue) {}
};

class PatcherEventTarget : public EventTarget {
public:
    virtual void receiveNormalizedParameter(Index, ParameterValue, MillisecondTime) = 0;
    virtual void receiveParameter(Index, ParameterValue, MillisecondTime) = 0;
    virtual void receiveOutletEvent(EngineLink*, Index, ParameterValue, MillisecondTime) {}
    virtual void receiveOutletNow(EngineLink*, Index, ParameterValue) {}
    virtual void receiveDataRefUpdate(Index, MillisecondTime) {}
    virtual void receiveNumber(MessageTag, ObjectId, MillisecondTime, ParameterValue) {}
    virtual void receiveList(MessageTag, ObjectId, MillisecondTime, const list&) {}
    virtual void receiveBang(MessageTag, ObjectId, MillisecondTime) {}
    virtual void receiveTempo(MillisecondTime, double) {}
    virtual void receiveTransport(MillisecondTime, int) {}
    virtual void receiveBeatTime(MillisecondTime, double) {}
    virtual void receiveTimeSignature(MillisecondTime, int, int) {}
};

class ProbingInterface {
public:
    virtual ~ProbingInterface() = default;
    virtual void probe() {}
};

// Slots 11-15.
class BaseInterface : public ParameterInterface {
public:
    virtual void initialize() {}
    virtual Index midiInputPortCount() const { return 0; }
    virtual Index midiOutputPortCount() const { return 0; }
    virtual Index inputChannelCount() const { return 0; }
    virtual Index outputChannelCount() const { return 2; }
};

// Slots 16-17.
class ProcessInterface : public BaseInterface {
public:
    virtual void prepare(SampleRate sampleRate, Index maxBlockSize, bool force) = 0;
    virtual void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames) = 0;
    // Engine thread, between blocks: forgets the past audio (delay lines, filters,
    // signals carried to the next block), so that silence in gives silence out at
    // once. Parameters, coefficients and oscillator phases stay.
    virtual void clearAudioState() {}
    // Engine thread: how long the output can go on after the input falls silent, in seconds.
    virtual double tailSeconds() const { return 0.0; }
};

// The rest of the patcher operations.
class PatcherInterface : public ProcessInterface {
public:
    virtual void destroy() { delete this; }
    virtual void initializeWithState(const PatcherState& state) = 0;
    virtual void getState(PatcherState& state) = 0;
    virtual void setState(MillisecondTime time, const PatcherState& state) = 0;
    // Any thread: writes what getState would write if the parameters held `values` (`count`
    // of them, by index). False when the state holds more than the parameter values; it can
    // then only be read on the engine's thread.
    virtual bool stateOfParameterValues(const ParameterValue* /*values*/, Index /*count*/, PatcherState& /*state*/) const { return false; }
    virtual Index dataRefCount() const { return 0; }
    virtual DataRef* dataRef(Index) { return nullptr; }
    virtual Index signalInParameterCount() const { return 0; }
    virtual Index signalOutParameterCount() const { return 0; }
    // Text of a tag hash; nullptr when this patcher does not name it.
    virtual const char* tagName(MessageTag) const { return nullptr; }
    virtual Index messageCount() const { return 0; }
    virtual MessageInfo messageInfo(Index) const { return {}; }
    virtual Index maxBlockSize() const = 0;
    virtual SampleRate sampleRate() const = 0;
    virtual bool needsFixedBlockSize() const { return false; }
    virtual ParameterValue forwardParameterValue(Index index) const { return parameterValue(index); }
    virtual void forwardSetParameter(Index index, ParameterValue value, MillisecondTime time) { setParameter(index, value, time); }

    // The four faces of a patcher object.
    virtual PatcherEventTarget* eventTarget() = 0;
    virtual EngineLink* engineLink() = 0;

    // Engine thread, between two events: when nothing but a fixed copy of the inputs can sound,
    // a patcher may write up to `frames` frames of 32-bit output straight from the 32-bit inputs
    // (null channels are silence; outputs may be the inputs) and move its state on by as many
    // frames, to what process would have left. Returns the frames taken; 0 leaves all untouched.
    // mayPassThrough: a cheap first answer, before the events due are delivered; false sends
    // the next piece through process.
    virtual bool mayPassThrough() const noexcept { return false; }
    virtual Index passThrough(const float* const* /*inputs*/, Index /*numInputs*/, float* const* /*outputs*/,
                              Index /*numOutputs*/, Index /*frames*/) noexcept
    {
        return 0;
    }
};

// Default bodies, used unchanged by the placeholder patcher.
class PatcherInterfaceImpl : public PatcherInterface, public PatcherEventTarget, public EngineLink, public ProbingInterface {
public:
    // Written by the engine when it installs the patcher.
    void setEngineAndPatcher(EngineInterface* e, PatcherEventTarget* parentLink) { engineRef = e; parentEventTarget = parentLink; }
    EngineInterface* engine() const override { return engineRef; }
    PatcherEventTarget* parentLink() const { return parentEventTarget; }

    void prepare(SampleRate rate, Index maxBlock, bool) override { preparedRate = rate; preparedBlockSize = maxBlock; }
    void process(ConstSampleArray, Index, SampleArray outputs, Index numOutputs, Index frames) override
    {
        for (Index c = 0; c < numOutputs; ++c)
            if (outputs[c] != nullptr)
                for (Index i = 0; i < frames; ++i)
                    outputs[c][i] = 0.0;
    }
    void initializeWithState(const PatcherState&) override { initialize(); }
    void getState(PatcherState&) override {}
    void setState(MillisecondTime, const PatcherState&) override {}
    Index maxBlockSize() const override { return preparedBlockSize; }
    SampleRate sampleRate() const override { return preparedRate; }

    void receiveNormalizedParameter(Index index, ParameterValue value, MillisecondTime time) override { setNormalizedParameter(index, value, time); }
    void receiveParameter(Index index, ParameterValue value, MillisecondTime time) override { setParameter(index, value, time); }

    PatcherEventTarget* eventTarget() override { return this; }
    EngineLink* engineLink() override { return this; }

protected:
    EngineInterface* engineRef = nullptr;
    PatcherEventTarget* parentEventTarget = nullptr;
    SampleRate preparedRate = 0;
    Index preparedBlockSize = 0;
};

// The placeholder the engine holds until a real patcher is installed.
class NullPatcher final : public PatcherInterfaceImpl {};

} // namespace Patchkit
