// The JUCE processor around the patch runtime: owns the core object (engine and
// patcher), presents the patcher's visible parameters as host parameters, turns
// host transport and MIDI into engine events, saves and restores the host state,
// offers the embedded preset list as programs and tells the host about changes
// that start in the patcher.
//
// Threads: processBlock on the audio thread; construction, state, programs and
// the async update on the message thread (the host's main thread); the worker
// thread "fileLoadAndDealloc" (DataFileWorker) loads and releases external data files.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "host/clap/CheckedStateLoad.h"
#include "host/clap/DirectProcess.h"
#include "host/clap/MainThreadTick.h"
#include "host/clap/ProcessingSession.h"

#include "CoreObject.h"
#include "EventHandler.h"
#include "EventList.h"
#include "ParameterInterfaces.h"

#include "DataFileWorker.h"
#include "ProgramList.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Patchkit {

// Makes the patcher the processor installs.
using PatcherFactory = std::function<PatcherPtr()>;

namespace detail {
// Holds the core object ahead of juce::AudioProcessor so that the bus layout,
// which the base needs, can be read from the installed patcher; and so that the
// core object outlives the host parameters the base deletes.
struct CoreObjectOwner {
    CoreObjectOwner(EventHandler& handler, const PatcherFactory& makePatcher);
    CoreObject coreObject;
};
} // namespace detail

class JuceAudioProcessor : public EventHandler,
                           private detail::CoreObjectOwner,
                           public juce::AudioProcessor,
                           public juce::AsyncUpdater,
                           public TarvelClap::CheckedStateLoad,
                           public TarvelClap::DirectProcess,
                           public TarvelClap::MainThreadTick,
                           public TarvelClap::ProcessingSession {
public:
    // Receives the events of the synchronous parameter interface on the thread
    // that applies a state. While a state is applied on the message thread it
    // passes the parameter changes on to the processor, so the host hears of
    // them at once; on the audio thread it does nothing (the queued interface
    // brings the same changes to the message thread).
    class SyncEventHandler : public EventHandler {
    public:
        explicit SyncEventHandler(JuceAudioProcessor& owner) : processor(owner) {}
        void onParameterEvent(const ParameterEvent& event) override;
        void onPresetEvent(const PresetEvent& event) override;
        bool receivesListMessages() const override { return false; }

    private:
        JuceAudioProcessor& processor;
        bool presetFlag = false;
    };

    // Main thread. Installs the patcher that makePatcher gives and builds
    // everything else from the description and the preset list; a bad
    // description is reported and never fails construction.
    JuceAudioProcessor(const nlohmann::json& description, const nlohmann::json& presets, const EmbeddedDataFiles& dataFiles,
                       const PatcherFactory& makePatcher);
    ~JuceAudioProcessor() override;

    CoreObject& getCoreObject() noexcept { return coreObject; }
    // The worker thread "fileLoadAndDealloc". A member rather than a base, so
    // that it never runs while this object is still being built or torn down.
    DataFileWorker& getDataFileWorker() noexcept { return worker; }

    // --- juce::AudioProcessor ------------------------------------------------
    // Any thread: the patcher's tail (its reverb at the current Dwell) as the last block left it.
    double getTailLengthSeconds() const override { return coreObject.tailSeconds(); }
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override { return false; }
    bool isBusesLayoutSupported(const BusesLayout&) const override { return true; }
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    // Past audio is forgotten before the next block (also after prepareToPlay); settings stay.
    void reset() override { coreObject.requestAudioReset(); }
    // Audio thread. No allocation in steady state.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;

    // --- TarvelClap::DirectProcess -----------------------------------------------
    // Audio thread: the same as processBlock, from the host's inputs into its outputs. The
    // engine's hand-over keeps the main thread's state operations out of the block.
    void processDirect(const float* const* inputs, float* const* outputs, int channels, uint32_t frames,
                       juce::MidiBuffer& midi) override;

    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram; }
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}

    // Compact JSON of the patcher state, UTF-8, followed by exactly one NUL.
    void getStateInformation(juce::MemoryBlock& block) override;
    // Read up to the first NUL or the size. A malformed or empty blob leaves the running state unchanged.
    void setStateInformation(const void* data, int sizeInBytes) override;

    // --- TarvelClap::CheckedStateLoad --------------------------------------
    // Main thread. CLAP wrapper: call this instead of setStateInformation to
    // learn the outcome. True: the state was applied (at once, or with the next
    // block while the host processes). False: the blob was refused (empty, over
    // a megabyte, not a JSON object, too deep, a parameter entry of the wrong
    // type) and the running state is exactly as it was; report the failed load.
    bool setStateInformationChecked(const void* data, int sizeInBytes) override;
    bool loadStateFromBlob(const void* data, std::size_t size);

    // --- EventHandler (queued interface of the core object) -----------------
    // Audio thread: only raises a flag (no lock, no allocation).
    void onEventsPending() override;
    void onParameterEvent(const ParameterEvent& event) override;
    void onMessageEvent(const MessageEvent& event) override;
    void onPresetEvent(const PresetEvent& event) override;
    void onStartupEvent(const StartupEvent& event) override;
    bool receivesListMessages() const override { return false; }

    // --- juce::AsyncUpdater -------------------------------------------------
    // Message thread: delivers the events the engine queued for this processor.
    void handleAsyncUpdate() override;
    // Message thread (the CLAP wrapper's main-thread tick, and a JUCE timer for
    // hosts of the processor without the wrapper): delivers the events when
    // onEventsPending set the flag. Posting a JUCE message from the audio thread
    // would lock and allocate, so the audio thread only sets the flag.
    void pollEventsPending();

    // --- TarvelClap::MainThreadTick ------------------------------------------
    // The wrapper's tick runs whether or not the host lets JUCE's timer thread
    // deliver (under wine it does not).
    void onMainThreadTick() override { pollEventsPending(); }
    void mainThreadTicksWillCome() override;

    // --- TarvelClap::ProcessingSession -----------------------------------------
    // Audio thread, outside any block. While the host processes, state loads and
    // programs are handed to the audio thread and saves read what it publishes,
    // so that no block waits or is lost.
    void processingStarted() noexcept override { coreObject.startProcessing(); }
    void processingStopped() noexcept override { coreObject.stopProcessing(); }
    void blockStarting() noexcept override { coreObject.engine().blockStarting(); }

    // Index of the host parameter of a patcher parameter; -1 when it has none.
    int hostParameterIndex(Index patcherIndex) const;

private:
    struct Transport {
        double tempo = -1.0;
        int numerator = 0;
        int denominator = 0;
        double beats = -1.0;
        bool playing = false;
    };

    static BusesProperties busesFromDescription(const nlohmann::json& description, const CoreObject& core);
    void readVersionHints(const nlohmann::json& description);
    void createHostParameters();
    void readPrograms(const nlohmann::json& presets);
    // The host parameter of a patcher change (null when it has none) and the change's normalised value.
    juce::AudioProcessorParameter* hostParameterOf(const ParameterEvent& event, float& normalised);
    // Message thread: a value of a state being applied, set as a plain value (no gesture:
    // hosts record gestures as the user's edits); the host re-reads the values afterwards.
    void setAppliedValue(const ParameterEvent& event);
    void requestExternalData(const nlohmann::json& description);
    template <typename Sample>
    void processWithTransport(const Sample* const* inputs, Sample* const* outputs, int channels, int frames,
                              juce::MidiBuffer& midi);
    void scheduleTransportEvents(MillisecondTime blockStart);
    void scheduleTransportEvent(const EventVariant& event);
    // The rate at which MIDI times turn into samples.
    double midiSampleRate();
    void collectIncomingMidi(const juce::MidiBuffer& midi, MillisecondTime blockStart, double sampleRate);
    void writeOutgoingMidi(juce::MidiBuffer& midi, MillisecondTime blockStart, double sampleRate, int frames);

    class EventsPendingPoll final : public juce::Timer {
    public:
        explicit EventsPendingPoll(JuceAudioProcessor& owner) : processor(owner) {}
        void timerCallback() override { processor.pollEventsPending(); }

    private:
        JuceAudioProcessor& processor;
    };

    // Set on the audio thread, taken on the message thread.
    std::atomic<bool> eventsPending{ false };
    EventsPendingPoll eventsPendingPoll{ *this };
    bool mainThreadTicksPromised = false; // message thread

    // The start-up and preset flags of the queued path: set on the message thread,
    // read also on the thread that applies a state (the sync path).
    std::atomic<bool> startupFlag{ false };
    std::atomic<bool> presetFlag{ false };

    std::map<Index, int> versionHints;
    std::unordered_map<Index, int> hostIndexOfPatcherIndex;
    std::unique_ptr<ProgramList> programs;
    int currentProgram = -1;

    SyncEventHandler syncEventHandler{ *this };
    std::unique_ptr<ParameterInterfaceHandle> syncInterface;

    // Audio thread only.
    MidiEventList midiIn;
    MidiEventList midiOut;
    Transport transport;

    // Declared last: built after everything it could touch, stopped first.
    DataFileWorker worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JuceAudioProcessor)
};

} // namespace Patchkit
