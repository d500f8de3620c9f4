// One CLAP plug-in instance around a juce::AudioProcessor. Threads: the host's
// main thread (lifecycle, state, params info, timers; also JUCE's message thread)
// and its audio thread (process; flush while processing). Calls in the wrong
// order are refused or answered safely.
#pragma once

#include "ClapAbi.h"
#include "ClapParameterBridge.h"
#include "ClapPlayHead.h"
#include "JuceMessageThread.h"
#include "MainThreadTicker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

// The wrapped processor comes from createPluginFilter() (declared by JUCE), which
// each plug-in module defines.

namespace TarvelClap {

class ProcessingSession;
class MainThreadTick;
class DirectProcess;

struct ClapGuiState; // the gui extension's per-instance state (ClapGui.cpp)
struct ClapGuiStateDeleter {
    void operator()(ClapGuiState* state) const noexcept;
};
using ClapGuiStatePtr = std::unique_ptr<ClapGuiState, ClapGuiStateDeleter>;

class JuceClapWrapper : private juce::AudioProcessorListener {
public:
    // Main thread, from the factory. The processor is made in init().
    JuceClapWrapper(const clap_host_t* host, const clap_plugin_descriptor_t* descriptor);
    ~JuceClapWrapper() override;

    const clap_plugin_t* clapPlugin() const noexcept { return &plugin; }
    static JuceClapWrapper* from(const clap_plugin_t* plugin) noexcept;

    juce::AudioProcessor* processor() const noexcept { return audioProcessor.get(); }
    const clap_host_t* host() const noexcept { return clapHost; }
    ClapGuiStatePtr& guiState() noexcept { return gui; }

    // Lifecycle (clap_plugin).
    bool init();
    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap_process_status process(const clap_process_t* process) noexcept;
    const void* extension(const char* id) const;
    void onMainThread();

    // Extensions.
    ClapParameterBridge* parameters() noexcept { return bridge.get(); }
    void flushParameters(const clap_input_events_t* in, const clap_output_events_t* out) noexcept;
    bool saveState(const clap_ostream_t* stream);
    bool loadState(const clap_istream_t* stream);
    bool setRenderMode(clap_plugin_render_mode mode);
    void trackInfoChanged();
    uint32_t latencySamples() const;
    uint32_t tailSamples() const;
    uint32_t audioPortCount(bool isInput) const;
    bool audioPortInfo(uint32_t index, bool isInput, clap_audio_port_info_t& info) const;
    bool setAudioPortActive(bool isInput, uint32_t index, bool active, uint32_t sampleSize);
    void onTimer(clap_id timerId);
    // Main thread, once the host knows our extensions (first on_main_thread,
    // activate or gui.create): registers the timer that pumps JUCE's messages,
    // or starts the ticker when the host offers no timers. Later calls do nothing.
    void startMainThreadPump();

    bool isActive() const noexcept { return active; }

private:
    // juce::AudioProcessorListener: may arrive on any thread.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override;
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override;

    // Applies the events from index `next` on that are due at `position` (moving `next`
    // past them) and returns the sample of the next one, or `frames` when none is left.
    // valuesApplied is set when a parameter value was among them.
    uint32_t applyInputEvents(const clap_input_events_t* in, uint32_t& next, uint32_t position, uint32_t frames,
                              bool collectMidi, bool& valuesApplied) noexcept;
    // Once per process or flush that applied host values: the listeners are to hear of them.
    void hostValuesApplied() noexcept;
    void setProcessing(bool on) noexcept;
    static constexpr int kMaxInPlaceChannels = 8; // wider processors run through the scratch buffer
    // The host's audio ports of one process call, as the processor's channels read them.
    struct HostChannels {
        const clap_audio_buffer_t* in = nullptr; // null: no active input with channels
        clap_audio_buffer_t* out = nullptr;      // null: no active output
        // The input each processor channel reads (null: silence), for up to kMaxInPlaceChannels
        // channels; not filled for wider processors.
        const float* inputs[kMaxInPlaceChannels];
        // The processor can run straight from the inputs into the outputs, else in the scratch buffer.
        bool onOutputs = false;
    };
    HostChannels hostChannels(const clap_process_t& process) const noexcept;
    // A whole block of at most maxFrames straight through a DirectProcess processor (host.onOutputs).
    void runDirect(const HostChannels& host, uint32_t frames) noexcept;
    // Samples from..to of the block through the processor (in slices of at most maxFrames).
    void processAudio(const HostChannels& host, uint32_t from, uint32_t to, bool canRun) noexcept;
    // One slice through the processor, from the inputs into the outputs (or in place, when
    // they are the same); false when it threw (its output is then not used).
    bool runProcessor(const float* const* inputs, float* const* outputs, int count, uint32_t frames) noexcept;
    void pluginEventQueued();
    void requestMainThreadCallback() noexcept;
    template <typename T> const T* hostExtension(const char* id) const;

    clap_plugin_t plugin{};
    const clap_host_t* clapHost;

    // Host extensions, looked up in init (main thread), read-only afterwards.
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_latency_t* hostLatency = nullptr;
    const clap_host_state_t* hostState = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;
    const clap_host_track_info_t* hostTrackInfo = nullptr;
    const clap_host_log_t* hostLog = nullptr;
    const clap_host_tail_t* hostTail = nullptr;

    std::unique_ptr<JuceMessageThread> messageThread;
    std::unique_ptr<juce::AudioProcessor> audioProcessor;
    ProcessingSession* processingSession = nullptr; // the processor, when it wants to hear of runs
    MainThreadTick* mainThreadTick = nullptr;       // the processor, when it wants a main-thread tick
    DirectProcess* directProcess = nullptr;         // the processor, when it runs on the host's channels
    std::unique_ptr<ClapParameterBridge> bridge;
    ClapGuiStatePtr gui;
    ClapPlayHead playHead;

    // Main thread writes these between activate/deactivate; audio thread reads.
    bool active = false;
    std::atomic<bool> processing{false};
    double sampleRate = 0.0;
    uint32_t maxFrames = 0;
    bool inputPortActive = true;
    bool outputPortActive = true;
    juce::AudioBuffer<float> scratch; // audio thread only after activate
    juce::MidiBuffer midi;            // audio thread only after activate

    bool pumpStarted = false; // main thread
    clap_id timerId = CLAP_INVALID_ID;
    std::unique_ptr<MainThreadTicker> ticker; // only when the host has no timer-support
    uint32_t reportedLatency = 0;             // main thread: what the host was last told
    uint32_t reportedTail = 0;                // audio thread after activate: the tail the host last heard of
    double reportedTailSeconds = 0.0;         // the same, as the processor gave it

    // Work for the main thread, set from any thread.
    std::atomic<bool> latencyChanged{false};
    std::atomic<bool> parameterInfoChanged{false};
    std::atomic<bool> stateDirty{false};
    std::atomic<bool> valuesRescan{false};
    std::atomic<bool> flushWanted{false};
};

} // namespace TarvelClap
