/*
 * Delivers timed events to the patcher and passes what the patcher reports on to the registered
 * interfaces. Events wait in schedule; processEvents moves those that have come due into a second
 * list, due, and walks it by position, while events that handlers add for the same time window
 * join it behind the current one. The delivery record tells the other methods whether they run
 * inside a handler and for which event. applyingState switches parameter reports from pending
 * notifications to immediate broadcasts. Both lists must stay ordered by time, because the loops
 * over them stop at the first event outside their range.
 */
#include "EngineCore.h"

#include "PatcherState.h"

#include <algorithm>
#include <cmath>

namespace Patchkit {

EngineCore::EngineCore()
{
    // Same number as Engine::kMaxInterfaces, so registering up to that many never reallocates the
    // list; keep the two in step.
    registered.reserve(16);
}

void EngineCore::reserveEvents(size_t count)
{
    // Both lists get the full room, since a single processEvents call can move the whole schedule
    // into due.
    due.reserve(count);
    schedule.reserve(count);
}

// --- scheduling ------------------------------------------------------------------

void EngineCore::scheduleEvent(const EventVariant& event)
{
    EventVariant e = event;
    if (delivery.active) {
        if (auto* clock = std::get_if<ClockEvent>(&e)) {
            // A clock re-armed (within one sample) while a clock of the same target and id is
            // being delivered moves one sample on, so it cannot fire again at the same instant.
            const MillisecondTime delivered = eventTime(due[delivery.position]);
            // Also true for a clock asked for at a time already past, so that one is checked
            // against the earlier firings too.
            if (clock->time - delivered < msPerSample) {
                // Searches backwards from the event being delivered, itself included. If a clock
                // delivered at 10 ms re-arms itself for 10 ms at 48 kHz, it is moved to about
                // 10.021 ms.
                for (size_t i = delivery.position + 1; i-- > 0;) {
                    const MillisecondTime t = eventTime(due[i]);
                    // The list is in time order, so everything further back is at least a sample
                    // away as well.
                    if (clock->time - t >= msPerSample)
                        break;
                    const auto* earlier = std::get_if<ClockEvent>(&due[i]);
                    if (earlier != nullptr && earlier->target == clock->target && earlier->clockId == clock->clockId) {
                        clock->time = earlier->time + msPerSample;
                        break;
                    }
                }
            }
        }
        // An event inside the current window must go into due, or it would wait for the next
        // processEvents call and arrive late. Inserting from position + 1 keeps it behind the
        // event in delivery, whose index the loop still uses.
        if (eventTime(e) <= delivery.endTime) {
            due.insert(std::move(e), delivery.position + 1);
            return;
        }
    }
    schedule.insert(std::move(e));
}

// Puts an event straight into due, skipping the schedule, when this cannot change the order of
// delivery. Since due must be empty, a second call before the next processEvents returns false and
// the caller has to queue that event.
bool EngineCore::waitInDueList(const EventVariant& event, MillisecondTime firstEnd)
{
    const MillisecondTime end = std::max(now, firstEnd);
    // The comparison is negated rather than written as a greater-than so that a NaN time is
    // refused too.
    if (delivery.active || !due.empty() || !(eventTime(event) <= end) || (!schedule.empty() && eventTime(schedule[0]) <= end))
        return false;
    due.insert(event);
    return true;
}

void EngineCore::processEvents(MillisecondTime endTime)
{
    // An end time in the past is raised to now, so events that are already due still go out.
    const MillisecondTime end = std::max(now, endTime);
    size_t moved = 0;
    // Counts the due events first, so that the schedule is shifted by one erase instead of one per
    // event.
    while (moved < schedule.size() && eventTime(schedule[moved]) <= end)
        ++moved;
    for (size_t i = 0; i < moved; ++i)
        due.insert(std::move(schedule[i]));
    schedule.erase(0, moved);

    // The size is read again on every pass because handlers may append events that belong to this
    // same window.
    for (size_t pos = 0; pos < due.size(); ++pos) {
        delivery = {true, end, pos};
        if (auto* preset = std::get_if<PresetEvent>(&due[pos])) {
            // Taken out, so that the state it carries is released where that is allowed.
            PresetEvent taken = std::move(*preset);
            applyPresetEvent(taken);
            retirePresetEvent(std::move(taken));
        } else {
            // A copy: handlers may insert into the due list, which can move its storage.
            const EventVariant event = due[pos];
            deliver(event);
        }
        delivery.active = false;
    }
    // Delivered events stay in the list until here: scheduleEvent looks back through them to find
    // earlier firings of a clock.
    due.clear();
}

void EngineCore::deliver(const EventVariant& event)
{
    switch (eventKind(event)) {
    case EventKind::Preset:
        applyPresetEvent(std::get<PresetEvent>(event));
        break;
    case EventKind::Startup:
        broadcastEvent(event);
        // Between Begin and End, parameter changes are broadcast at once, as they are while a
        // state is applied.
        applyingState = std::get<StartupEvent>(event).subType == StartupEvent::Begin;
        if (!applyingState)
            startupPending = false;
        break;
    default:
        dispatch(event);
        break;
    }
}

void EngineCore::dispatch(const EventVariant& event)
{
    // A late event is handled as if it happened now: one stamped 9 ms and delivered at 10 ms
    // reaches its receiver with 10 ms.
    const MillisecondTime t = std::max(now, eventTime(event));
    PatcherEventTarget* const patcher = patcherRef->eventTarget();
    // An event without a target goes to the patcher itself.
    auto targetOr = [patcher](auto* target) { return target != nullptr ? target : patcher; };

    switch (eventKind(event)) {
    case EventKind::Clock: {
        const auto& e = std::get<ClockEvent>(event);
        EventTarget* target = e.target != nullptr ? e.target : patcher;
        target->receiveClock(t, e.clockId, e.hasValue, e.value);
        break;
    }
    case EventKind::DataRef: {
        const auto& e = std::get<DataRefEvent>(event);
        if (e.subType == DataRefEvent::Updated)
            targetOr(e.target)->receiveDataRefUpdate(e.index, t);
        break;
    }
    case EventKind::Midi: {
        const auto& e = std::get<MidiEvent>(event);
        EventTarget* target = e.target != nullptr ? e.target : patcher;
        target->receiveMidi(t, e.port, e.bytes, e.length);
        break;
    }
    case EventKind::Outlet: {
        const auto& e = std::get<OutletEvent>(event);
        targetOr(e.target)->receiveOutletEvent(e.sender, e.outletIndex, e.value, t);
        break;
    }
    case EventKind::Parameter: {
        const auto& e = std::get<ParameterEvent>(event);
        targetOr(e.target)->receiveParameter(e.index, e.value, t);
        break;
    }
    case EventKind::Message: {
        const auto& e = std::get<MessageEvent>(event);
        PatcherEventTarget* target = targetOr(e.target);
        if (const auto* number = std::get_if<double>(&e.payload))
            target->receiveNumber(e.tag, e.objectId, t, *number);
        else if (const auto* payload = std::get_if<SharedList>(&e.payload)) {
            // A null list is dropped; it does not turn into a bang.
            if (*payload)
                target->receiveList(e.tag, e.objectId, t, **payload);
        } else
            target->receiveBang(e.tag, e.objectId, t);
        break;
    }
    case EventKind::Tempo: patcher->receiveTempo(t, std::get<TempoEvent>(event).bpm); break;
    case EventKind::Transport: patcher->receiveTransport(t, std::get<TransportEvent>(event).state); break;
    case EventKind::BeatTime: patcher->receiveBeatTime(t, std::get<BeatTimeEvent>(event).beats); break;
    case EventKind::TimeSignature: {
        const auto& e = std::get<TimeSignatureEvent>(event);
        patcher->receiveTimeSignature(t, e.numerator, e.denominator);
        break;
    }
    default: // empty, reserved, preset and start-up events never reach the patcher
        break;
    }
}

void EngineCore::broadcastEvent(const EventVariant& event)
{
    for (auto* pi : registered)
        pi->pushHandlerEvent(event);
    handlerEventsPushed = true;
}

void EngineCore::applyState(MillisecondTime time, const PatcherState& state)
{
    // Saved rather than reset to false, because a state may be applied between start-up Begin and
    // End, and the flag must then stay set until End.
    const bool wasApplying = applyingState;
    applyingState = true;
    parametersTouched = true;
    // The markers carry null pointers instead of the state, so the interfaces get no share in its
    // ownership. They are stamped with now, while the patcher gets the time passed in.
    broadcastEvent(PresetEvent{now, PresetEvent::ApplyBegin, nullptr, nullptr});
    patcherRef->setState(time, state);
    broadcastEvent(PresetEvent{now, PresetEvent::ApplyEnd, nullptr, nullptr});
    applyingState = wasApplying;
}

// Removes events that point at a particular target, which would otherwise be called after that
// target is gone; events without a target stay, in order. Not for use inside a handler: it also
// erases delivered entries, which would shift the position processEvents is working with.
void EngineCore::dropTargetedEvents()
{
    auto& events = schedule.storage();
    events.erase(std::remove_if(events.begin(), events.end(), [](const EventVariant& e) { return eventHasTarget(e); }), events.end());
    auto& dueEvents = due.storage();
    dueEvents.erase(std::remove_if(dueEvents.begin(), dueEvents.end(), [](const EventVariant& e) { return eventHasTarget(e); }), dueEvents.end());
}

// --- clocks ----------------------------------------------------------------------

void EngineCore::scheduleClock(EventTarget* target, ClockId id, MillisecondTime time)
{
    scheduleEvent(ClockEvent{id, time, 0.0, false, target});
    // The callback gets the time that was asked for, even when scheduleEvent moved its own copy
    // one sample on.
    if (clockScheduledCallback)
        clockScheduledCallback(time);
}

void EngineCore::scheduleClockWithValue(EventTarget* target, ClockId id, MillisecondTime time, ParameterValue value)
{
    // The true flag lets the receiver tell a clock carrying the value 0 from one carrying none.
    scheduleEvent(ClockEvent{id, time, value, true, target});
    if (clockScheduledCallback)
        clockScheduledCallback(time);
}

template <typename Match>
void EngineCore::flushClocks(Match match, bool execute)
{
    std::vector<EventVariant> removed; // only allocates when something is flushed
    // Compacts the list in place: kept events slide down over removed ones, so their order is
    // unchanged.
    auto take = [&](EventList& events, size_t from) {
        auto& storage = events.storage();
        size_t out = from;
        for (size_t i = from; i < storage.size(); ++i) {
            const auto* clock = std::get_if<ClockEvent>(&storage[i]);
            if (clock != nullptr && match(*clock)) {
                if (execute)
                    removed.push_back(storage[i]);
            } else {
                if (out != i)
                    storage[out] = std::move(storage[i]);
                ++out;
            }
        }
        storage.resize(out);
    };
    // During delivery the search starts after the current event. With position 2 it starts at
    // index 3, so indices 0 to 2 keep their places and the loop in processEvents stays valid.
    take(due, delivery.active ? delivery.position + 1 : 0);
    take(schedule, 0);
    // Runs only after both lists are compacted, since the handlers called here may schedule new
    // events into them.
    for (auto& event : removed) {
        auto& clock = std::get<ClockEvent>(event);
        // The clock fires immediately but keeps a later time of its own: one set for 50 ms and
        // flushed at 10 ms is received with 50 ms.
        clock.time = std::max(clock.time, now);
        dispatch(event);
    }
}

void EngineCore::flushClockEvents(EventTarget* target, ClockId id, bool execute)
{
    // Targets are compared as stored, so a clock scheduled with a null target is matched only by
    // null, although it is delivered to the patcher.
    flushClocks([target, id](const ClockEvent& c) { return c.target == target && c.clockId == id; }, execute);
}

void EngineCore::flushClockEventsWithValue(EventTarget* target, ClockId id, ParameterValue value, bool execute)
{
    flushClocks([target, id, value](const ClockEvent& c) { return c.target == target && c.clockId == id && c.value == value; }, execute);
}

void EngineCore::flushTargetClockEvents(EventTarget* target)
{
    flushClocks([target](const ClockEvent& c) { return c.target == target; }, false);
}

// --- outgoing --------------------------------------------------------------------

void EngineCore::emitMidi(int port, const uint8_t* bytes, Index length)
{
    MidiEvent e;
    e.time = now;
    e.port = port;
    e.length = length;
    // Copies no more than the three bytes an event holds; the callers below pass three-byte
    // arrays.
    for (Index i = 0; i < length && i < 3; ++i)
        e.bytes[i] = bytes[i];
    if (midiOut != nullptr) {
        MidiRecord record;
        record.time = now;
        record.port = port;
        record.length = static_cast<uint8_t>(length);
        std::copy(e.bytes, e.bytes + 3, record.bytes);
        midiOut->insert(record);
    }
    broadcastEvent(e);
}

void EngineCore::sendMidi(int port, int status, int data1, int data2)
{
    const uint8_t bytes[3] = {static_cast<uint8_t>(status), static_cast<uint8_t>(data1), static_cast<uint8_t>(data2)};
    // Masked so that the length is looked up from the same byte that is sent.
    emitMidi(port, bytes, midiMessageLength(status & 0xFF));
}

void EngineCore::sendMidiList(int port, const list& bytes)
{
    const UInt n = bytes.size();
    // Advances by three numbers whatever the message's own length, so a two-byte message needs a
    // filler unless it ends the list. Seven numbers give groups at 0, 3 and 6, the last sent with
    // a length of 1.
    for (UInt i = 0; i < n; i += 3) {
        const UInt count = std::min<UInt>(3, n - i);
        uint8_t message[3] = {0, 0, 0};
        // The step through int makes 300 wrap to 44; converting an out-of-range floating-point
        // value directly to a byte would be undefined.
        for (UInt k = 0; k < count; ++k)
            message[k] = static_cast<uint8_t>(static_cast<int>(bytes.data()[i + k]));
        emitMidi(port, message, count == 3 ? midiMessageLength(message[0]) : count);
    }
}

void EngineCore::sendOutlet(EngineLink* sender, Index outletIndex, ParameterValue value, SampleIndex sampleOffset)
{
    if (schedulingActive) {
        const double rate = patcherRef->sampleRate();
        // Delays the value by one full block plus its offset: at 48 kHz, with a maximum block of
        // 512 and an offset of 64, that is 576 samples or 12 ms. Without a valid rate there is no
        // delay.
        const MillisecondTime delay = rate > 0 ? static_cast<double>(sampleOffset + patcherRef->maxBlockSize()) * 1000.0 / rate : 0.0;
        scheduleEvent(OutletEvent{now + delay, sender, outletIndex, value, nullptr});
    } else {
        patcherRef->eventTarget()->receiveOutletNow(sender, outletIndex, value);
    }
}

void EngineCore::notifyDataRefUpdated(Index index)
{
    // Inside a handler the patcher is told at once, with the time of the event in delivery;
    // otherwise the update waits for the next processEvents.
    if (delivery.active)
        patcherRef->eventTarget()->receiveDataRefUpdate(index, eventTime(due[delivery.position]));
    else
        scheduleEvent(DataRefEvent{index, now, DataRefEvent::Updated, nullptr});
}

// These four inform the interfaces only. The patcher receives tempo, transport, beat time and time
// signature through dispatch, from events in the schedule.
void EngineCore::sendTempo(double bpm) { broadcastEvent(TempoEvent{now, bpm}); }
void EngineCore::sendTransport(int state) { broadcastEvent(TransportEvent{now, state}); }
void EngineCore::sendBeatTime(double beats) { broadcastEvent(BeatTimeEvent{now, beats}); }
void EngineCore::sendTimeSignature(int numerator, int denominator) { broadcastEvent(TimeSignatureEvent{now, numerator, denominator}); }

void EngineCore::sendNumber(MessageTag tag, ObjectId objectId, double value, MillisecondTime time)
{
    broadcastEvent(MessageEvent{tag, objectId, time, value, nullptr});
}

void EngineCore::sendList(MessageTag tag, ObjectId objectId, const list& payload, MillisecondTime time)
{
    // One copy shared by every interface that takes lists (none of this plug-in's handlers
    // does, so its audio thread never copies one); nobody writes to a delivered list.
    SharedList shared;
    for (auto* pi : registered) {
        if (!pi->takesListMessages())
            continue;
        if (!shared)
            shared = std::make_shared<list>(payload);
        pi->pushHandlerEvent(MessageEvent{tag, objectId, time, shared, nullptr});
        handlerEventsPushed = true;
    }
}

void EngineCore::sendBang(MessageTag tag, ObjectId objectId, MillisecondTime time)
{
    broadcastEvent(MessageEvent{tag, objectId, time, Bang{}, nullptr});
}

void EngineCore::notifyParameterChanged(Index index, ParameterValue value, bool ignoreCause)
{
    parametersTouched = true;
    ParameterEvent cause;
    cause.time = now;
    if (delivery.active && !ignoreCause) {
        // Finds the event that led to this change, which may concern another parameter: setting
        // parameter 3 can make the patcher report a change of parameter 5, and the source of the
        // first is kept.
        if (const auto* delivered = std::get_if<ParameterEvent>(&due[delivery.position]))
            cause = *delivered;
    }
    if (applyingState) {
        const ParameterEvent change{index, now, value, cause.source, nullptr};
        // An older value still pending for this parameter is dropped first, or it could reach the
        // handlers after the newer one broadcast here.
        for (auto* pi : registered)
            pi->dropPendingNotification(index);
        broadcastEvent(change);
    } else {
        for (auto* pi : registered)
            pi->storePendingNotification(cause, index, value);
    }
}

void EngineCore::scheduleParameterChange(Index index, ParameterValue value, MillisecondTime delayMs)
{
    // The delay counts from now. The null source means that changes reported because of this event
    // name no interface as their origin.
    scheduleEvent(ParameterEvent{index, now + delayMs, value, nullptr, nullptr});
}

void EngineCore::notifyStateTouched()
{
    // Silent while a state is applied, when ApplyBegin and ApplyEnd already tell the interfaces
    // about the change.
    if (!applyingState)
        broadcastEvent(PresetEvent{now, PresetEvent::Touched, nullptr, nullptr});
}

} // namespace Patchkit
