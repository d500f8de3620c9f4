// A recording engine for testing patchers without the real engine: it keeps
// the engine clock, records every outgoing call and delivers due clock
// events to their targets in time order (same time: scheduling order).
#pragma once

#include "host/patchkit/PatcherInterface.h"

#include <algorithm>
#include <string>
#include <vector>

namespace TarvelTest {

using namespace Patchkit;

// Nothing here happens by itself: time moves only when a test sets it, and pending clocks reach
// their targets only through deliverClocksUpTo or a flush that executes. Tests read the public
// vectors directly.
class TestEngine : public EngineInterface {
public:
    // value counts only when hasValue is set; a clock scheduled without one stores 0.
    struct Clock {
        EventTarget* target = nullptr;
        ClockId id = 0;
        MillisecondTime time = 0;
        bool hasValue = false;
        ParameterValue value = 0;
    };
    enum class MessageKind { Number, List, Bang };
    // A number fills value, a list fills values and a bang neither. The time is the one the sender
    // passed, not the engine's clock.
    struct Message {
        MessageKind kind = MessageKind::Number;
        MessageTag tag = 0;
        ObjectId object = 0;
        double value = 0;
        std::vector<double> values;
        MillisecondTime time = 0;
    };
    struct ParameterCall {
        Index index = 0;
        ParameterValue value = 0;
        MillisecondTime time = 0;
    };

    // --- engine interface ---------------------------------------------------
    void scheduleClock(EventTarget* target, ClockId id, MillisecondTime time) override { clocks.push_back({target, id, time, false, 0}); }
    void scheduleClockWithValue(EventTarget* target, ClockId id, MillisecondTime time, ParameterValue value) override
    {
        clocks.push_back({target, id, time, true, value});
    }
    void flushClockEvents(EventTarget* target, ClockId id, bool execute) override
    {
        flushWhere([&](const Clock& c) { return c.target == target && c.id == id; }, execute);
    }
    // A clock scheduled without a value does not match, not even for value 0, because hasValue is
    // tested as well.
    void flushClockEventsWithValue(EventTarget* target, ClockId id, ParameterValue value, bool execute) override
    {
        flushWhere([&](const Clock& c) { return c.target == target && c.id == id && c.hasValue && c.value == value; }, execute);
    }
    // Drops the target's pending clocks without calling it.
    void flushTargetClockEvents(EventTarget* target) override
    {
        flushWhere([&](const Clock& c) { return c.target == target; }, false);
    }
    // The calls with empty bodies here leave no trace for a test to look at.
    void sendMidi(int, int, int, int) override {}
    void sendMidiList(int, const list&) override {}
    void sendOutlet(EngineLink*, Index, ParameterValue, SampleIndex) override {}
    void notifyDataRefUpdated(Index index) override { dataRefUpdates.push_back(index); }
    void sendTempo(double bpm) override { tempos.push_back(bpm); }
    void sendTransport(int) override {}
    void sendBeatTime(double) override {}
    void sendTimeSignature(int, int) override {}
    void sendNumber(MessageTag tag, ObjectId object, double value, MillisecondTime time) override
    {
        messages.push_back({MessageKind::Number, tag, object, value, {}, time});
    }
    void sendList(MessageTag tag, ObjectId object, const list& payload, MillisecondTime time) override
    {
        // The elements are copied one by one, so the record does not depend on the payload once
        // the call returns.
        Message m{MessageKind::List, tag, object, 0, {}, time};
        for (UInt i = 0; i < payload.size(); ++i)
            m.values.push_back(payload.data()[i]);
        messages.push_back(m);
    }
    void sendBang(MessageTag tag, ObjectId object, MillisecondTime time) override
    {
        messages.push_back({MessageKind::Bang, tag, object, 0, {}, time});
    }
    void notifyParameterChanged(Index index, ParameterValue value, bool) override { parameterChanges.push_back({index, value, now}); }
    void scheduleParameterChange(Index index, ParameterValue value, MillisecondTime delay) override
    {
        // The delay becomes an absolute time: at now = 100 a delay of 5 is recorded as 105. The
        // change is only noted and is not sent back to the patcher.
        scheduledParameters.push_back({index, value, now + delay});
    }
    MillisecondTime currentTime() const override { return now; }
    void notifyStateTouched() override { ++stateTouched; }

    // --- test controls ------------------------------------------------------
    void setTime(MillisecondTime t) { now = t; }
    // Moves the clock only; events that become due wait for deliverClocksUpTo.
    void advance(MillisecondTime ms) { now += ms; }

    // Delivers the clocks due at or before `until`, earliest first; clocks
    // scheduled during delivery are delivered too when due. Returns the count.
    int deliverClocksUpTo(MillisecondTime until)
    {
        int delivered = 0;
        // Searches the whole list again for each event, since the last delivery may have added or
        // removed clocks.
        for (;;) {
            auto due = clocks.end();
            // The strict < keeps the first of several equal times. Clocks scheduled for 5, 3 and 3
            // go out as second, third, first.
            for (auto it = clocks.begin(); it != clocks.end(); ++it)
                if (it->time <= until && (due == clocks.end() || it->time < due->time))
                    due = it;
            if (due == clocks.end())
                return delivered;
            // Copied and erased before the call: the target may schedule from inside receiveClock,
            // and a push_back can invalidate the iterator.
            const Clock c = *due;
            clocks.erase(due);
            // The target gets the clock's own due time, while now stays where the test put it.
            c.target->receiveClock(c.time, c.id, c.hasValue, c.value);
            ++delivered;
        }
    }

    // Messages with this tag (and object, when given), in sending order.
    std::vector<Message> messagesWith(const char* tag, const char* object = nullptr) const
    {
        std::vector<Message> found;
        for (const auto& m : messages)
            if (m.tag == tagHash(tag) && (object == nullptr || m.object == tagHash(object)))
                found.push_back(m);
        return found;
    }

    MillisecondTime now = 0;
    std::vector<Clock> clocks; // pending
    std::vector<Message> messages;
    std::vector<ParameterCall> parameterChanges;
    std::vector<ParameterCall> scheduledParameters;
    std::vector<Index> dataRefUpdates;
    std::vector<double> tempos;
    int stateTouched = 0;

private:
    // Takes all matches out of the list first and calls their targets afterwards, so a target can
    // schedule again without disturbing the loop, and what it schedules stays pending. Execution
    // follows scheduling order, not due time.
    template <typename Pred>
    void flushWhere(Pred pred, bool execute)
    {
        std::vector<Clock> hit;
        for (auto it = clocks.begin(); it != clocks.end();) {
            if (pred(*it)) {
                hit.push_back(*it);
                it = clocks.erase(it);
            } else {
                ++it;
            }
        }
        if (execute)
            for (const auto& c : hit)
                c.target->receiveClock(c.time, c.id, c.hasValue, c.value);
    }
};

} // namespace TarvelTest
