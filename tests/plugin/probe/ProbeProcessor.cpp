// Test fixture: a trivial processor behind the same CLAP wrapper as Tarvel, so the
// wrapper can be tested through the CLAP ABI without the real plug-in.
//   "Gain" (0..2, default 1) scales the signal;
//   "Trigger" rising to 1 makes the processor change "Follower" to 75 on the
//   message thread inside a change gesture, as a plug-in-side change does;
//   the state text reports the values and the last transport the block saw.
#include "CheckedStateLoad.h"
#include "host/patchkit/Types.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// The result is the nine characters "hashed_0x" plus eight hex digits, 17 in all, so 32 bytes
// leave room for the NUL. Zero padding keeps the length fixed: a hash of 0x61 gives
// "hashed_0x00000061".
juce::String hostId(const char* name)
{
    char text[32];
    std::snprintf(text, sizeof(text), "hashed_0x%08x", Patchkit::tagHash(name));
    return text;
}

// Like the real plug-in's parameters: the host id is the hashed form, while
// getParameterID() answers the plain name.
class ProbeParameter : public juce::AudioParameterFloat {
public:
    // The base class receives the hashed id with version hint 1, while the plain name serves as
    // the display name and is kept for getParameterID(). A step of 0 leaves the range continuous;
    // a step of 1 lets Trigger hold only 0 or 1.
    ProbeParameter(const char* parameterName, float minimum, float maximum, float defaultValue, float step)
        : juce::AudioParameterFloat(juce::ParameterID(hostId(parameterName), 1), parameterName,
                                    juce::NormalisableRange<float>(minimum, maximum, step), defaultValue),
          plainName(parameterName)
    {
    }
    juce::String getParameterID() const override { return plainName; }

private:
    juce::String plainName;
};

// The audio thread writes the transport values and the block count, and asks for the Follower
// change; the message thread carries that change out in handleAsyncUpdate().
class ProbeProcessor : public juce::AudioProcessor, public TarvelClap::CheckedStateLoad, private juce::AsyncUpdater {
public:
    ProbeProcessor()
        : juce::AudioProcessor(BusesProperties()
                                   .withInput("Input", juce::AudioChannelSet::stereo(), true)
                                   .withOutput("Output", juce::AudioChannelSet::stereo(), true))
    {
        // addParameter() takes ownership, so the raw pointers stay valid as long as the processor.
        // The order of the calls fixes the host indexes: Gain 0, Trigger 1, Follower 2.
        addParameter(gain = new ProbeParameter("Gain", 0.0f, 2.0f, 1.0f, 0.0f));
        addParameter(trigger = new ProbeParameter("Trigger", 0.0f, 1.0f, 0.0f, 1.0f));
        addParameter(follower = new ProbeParameter("Follower", 0.0f, 100.0f, 0.0f, 0.0f));
    }
    // A callback still queued at this point would run on a destroyed object.
    ~ProbeProcessor() override { cancelPendingUpdate(); }

    const juce::String getName() const override { return "TarvelWrapperProbe"; }
    // The count restarts here, but triggerWasOn is kept: a Trigger held at 1 across a new prepare
    // is no new rise.
    void prepareToPlay(double, int) override { blocks = 0; }
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.5; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    using juce::AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        buffer.applyGain(gain->get());
        recordTransport();
        const bool on = trigger->get() >= 0.5f;
        // Only the change from off to on counts. Without this test a Trigger left at 1 would move
        // Follower again after every block.
        if (on && !triggerWasOn)
            triggerAsyncUpdate();
        triggerWasOn = on;
        blocks.fetch_add(1);
    }

    void getStateInformation(juce::MemoryBlock& data) override
    {
        char text[256];
        // The part before the bar is what a load reads back; the rest is only a report. Before any
        // block the text is "probe gain=1.000000 follower=0.000000|bpm=-1.000 playing=0 ppq=-1.000
        // tsig=0/0 blocks=0".
        const int n = std::snprintf(text, sizeof(text),
                                    "probe gain=%.6f follower=%.6f|bpm=%.3f playing=%d ppq=%.3f tsig=%d/%d blocks=%d",
                                    static_cast<double>(gain->get()), static_cast<double>(follower->get()), bpm.load(),
                                    playing.load() ? 1 : 0, ppq.load(), tsigNum.load(), tsigDen.load(), blocks.load());
        data.replaceAll(text, static_cast<size_t>(n) + 1); // with its NUL
    }

    // This JUCE entry point returns nothing, so the verdict is dropped here; a caller that needs
    // it uses the checked form.
    void setStateInformation(const void* data, int size) override { setStateInformationChecked(data, size); }

    bool setStateInformationChecked(const void* data, int size) override
    {
        const auto* text = static_cast<const char*>(data);
        // The order matters: the size is tested before the last byte is read, and that byte must
        // be NUL before strlen() may run, which keeps it inside the data. A NUL further forward
        // makes the lengths differ and is refused.
        if (size < 2 || text[size - 1] != 0 || std::strlen(text) != static_cast<size_t>(size - 1))
            return false;
        float g = 0, f = 0;
        // The negated comparisons also refuse NaN, which sscanf can read and which fails every
        // comparison. Both values are checked before either is set, so a refused text changes
        // nothing.
        if (std::sscanf(text, "probe gain=%f follower=%f", &g, &f) != 2 || !(g >= 0 && g <= 2) || !(f >= 0 && f <= 100))
            return false;
        gain->setValueNotifyingHost(gain->convertTo0to1(g));
        follower->setValueNotifyingHost(follower->convertTo0to1(f));
        return true;
    }

private:
    // Runs inside processBlock(), the only place where JUCE lets a play head be asked for its
    // position.
    void recordTransport()
    {
        auto* head = getPlayHead();
        const auto position =
            head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>{};
        // Without a position every field gets its "none" value, so the report does not keep
        // showing an earlier block's transport.
        if (!position) {
            bpm = -1.0;
            playing = false;
            ppq = -1.0;
            tsigNum = 0;
            tsigDen = 0;
            return;
        }
        // A host may give a position and still leave out single fields; those fall back one by
        // one, to -1 or to a 0/0 signature.
        bpm = position->getBpm().orFallback(-1.0);
        playing = position->getIsPlaying();
        ppq = position->getPpqPosition().orFallback(-1.0);
        const auto signature = position->getTimeSignature();
        tsigNum = signature ? signature->numerator : 0;
        tsigDen = signature ? signature->denominator : 0;
    }

    void handleAsyncUpdate() override
    {
        follower->beginChangeGesture();
        // The value is normalised: 0.75 of the range 0..100 is 75.
        follower->setValueNotifyingHost(0.75f);
        follower->endChangeGesture();
    }

    ProbeParameter* gain = nullptr;
    ProbeParameter* trigger = nullptr;
    ProbeParameter* follower = nullptr;
    bool triggerWasOn = false; // audio thread only
    // Atomic because the state text may be asked for on another thread while blocks run. Each
    // value is whole, but a report may mix values of two blocks.
    std::atomic<double> bpm{-1.0}, ppq{-1.0};
    std::atomic<bool> playing{false};
    std::atomic<int> tsigNum{0}, tsigDen{0}, blocks{0};
};

} // namespace

juce::AudioProcessor* createPluginFilter()
{
    return new ProbeProcessor();
}
