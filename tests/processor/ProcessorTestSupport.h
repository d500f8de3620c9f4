// Shared pieces of the processor tests: a small recording patcher, a play head
// the test controls, a listener that logs what the host would hear, and
// helpers that run a block and deliver the processor's async update.
#pragma once

#include "CustomAudioProcessor.h"
#include "EmbeddedPatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

namespace ProcessorTest {

using Patchkit::Index;
using Patchkit::MillisecondTime;
using Patchkit::ParameterValue;

// Four parameters: 0 "Level" and 1 "Follower" (0..100), 2 "Hidden" (invisible),
// 3 "Choice" (an enum of three). Setting Level moves Follower to 100 - Level and
// Hidden to Level, the way a linked setter in a real patcher does.
class RecordingPatcher final : public Patchkit::PatcherInterfaceImpl {
public:
    // The defaults make a stereo patcher without MIDI ports. A test sets the fields in this order,
    // as in { 0, 1, 0, 0 }.
    struct Options {
        Index inputs = 2;
        Index outputs = 2;
        Index midiInputs = 0;
        Index midiOutputs = 0;
    };
    struct Midi {
        MillisecondTime time;
        std::vector<uint8_t> bytes;
    };

    // The options are fixed at construction, so the counts are right when the processor asks for
    // them while building its buses.
    explicit RecordingPatcher(Options o) : options(o) {}

    Index parameterCount() const override { return 4; }
    std::string parameterName(Index i) const override { return parameterId(i); }
    std::string parameterId(Index i) const override
    {
        // Static, like the choices below, so the pointers stay valid after the call.
        static const char* const ids[] = { "Level", "Follower", "Hidden", "Choice" };
        return i < 4 ? ids[i] : "bogus";
    }
    // Fills in only the members set here; the others keep what the caller put in them.
    void parameterInfo(Index i, Patchkit::ParameterInfo* info) const override
    {
        // Has to be static: info keeps a pointer to this array after the function has returned.
        static const char* const choices[] = { "Off", "On", "Auto" };
        info->min = 0;
        info->max = i == 3 ? 2 : 100;
        info->initialValue = i == 0 ? 25 : 0;
        // Steps count both ends: 0 to 100 in whole numbers is 101 values, and the enum's 0 to 2 is
        // three.
        info->steps = i == 3 ? 3 : 101;
        info->visible = i != 2;
        if (i == 3) {
            info->enumValues = choices;
            info->enumValueCount = 3;
        }
        info->unit = i == 0 ? "%" : "";
    }
    ParameterValue parameterValue(Index i) const override { return i < 4 ? values[i] : 0.0; }
    // The link runs one way. Setting Follower or Hidden stores just that value, and because the
    // linked values go through store() and not through here, there is no recursion.
    void setParameter(Index i, ParameterValue v, MillisecondTime) override
    {
        if (i >= 4)
            return;
        store(i, v);
        if (i == 0) {
            // Reads values[0] after it was stored, not v, so the linked values follow the
            // constrained Level. Setting 130 stores 100, then Follower 0 and Hidden 100; setting
            // 30.4 stores 30, then 70 and 30.
            store(1, 100.0 - values[0]);
            store(2, values[0]);
        }
    }
    // Clamps first, so the result stays within 0..1 for values out of range: Level 130 gives 1.0,
    // and Choice 1 gives 0.5.
    ParameterValue toNormalized(Index i, ParameterValue v) const override
    {
        const double max = i == 3 ? 2.0 : 100.0;
        return std::clamp(v, 0.0, max) / max;
    }
    ParameterValue fromNormalized(Index i, ParameterValue n) const override
    {
        const double max = i == 3 ? 2.0 : 100.0;
        // Lands on a whole value, as constrainValue does: 0.6 on Choice is 1.2 and becomes 1, and
        // 0.42 on Level becomes 42.
        return std::round(std::clamp(n, 0.0, 1.0) * max);
    }
    ParameterValue constrainValue(Index i, ParameterValue v) const override { return std::round(std::clamp(v, 0.0, i == 3 ? 2.0 : 100.0)); }

    Index midiInputPortCount() const override { return options.midiInputs; }
    Index midiOutputPortCount() const override { return options.midiOutputs; }
    Index inputChannelCount() const override { return options.inputs; }
    Index outputChannelCount() const override { return options.outputs; }

    void getState(Patchkit::PatcherState& state) override
    {
        // Hidden is saved too, although the host gets no parameter for it.
        for (Index i = 0; i < 4; ++i)
            state.getSubState(parameterId(i)).add("value", values[i]);
    }
    void setState(MillisecondTime, const Patchkit::PatcherState& state) override
    {
        // The ascending order matters. Setting Level overwrites Follower and Hidden through the
        // link, and their own saved values then replace that. With Level 40 and Follower 10 saved,
        // Follower becomes 60 for a moment and then 10; with Level last it would stay at 60. A
        // missing or non-numeric entry is skipped.
        for (Index i = 0; i < 4; ++i)
            if (const auto* entry = state.findSubState(parameterId(i)))
                if (const double* value = entry->findNumber("value"))
                    setParameter(i, *value, 0);
    }

    void process(Patchkit::ConstSampleArray inputs, Index numInputs, Patchkit::SampleArray outputs, Index numOutputs,
                 Index frames) override
    {
        ++blocks;
        // Halving the input makes the patcher's output distinguishable from audio passed through
        // untouched. Outputs without a matching input are written as zeros, so nothing old is left
        // in the buffer.
        for (Index c = 0; c < numOutputs; ++c)
            for (Index s = 0; s < frames; ++s)
                outputs[c][s] = c < numInputs ? inputs[c][s] * 0.5 : 0.0;
        // A note-on (0x90) for note 60 at velocity 100, sent from within the block. engineRef is
        // tested because it may still be null.
        if (sendMidiEachBlock && engineRef != nullptr)
            engineRef->sendMidi(0, 0x90, 60, 100);
        if (messageToSend.has_value() && engineRef != nullptr) {
            const auto [tag, objectId, value] = *messageToSend;
            engineRef->sendNumber(tag, objectId, value, engineRef->currentTime());
            // Cleared after sending, so a message goes out with one block only. Without an engine
            // it stays stored for a later block.
            messageToSend.reset();
        }
    }

    void receiveMidi(MillisecondTime time, int, const uint8_t* bytes, Index length) override
    {
        // Copies the bytes, so the record does not depend on the sender's buffer.
        midi.push_back({ time, std::vector<uint8_t>(bytes, bytes + length) });
    }
    void receiveTempo(MillisecondTime, double bpm) override { tempos.push_back(bpm); }
    void receiveTransport(MillisecondTime, int state) override { transports.push_back(state); }
    void receiveBeatTime(MillisecondTime, double beats) override { beatTimes.push_back(beats); }
    void receiveTimeSignature(MillisecondTime, int n, int d) override { signatures.push_back({ n, d }); }

    Options options;
    // Matches the initial values in parameterInfo. Follower starts at 0 and not at 75, because the
    // link acts only when Level is set.
    double values[4] = { 25, 0, 0, 0 };
    int blocks = 0;
    bool sendMidiEachBlock = false;
    std::optional<std::tuple<Patchkit::MessageTag, Patchkit::ObjectId, double>> messageToSend; // sent with the next block
    std::vector<Midi> midi;
    std::vector<double> tempos;
    std::vector<int> transports;
    std::vector<double> beatTimes;
    std::vector<std::pair<int, int>> signatures;

private:
    // The one place where values change after construction. It stores the constrained value before
    // notifying, and it notifies even when the value is the same as before, so one Level change
    // gives three notifications: Level, Follower, Hidden.
    void store(Index i, ParameterValue v)
    {
        values[i] = constrainValue(i, v);
        if (engineRef != nullptr)
            engineRef->notifyParameterChanged(i, values[i], false);
    }
};

// A processor around a RecordingPatcher; `patcher` stays valid while the processor lives.
struct RecordingProcessor {
    explicit RecordingProcessor(RecordingPatcher::Options options = {},
                                const nlohmann::json& description = Patchkit::patcherDescription(),
                                const nlohmann::json& presets = Patchkit::patcherPresets())
    {
        // The factory runs while the processor is being made and notes the patcher's address
        // before handing over ownership, so `patcher` does not own it. The options are captured by
        // copy; `patcher` is reached through this.
        processor = std::make_unique<CustomAudioProcessor>(description, presets, Patchkit::EmbeddedDataFiles{}, [&, options] {
            auto p = Patchkit::makePatcher<RecordingPatcher>(options);
            patcher = static_cast<RecordingPatcher*>(p.get());
            return p;
        });
    }
    RecordingPatcher* patcher = nullptr;
    std::unique_ptr<CustomAudioProcessor> processor;
};

// The play head the host would give, set by the test between blocks.
class TestPlayHead final : public juce::AudioPlayHead {
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        // An empty result stands for a host that gives no position, which differs from a position
        // whose fields are unset.
        if (!hasPosition)
            return {};
        return info;
    }
    bool hasPosition = true;
    PositionInfo info;
};

// What the host's listeners hear, one text line per call:
// "begin <index>", "value <index> <value>", "end <index>".
class HostLog final : public juce::AudioProcessorListener {
public:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        // Three decimals keep the text comparable despite float rounding: 0.42 for index 0 gives
        // "value 0 0.420".
        lines.push_back("value " + std::to_string(index) + " " + juce::String(value, 3).toStdString());
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        lines.push_back("begin " + std::to_string(index));
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        lines.push_back("end " + std::to_string(index));
    }
    // The lines about one host parameter index.
    std::vector<std::string> linesFor(int index) const
    {
        std::vector<std::string> found;
        for (const auto& line : lines) {
            // Cuts out the second word and compares it whole, so index 1 does not match 12. In
            // "value 1 0.420" the spaces are at 5 and 7, which leaves "1"; "begin 1" has no second
            // space, so the rest of the line is taken.
            const auto first = line.find(' ');
            const auto second = line.find(' ', first + 1);
            if (line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1) == std::to_string(index))
                found.push_back(line);
        }
        return found;
    }
    int count(const std::string& prefix) const
    {
        // Counts lines that start with the prefix. "value 1" would also count index 12, so end it
        // with a space, "value 1 ", to mean one index.
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    std::vector<std::string> lines;
};

// One block of silence (or the given buffer) through the processor, then the
// async update it asked for, as the message thread would deliver it.
inline void runBlock(juce::AudioProcessor& processor, int frames = 64)
{
    juce::AudioBuffer<float> buffer(2, frames);
    buffer.clear();
    juce::MidiBuffer midi;
    // Only processes the block. The output and MIDI are dropped with the local buffers, and the
    // async update is a separate call to deliverAsyncUpdate.
    processor.processBlock(buffer, midi);
}

// Enough blocks for the engine's coalesced notifications (one per 15 ms) to go out.
inline void runBlocksFor(Patchkit::JuceAudioProcessor& processor, double milliseconds, int frames = 64)
{
    // Takes the rate from the patcher. At 48000 Hz, 15 ms is 720 samples or 11.25 blocks of 64,
    // rounded up to 12.
    const double sampleRate = processor.getCoreObject().engine().patcher().sampleRate();
    const int blocks = static_cast<int>(std::ceil(milliseconds * sampleRate / 1000.0 / frames));
    for (int i = 0; i < blocks; ++i)
        runBlock(processor, frames);
}

inline void deliverAsyncUpdate(Patchkit::JuceAudioProcessor& processor)
{
    // Has to come first: handleUpdateNowIfNeeded runs the callback on this thread only if an
    // update is already pending, and does nothing otherwise.
    processor.pollEventsPending();
    processor.handleUpdateNowIfNeeded();
}

inline juce::MemoryBlock stateOf(juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

} // namespace ProcessorTest
