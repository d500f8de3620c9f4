// Small patchers and handlers for the runtime tests.
#pragma once

#include "CoreObject.h"
#include "Engine.h"
#include "EventHandler.h"
#include "PatcherInterface.h"
#include "PatcherState.h"
#include "PatcherStateJson.h"

#include <functional>
#include <string>
#include <vector>

namespace PatchkitTest {

using namespace Patchkit;

// One line per delivered event ("param 1 0.5 @0"), with the engine time of the block.
struct Delivery {
    // The event's kind, followed where there is one by its index, id, tag or byte count, as in
    // "param 1" or "midi 3". Tests can pick out a kind by its prefix.
    std::string what;
    MillisecondTime time;
    // For a parameter this is the constrained value, for MIDI the first byte.
    double value;
};

// A patcher with `count` parameters that stores each value, reports it to the
// engine like a generated setter and records every delivery.
class RecordingPatcher : public PatcherInterfaceImpl {
public:
    explicit RecordingPatcher(Index count = 2) : values(count, 0.0) {}

    Index parameterCount() const override { return values.size(); }
    std::string parameterId(Index i) const override { return i < values.size() ? "p" + std::to_string(i) : std::string(); }
    std::string parameterName(Index i) const override { return parameterId(i); }
    ParameterValue parameterValue(Index i) const override { return i < values.size() ? values[i] : 0.0; }
    // Clamps to 0..100, so a request for 250 is stored, logged and reported as 100.
    ParameterValue constrainValue(Index, ParameterValue v) const override { return v < 0 ? 0 : (v > 100 ? 100 : v); }
    // A plain scale by 100 without clamping: 25 gives 0.25 and 150 would give 1.5.
    ParameterValue toNormalized(Index, ParameterValue v) const override { return v / 100.0; }
    ParameterValue fromNormalized(Index, ParameterValue v) const override { return v * 100.0; }
    void setParameter(Index i, ParameterValue v, MillisecondTime t) override
    {
        // An index out of range leaves no log entry and sends no notice, so an empty log proves
        // that nothing was changed.
        if (i >= values.size())
            return;
        values[i] = constrainValue(i, v);
        log.push_back({"param " + std::to_string(i), t, values[i]});
        // Comes after the store, so parameterValue already agrees with the reported value if it is
        // read during this call.
        engine()->notifyParameterChanged(i, values[i], false);
    }
    Index inputChannelCount() const override { return 2; }
    Index outputChannelCount() const override { return 2; }

    void receiveClock(MillisecondTime t, ClockId id, bool, ParameterValue v) override
    {
        log.push_back({"clock " + std::to_string(id), t, v});
        // Calling an empty std::function throws, and onClock is empty unless a test sets it. The
        // delivery is logged first, so the callback can already see it.
        if (onClock)
            onClock(t, id);
    }
    void receiveMidi(MillisecondTime t, int, const uint8_t* bytes, Index length) override
    {
        // Reads bytes[0], so a message must have at least one byte.
        log.push_back({"midi " + std::to_string(length), t, static_cast<double>(bytes[0])});
    }
    void receiveNumber(MessageTag tag, ObjectId, MillisecondTime t, ParameterValue v) override
    {
        log.push_back({"number " + std::to_string(tag), t, v});
    }
    void receiveTempo(MillisecondTime t, double bpm) override { log.push_back({"tempo", t, bpm}); }

    void process(ConstSampleArray in, Index nIn, SampleArray out, Index nOut, Index frames) override
    {
        ++processCalls;
        blockStarts.push_back(engine()->currentTime());
        lastFrames = frames;
        lastInputs = nIn;
        lastOutputs = nOut;
        // Doubling tells processed audio from a plain copy. Outputs without a matching input
        // become silent: with one input and two outputs, out[1] is all zeros. Each sample is read
        // before its place is written, so out[c] may be the same buffer as in[c].
        for (Index c = 0; c < nOut; ++c)
            for (Index i = 0; i < frames; ++i)
                out[c][i] = (c < nIn ? in[c][i] : 0.0) * 2.0;
    }

    void getState(PatcherState& state) override
    {
        for (Index i = 0; i < values.size(); ++i)
            state.getSubState(parameterId(i)).add("value", values[i]);
    }
    void setState(MillisecondTime t, const PatcherState& state) override
    {
        ++setStateCalls;
        // Restoring goes through setParameter, so values are clamped, logged and reported like any
        // other change. Parameters absent from the state keep their present value.
        for (Index i = 0; i < values.size(); ++i)
            if (const PatcherState* sub = state.findSubState(parameterId(i)))
                if (const double* v = sub->findNumber("value"))
                    setParameter(i, *v, t);
    }

    std::vector<double> values;
    std::vector<Delivery> log;
    std::function<void(MillisecondTime, ClockId)> onClock;
    std::vector<MillisecondTime> blockStarts; // engine time at each process call
    int processCalls = 0;
    int setStateCalls = 0;
    Index lastFrames = 0, lastInputs = 0, lastOutputs = 0;
};

// Records what reaches the handler side.
class RecordingHandler : public EventHandler {
public:
    // Only counts the call and drains nothing; queued events still have to be fetched by whoever
    // owns the core.
    void onEventsPending() override { ++pendingCalls; }
    void onParameterEvent(const ParameterEvent& e) override { parameters.push_back(e); }
    void onPresetEvent(const PresetEvent& e) override { presets.push_back(e.subType); }
    void onStartupEvent(const StartupEvent& e) override { startups.push_back(e.subType); }
    void onMidiEvent(const MidiEvent& e) override { midi.push_back(e); }

    int pendingCalls = 0;
    std::vector<ParameterEvent> parameters;
    std::vector<int> presets;
    std::vector<int> startups;
    std::vector<MidiEvent> midi;
};

// Runs one block of silence through the engine.
inline void runBlock(Engine& engine, Index frames = 64)
{
    // The vectors start zero-filled, which makes the input silent. The output is dropped on
    // return, so tests look at what the patcher recorded instead.
    std::vector<double> l(frames), r(frames), ol(frames), orr(frames);
    const double* in[2] = {l.data(), r.data()};
    double* out[2] = {ol.data(), orr.data()};
    engine.process(in, 2, out, 2, frames);
}

} // namespace PatchkitTest
