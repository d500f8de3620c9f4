// The engine's event side: the due list (events of the block being processed)
// and the schedule (future events), scheduleEvent with its one-sample clock
// rule, processEvents, the dispatcher into the patcher's event target, the
// broadcast to the registered parameter interfaces, and the engine operations
// a patcher calls back (EngineInterface).
//
// Runs on the thread that holds the engine (Engine takes care of that): the
// audio thread inside process, or a thread applying or reading a state.
#pragma once

#include "EventList.h"
#include "Events.h"
#include "ParameterInterfaces.h"
#include "PatcherInterface.h"

#include <functional>
#include <vector>

namespace Patchkit {

class EngineCore : public EngineInterface, public ParameterEventInterface, public ProbingInterface {
public:
    EngineCore();
    ~EngineCore() override = default;

    // --- patcher call-backs ----------------------------------------------
    void scheduleClock(EventTarget* target, ClockId id, MillisecondTime time) override;
    void scheduleClockWithValue(EventTarget* target, ClockId id, MillisecondTime time, ParameterValue value) override;
    void flushClockEvents(EventTarget* target, ClockId id, bool execute) override;
    void flushClockEventsWithValue(EventTarget* target, ClockId id, ParameterValue value, bool execute) override;
    void sendMidi(int port, int status, int data1, int data2) override;
    void sendMidiList(int port, const list& bytes) override;
    void sendOutlet(EngineLink* sender, Index outletIndex, ParameterValue value, SampleIndex sampleOffset) override;
    void notifyDataRefUpdated(Index index) override;
    void sendTempo(double bpm) override;
    void sendTransport(int state) override;
    void sendBeatTime(double beats) override;
    void sendTimeSignature(int numerator, int denominator) override;
    void sendNumber(MessageTag tag, ObjectId objectId, double value, MillisecondTime time) override;
    void sendList(MessageTag tag, ObjectId objectId, const list& payload, MillisecondTime time) override;
    void sendBang(MessageTag tag, ObjectId objectId, MillisecondTime time) override;
    void notifyParameterChanged(Index index, ParameterValue value, bool ignoreCause) override;
    void scheduleParameterChange(Index index, ParameterValue value, MillisecondTime delayMs) override;
    void flushTargetClockEvents(EventTarget* target) override;
    MillisecondTime currentTime() const override { return now; }
    void notifyStateTouched() override;

    // --- parameter face: forwards to the installed patcher ------------------
    Index parameterCount() const override { return patcherRef->parameterCount(); }
    std::string parameterName(Index i) const override { return patcherRef->parameterName(i); }
    std::string parameterId(Index i) const override { return patcherRef->parameterId(i); }
    void parameterInfo(Index i, ParameterInfo* info) const override { patcherRef->parameterInfo(i, info); }
    ParameterValue parameterValue(Index i) const override { return patcherRef->parameterValue(i); }
    void setParameter(Index, ParameterValue, MillisecondTime) override {}
    ParameterValue toNormalized(Index i, ParameterValue v) const override { return patcherRef->toNormalized(i, v); }
    ParameterValue fromNormalized(Index i, ParameterValue v) const override { return patcherRef->fromNormalized(i, v); }
    ParameterValue constrainValue(Index i, ParameterValue v) const override { return patcherRef->constrainValue(i, v); }

    // Every event the engine is given goes through here (engine thread).
    void scheduleEvent(const EventVariant& event) override;
    // A copy to every registered interface's handler side.
    void broadcastEvent(const EventVariant& event);
    // Delivers every event due up to endTime (never earlier than the current time).
    void processEvents(MillisecondTime endTime);

    MillisecondTime millisecondsPerSample() const noexcept { return msPerSample; }
    bool isApplyingState() const noexcept { return applyingState; }
    size_t scheduledEventCount() const noexcept { return schedule.size(); }
    // The time of the earliest scheduled event; only when there is one.
    bool hasScheduledEvents() const noexcept { return !schedule.empty(); }
    // Events scheduled or already waiting in the due list for the next delivery.
    bool hasEventsWaiting() const noexcept { return !schedule.empty() || !due.empty(); }
    MillisecondTime nextScheduledTime() const noexcept { return eventTime(schedule[0]); }
    // Never set by this program's patchers; called with the time of every scheduled clock.
    std::function<void(MillisecondTime)> clockScheduledCallback;

protected:
    // Applies a state (sub-type Set) or answers a Get; called during delivery.
    virtual void applyPresetEvent(const PresetEvent& event) = 0;
    // A delivered preset event, its state and callback to be freed where freeing is allowed.
    virtual void retirePresetEvent(PresetEvent&& event) noexcept { (void)event; }
    // Room in the due list and the schedule, so that up to `count` events never allocate.
    void reserveEvents(size_t count);
    // Raises the state-application flag and frames the patcher's setState by preset events 3 and 4.
    void applyState(MillisecondTime time, const PatcherState& state);
    void dispatch(const EventVariant& event);
    // Drops every scheduled event that names a target (before a patcher is replaced).
    void dropTargetedEvents();
    // An event that processEvents(firstEnd) would deliver first, ahead of everything else it
    // delivers, waits in the due list instead of the schedule, where processEvents would have
    // moved it: when the list is empty and nothing scheduled is due by then. False otherwise.
    bool waitInDueList(const EventVariant& event, MillisecondTime firstEnd);

    PatcherInterface* patcherRef = nullptr;
    MillisecondTime now = 0;
    double msPerSample = 1000.0 / 44100.0;
    bool schedulingActive = false; // while the patcher's process runs
    bool applyingState = false;    // start-up and state application
    bool startupPending = false;   // from installation until the closing start-up event is delivered
    bool parametersTouched = true; // a parameter may have changed since the values were last published
    bool handlerEventsPushed = false; // events went to an interface's handler side since it was last told
    MidiEventList* midiOut = nullptr;
    std::vector<ParameterInterfaceBase*> registered;

private:
    struct Delivery {
        bool active = false;
        MillisecondTime endTime = 0;
        size_t position = 0;
    };
    template <typename Match>
    void flushClocks(Match match, bool execute);
    void deliver(const EventVariant& event);
    void emitMidi(int port, const uint8_t* bytes, Index length);

    EventList due;
    EventList schedule;
    Delivery delivery;
};

} // namespace Patchkit
