/*
 * Runs a JUCE AudioProcessor behind the CLAP plugin interface. The C callbacks at the top find the
 * wrapper through plugin_data and forward to its methods; init() creates the processor and the
 * parameter bridge, activate() sizes the buffers, and process() then splits each block at its
 * events and hands the pieces to the processor. Changes that start in the processor arrive through
 * the listener methods, which queue events or set atomic flags. onMainThread() takes those flags
 * and makes the matching host calls, driven by a host timer, the ticker or a requested callback.
 */
#include "JuceClapWrapper.h"

#include "CheckedStateLoad.h"
#include "DirectProcess.h"
#include "MainThreadTick.h"
#include "ProcessingSession.h"
#include "ClapExtensions.h"
#include "ClapStreams.h"

#include "host/patchkit/Denormals.h"
#include "host/patchkit/Types.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace TarvelClap {
namespace {

// Larger host blocks are processed in slices of this size, so the processor's
// buffers stay bounded whatever maximum the host announces.
constexpr uint32_t maxSliceFrames = 8192;
// A host state larger than this is not ours (ours are about a kilobyte): not even read to the end.
constexpr size_t maxStateBytes = 1024u * 1024u;
// Period of the main-thread timer that pumps JUCE's messages and timers.
constexpr uint32_t timerPeriodMs = 15;

JuceClapWrapper* self(const clap_plugin_t* plugin) noexcept
{
    return JuceClapWrapper::from(plugin);
}

bool pluginInit(const clap_plugin_t* p)
{
    return self(p)->init();
}
void pluginDestroy(const clap_plugin_t* p)
{
    delete self(p);
}
bool pluginActivate(const clap_plugin_t* p, double sr, uint32_t minFrames, uint32_t maxFrames)
{
    return self(p)->activate(sr, minFrames, maxFrames);
}
void pluginDeactivate(const clap_plugin_t* p)
{
    self(p)->deactivate();
}
bool pluginStartProcessing(const clap_plugin_t* p)
{
    return self(p)->startProcessing();
}
void pluginStopProcessing(const clap_plugin_t* p)
{
    self(p)->stopProcessing();
}
void pluginReset(const clap_plugin_t* p)
{
    self(p)->reset();
}
clap_process_status pluginProcess(const clap_plugin_t* p, const clap_process_t* process)
{
    return self(p)->process(process);
}
const void* pluginGetExtension(const clap_plugin_t* p, const char* id)
{
    return self(p)->extension(id);
}
void pluginOnMainThread(const clap_plugin_t* p)
{
    self(p)->onMainThread();
}

// Other channel counts have no standard port type here; the port info then carries a null type and
// the channel count alone.
const char* portTypeFor(int channels) noexcept
{
    if (channels == 2)
        return CLAP_PORT_STEREO;
    if (channels == 1)
        return CLAP_PORT_MONO;
    return nullptr;
}

} // namespace

// Fills the C function table and nothing more: the host is not asked for its extensions until
// init(), and no processor exists before then. Methods the host can reach earlier therefore check
// audioProcessor or bridge first.
JuceClapWrapper::JuceClapWrapper(const clap_host_t* host, const clap_plugin_descriptor_t* descriptor) : clapHost(host)
{
    plugin.desc = descriptor;
    plugin.plugin_data = this;
    plugin.init = pluginInit;
    plugin.destroy = pluginDestroy;
    plugin.activate = pluginActivate;
    plugin.deactivate = pluginDeactivate;
    plugin.start_processing = pluginStartProcessing;
    plugin.stop_processing = pluginStopProcessing;
    plugin.reset = pluginReset;
    plugin.process = pluginProcess;
    plugin.get_extension = pluginGetExtension;
    plugin.on_main_thread = pluginOnMainThread;
}

JuceClapWrapper::~JuceClapWrapper()
{
    // A host that destroys an active instance gets it deactivated first.
    if (active)
        deactivate();
    // Both tick sources stop before anything they lead to is taken down, since a tick runs
    // onMainThread(), which uses the bridge and the processor.
    if (timerId != CLAP_INVALID_ID && hostTimers != nullptr && hostTimers->unregister_timer != nullptr)
        hostTimers->unregister_timer(clapHost, timerId);
    ticker.reset();
    releaseGui(*this);
    // Listening ends before the bridge goes, because the parameter callbacks go through it.
    if (audioProcessor != nullptr)
        audioProcessor->removeListener(this);
    bridge.reset(); // holds the processor's parameter pointers
    try {
        audioProcessor.reset();
    } catch (...) {
    }
    // Released last, after the GUI and the processor, as both are JUCE objects that may still need
    // the message thread while they are destroyed.
    messageThread.reset();
}

JuceClapWrapper* JuceClapWrapper::from(const clap_plugin_t* plugin) noexcept
{
    return static_cast<JuceClapWrapper*>(plugin->plugin_data);
}

// Gives null for an extension the host lacks, so users of the cached pointers test both the
// pointer and the function they call.
template <typename T> const T* JuceClapWrapper::hostExtension(const char* id) const
{
    if (clapHost == nullptr || clapHost->get_extension == nullptr)
        return nullptr;
    return static_cast<const T*>(clapHost->get_extension(clapHost, id));
}

bool JuceClapWrapper::init()
{
    // A second init on a live instance is refused, which keeps the existing processor and its
    // listener registration.
    if (audioProcessor != nullptr)
        return false;
    hostParams = hostExtension<clap_host_params_t>(CLAP_EXT_PARAMS);
    hostLatency = hostExtension<clap_host_latency_t>(CLAP_EXT_LATENCY);
    hostState = hostExtension<clap_host_state_t>(CLAP_EXT_STATE);
    hostTimers = hostExtension<clap_host_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
    hostTrackInfo = hostExtension<clap_host_track_info_t>(CLAP_EXT_TRACK_INFO);
    if (hostTrackInfo == nullptr)
        hostTrackInfo = hostExtension<clap_host_track_info_t>(CLAP_EXT_TRACK_INFO_COMPAT);
    hostLog = hostExtension<clap_host_log_t>(CLAP_EXT_LOG);
    hostTail = hostExtension<clap_host_tail_t>(CLAP_EXT_TAIL);

    try {
        // Has to exist before createPluginFilter(), whose constructor may already use JUCE's
        // message manager, timers or async updates.
        messageThread = std::make_unique<JuceMessageThread>([this] { releaseGuiAtExit(*this); });
        audioProcessor.reset(createPluginFilter());
        if (audioProcessor == nullptr)
            return false;
        audioProcessor->setProcessingPrecision(juce::AudioProcessor::singlePrecision);
        audioProcessor->setPlayHead(&playHead);
        // These three interfaces are optional. A null pointer means the processor does not
        // implement it, and the callers choose their path by that.
        processingSession = dynamic_cast<ProcessingSession*>(audioProcessor.get());
        mainThreadTick = dynamic_cast<MainThreadTick*>(audioProcessor.get());
        if (mainThreadTick != nullptr)
            mainThreadTick->mainThreadTicksWillCome();
        directProcess = dynamic_cast<DirectProcess*>(audioProcessor.get());
        // The bridge is built before listening starts, so that a parameter callback finds it
        // ready.
        bridge = std::make_unique<ClapParameterBridge>(*audioProcessor);
        audioProcessor->addListener(this);
    } catch (const std::exception& e) {
        if (hostLog != nullptr && hostLog->log != nullptr)
            hostLog->log(clapHost, CLAP_LOG_ERROR, e.what());
        return false;
    } catch (...) {
        return false;
    }

    // A host learns which extensions we offer only after init returns: our
    // timer waits for the first main-thread moment after that.
    requestMainThreadCallback();
    return true;
}

// Starts exactly one source of regular main-thread ticks. It is called from both activate() and
// onMainThread(), whichever comes first, and pumpStarted turns later calls into no-ops.
void JuceClapWrapper::startMainThreadPump()
{
    if (pumpStarted)
        return;
    pumpStarted = true;
    // A refused registration resets the id, because the host may have written to it. The id then
    // doubles as the sign, here and in hostValuesApplied(), that no host timer runs.
    if (hostTimers != nullptr && hostTimers->register_timer != nullptr &&
        !hostTimers->register_timer(clapHost, timerPeriodMs, &timerId))
        timerId = CLAP_INVALID_ID;
    if (timerId == CLAP_INVALID_ID)
        ticker = std::make_unique<MainThreadTicker>(clapHost, timerPeriodMs);
}

bool JuceClapWrapper::activate(double rate, uint32_t, uint32_t maxFramesCount)
{
    // A rate no audio interface runs is refused rather than sizing buffers and clocks for it.
    if (audioProcessor == nullptr || active || !(rate >= Patchkit::kLowestSampleRate && rate <= Patchkit::kHighestSampleRate)
        || maxFramesCount == 0)
        return false;
    startMainThreadPump();
    // With an announced maximum of 20000 frames the processor is prepared for 8192, and
    // processAudio() runs such a block as 8192 + 8192 + 3616. With a maximum of 512 the slice is
    // 512.
    const uint32_t slice = std::min(maxFramesCount, maxSliceFrames);
    // At least one channel is kept, so a processor without audio buses still gets a buffer to run
    // on. This count, read back from scratch, is the channel count throughout process().
    const int channels =
        std::max({audioProcessor->getTotalNumInputChannels(), audioProcessor->getTotalNumOutputChannels(), 1});
    try {
        // All memory for the audio path is taken here. The channel count and slice length stay
        // fixed until the next activate().
        scratch.setSize(channels, static_cast<int>(slice), false, true, false);
        midi.ensureSize(4096);
        audioProcessor->setRateAndBufferSizeDetails(rate, static_cast<int>(slice));
        audioProcessor->prepareToPlay(rate, static_cast<int>(slice));
    } catch (...) {
        // active is still false at this point, so the host may try again and process() keeps
        // refusing.
        return false;
    }
    // Set before tailSamples() below, which converts seconds with this rate.
    sampleRate = rate;
    maxFrames = slice;
    active = true;
    // Latency may only be announced while activating.
    const auto latency = static_cast<uint32_t>(std::max(0, audioProcessor->getLatencySamples()));
    if (latency != reportedLatency && hostLatency != nullptr && hostLatency->changed != nullptr)
        hostLatency->changed(clapHost);
    reportedLatency = latency;
    // These are the baselines process() compares with; a tail that has not moved since activation
    // is not announced.
    reportedTailSeconds = audioProcessor->getTailLengthSeconds();
    reportedTail = tailSamples();
    return true;
}

void JuceClapWrapper::deactivate()
{
    if (!active)
        return;
    // A host may deactivate without stopping first. The processor then still hears the end of the
    // run before its resources are released.
    setProcessing(false);
    try {
        audioProcessor->releaseResources();
    } catch (...) {
    }
    active = false;
}

bool JuceClapWrapper::startProcessing()
{
    if (!active)
        return false;
    setProcessing(true);
    return true;
}

void JuceClapWrapper::stopProcessing()
{
    setProcessing(false);
}

// The processor hears of a run's start and end once each, however often the host repeats a call.
void JuceClapWrapper::setProcessing(bool on) noexcept
{
    // The exchange both stores the new state and reveals the old one, so a repeated call returns
    // here without telling the session again.
    if (processing.exchange(on) == on || processingSession == nullptr)
        return;
    if (on)
        processingSession->processingStarted();
    else
        processingSession->processingStopped();
}

void JuceClapWrapper::reset()
{
    if (!active)
        return;
    try {
        audioProcessor->reset();
    } catch (...) {
    }
}

// Handles one host block: prepare the transport and MIDI, run the audio in pieces between events,
// then report values, queued events and tail changes. A processor that may not run still has its
// host events applied, and the outputs get silence.
clap_process_status JuceClapWrapper::process(const clap_process_t* p) noexcept
{
    if (p == nullptr || !active || !processing.load(std::memory_order_relaxed))
        return CLAP_PROCESS_ERROR;
    if (processingSession != nullptr)
        processingSession->blockStarting(); // before the host's events are handed on
    // Denormals are flushed for the whole block, so that the guards inside find the mode set.
    // A processor that runs on the host's channels flushes them itself: a block in one piece
    // then sets the mode once, inside it.
    std::optional<Patchkit::ScopedDenormalFlush> noDenormals;
    if (directProcess == nullptr)
        noDenormals.emplace();
    midi.clear();
    playHead.update(p->transport);
    // A processor that keeps itself safe takes no lock. Any other is never waited for
    // while it holds its callback lock: that block is silent.
    std::optional<juce::ScopedTryLock> callbackLock;
    if (directProcess == nullptr)
        callbackLock.emplace(audioProcessor->getCallbackLock());
    const bool canRun = (!callbackLock || callbackLock->isLocked()) && !audioProcessor->isSuspended();

    // Each host change reaches the processor at its own sample: the block runs in
    // pieces that end where the next event is due.
    const HostChannels host = hostChannels(*p);
    const clap_input_events_t* events = p->in_events;
    const bool anyEvents = events != nullptr && events->size != nullptr && events->size(events) > 0;
    uint32_t nextEvent = 0;
    uint32_t done = 0;
    bool valuesApplied = false;
    // A piece that ends the block leaves no event behind (later times count as the last sample).
    while (anyEvents) {
        // Example with 512 frames and events at 0, 100, 100 and 900: the first call applies the
        // event at 0 and returns 100, so samples 0 to 99 run. The second applies both at 100 and
        // returns 511, as 900 counts as the last sample. The third applies that one and returns
        // 512, and a final piece of one sample runs.
        const uint32_t until = applyInputEvents(events, nextEvent, done, p->frames_count, true, valuesApplied);
        // Reached with done at the end when the block has zero frames: its events are applied, but
        // there is no audio to run.
        if (done >= p->frames_count)
            break;
        if (until < p->frames_count && !noDenormals)
            noDenormals.emplace(); // a block in pieces sets the mode once
        processAudio(host, done, until, canRun);
        done = until;
        if (done >= p->frames_count)
            break;
    }
    // The short path needs a block that fits one slice, because runDirect() does not split.
    // Everything else goes through processAudio(), which slices and also covers silence and
    // outputs that cannot be used in place.
    if (!anyEvents && p->frames_count > 0) {
        if (directProcess != nullptr && canRun && host.onOutputs && p->frames_count <= maxFrames)
            runDirect(host, p->frames_count); // the usual block: one piece, straight through
        else
            processAudio(host, 0, p->frames_count, canRun);
    }
    // Asked for once per block, however many values the pieces applied.
    if (valuesApplied)
        hostValuesApplied();
    // The outputs were written sample by sample, so no channel may still be marked as constant
    // from an earlier use of the buffer.
    if (host.out != nullptr)
        host.out->constant_mask = 0;
    // Comes after the audio, so that changes the processor made during this block leave in the
    // same call.
    bridge->pushQueuedEvents(p->out_events);
    // The tail follows the settings the block applied (Dwell, the reverb's footswitch);
    // worked out in samples only when the processor's answer moved.
    const double tailSeconds = audioProcessor->getTailLengthSeconds();
    if (tailSeconds != reportedTailSeconds) {
        reportedTailSeconds = tailSeconds;
        const uint32_t tail = tailSamples();
        // A change in seconds can round to the same number of samples, and then the host hears
        // nothing.
        if (tail != reportedTail) {
            reportedTail = tail;
            if (hostTail != nullptr && hostTail->changed != nullptr)
                hostTail->changed(clapHost);
        }
    }
    return CLAP_PROCESS_CONTINUE;
}

// The event's sample in a block of `frames`: a time past the block is its last sample.
static uint32_t eventSample(const clap_event_header_t& header, uint32_t frames) noexcept
{
    return frames > 0 ? std::min(header.time, frames - 1) : 0;
}

// Applies the events due at or before position and returns the sample where the next one is due,
// or frames when none is left. next belongs to the caller and carries the place in the list from
// piece to piece, so each event is visited once as long as position does not go back.
uint32_t JuceClapWrapper::applyInputEvents(const clap_input_events_t* in, uint32_t& next, uint32_t position,
                                           uint32_t frames, bool collectMidi, bool& valuesApplied) noexcept
{
    if (in == nullptr || in->size == nullptr || in->get == nullptr || bridge == nullptr)
        return frames;
    const uint32_t count = in->size(in);
    uint32_t until = frames;
    // In list order; an event stamped before the one ahead of it acts with that one.
    for (; next < count; ++next) {
        const clap_event_header_t* header = in->get(in, next);
        if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;
        // The size is checked before the cast below: an event too short for its type is skipped
        // rather than read past its end.
        const bool value = header->type == CLAP_EVENT_PARAM_VALUE && header->size >= sizeof(clap_event_param_value_t);
        const bool note = header->type == CLAP_EVENT_MIDI && header->size >= sizeof(clap_event_midi_t);
        if (!value && !note)
            continue;
        const uint32_t at = eventSample(*header, frames);
        // Leaving the loop here does not advance next, so this event is the first one looked at
        // when the following piece starts.
        if (at > position) {
            until = at;
            break;
        }
        if (value) {
            const auto* e = reinterpret_cast<const clap_event_param_value_t*>(header);
            bridge->applyHostValue(e->param_id, e->value);
            valuesApplied = true;
        } else if (collectMidi) {
            const auto* e = reinterpret_cast<const clap_event_midi_t*>(header);
            // A note-on (0x90) takes 3 bytes and a program change (0xC0) 2. The clamp keeps the
            // length within the event's three data bytes whatever the first byte says.
            const int length = std::clamp(juce::MidiMessage::getMessageLengthFromFirstByte(e->data[0]), 1, 3);
            // Offset 0 is right because the piece about to run starts at this event's sample.
            midi.addEvent(e->data, length, 0);
        }
    }
    return until;
}

void JuceClapWrapper::hostValuesApplied() noexcept
{
    // Without a host timer the listeners hear of host values through on_main_thread.
    if (timerId == CLAP_INVALID_ID)
        requestMainThreadCallback();
}

namespace {

// Fills `n` samples of a processor channel from the host's input (silence without one).
void feedInput(float* dst, const float* src, uint32_t n) noexcept
{
    if (src == nullptr)
        std::memset(dst, 0, n * sizeof(float));
    else if (src != dst) // a host processing in place has put the input there already
        std::memcpy(dst, src, n * sizeof(float));
}

} // namespace

// Runs one slice on either kind of processor and turns an exception into false. The outputs may
// then be half written, so callers overwrite them with silence.
bool JuceClapWrapper::runProcessor(const float* const* inputs, float* const* outputs, int count, uint32_t frames) noexcept
{
    try {
        if (directProcess != nullptr) {
            directProcess->processDirect(inputs, outputs, count, frames, midi);
            return true;
        }
        // A juce::AudioBuffer is processed in place: the inputs are copied across first.
        for (int ch = 0; ch < count; ++ch)
            feedInput(outputs[ch], inputs[ch], frames);
        juce::AudioBuffer<float> block(outputs, count, static_cast<int>(frames));
        audioProcessor->processBlock(block, midi);
        return true;
    } catch (...) {
        return false;
    }
}

// Gathers the host's main ports for this block and decides whether the processor may work straight
// on the output buffers. A port that is missing or was switched off through setAudioPortActive()
// is left out: no input means silence, no output means nothing is written.
JuceClapWrapper::HostChannels JuceClapWrapper::hostChannels(const clap_process_t& p) const noexcept
{
    HostChannels host;
    if (p.audio_inputs_count > 0 && p.audio_inputs != nullptr && inputPortActive && p.audio_inputs->data32 != nullptr
        && p.audio_inputs->channel_count > 0)
        host.in = p.audio_inputs;
    if (p.audio_outputs_count > 0 && p.audio_outputs != nullptr && outputPortActive)
        host.out = p.audio_outputs;
    const int channels = scratch.getNumChannels();
    // The in-place path keeps its channel pointers in arrays of this fixed size, so a processor
    // with more channels leaves before host.inputs is filled.
    if (channels > kMaxInPlaceChannels)
        return host;
    const uint32_t lastInput = host.in != nullptr ? host.in->channel_count - 1 : 0;
    const clap_audio_buffer_t* out = host.out;
    // Straight on the outputs when each channel has an output of its own and no input is
    // another channel's output (that channel's samples would overwrite an input still to be read).
    bool onOutputs = channels > 0 && out != nullptr && out->data32 != nullptr
                     && out->channel_count >= static_cast<uint32_t>(channels);
    // The loop continues after onOutputs has turned false, since the input pointers are still
    // collected for the remaining channels.
    for (int ch = 0; ch < channels; ++ch) {
        // The host's input channel that feeds this processor channel (a mono input feeds every one).
        host.inputs[ch] = host.in != nullptr ? host.in->data32[std::min(static_cast<uint32_t>(ch), lastInput)] : nullptr;
        if (!onOutputs)
            continue;
        const float* dst = out->data32[ch];
        onOutputs = dst != nullptr;
        // Each pair of channels is compared both ways. Take a mono input processed in place by a
        // stereo processor: both channels read output 0, so at channel 1 its input equals output 0
        // and the block goes through scratch, where writing channel 0 cannot disturb channel 1's
        // input. An input equal to its own channel's output is allowed.
        for (int other = 0; other < ch && onOutputs; ++other)
            onOutputs = out->data32[other] != dst && host.inputs[other] != dst && host.inputs[ch] != out->data32[other];
    }
    host.onOutputs = onOutputs;
    return host;
}

// Runs a whole block in one call on the host's buffers. The caller has checked that directProcess
// is set, host.onOutputs holds and frames is at most maxFrames; none of this is tested again here.
void JuceClapWrapper::runDirect(const HostChannels& host, uint32_t frames) noexcept
{
    const auto channels = static_cast<uint32_t>(scratch.getNumChannels());
    float* const* outputs = host.out->data32;
    try {
        directProcess->processDirect(host.inputs, outputs, static_cast<int>(channels), frames, midi);
        midi.clear();
    } catch (...) {
        midi.clear();
        // An exception can leave the outputs partly written, so the processor's channels are
        // silenced here and the surplus ones below.
        for (uint32_t ch = 0; ch < channels; ++ch)
            std::memset(outputs[ch], 0, frames * sizeof(float));
    }
    for (uint32_t ch = channels; ch < host.out->channel_count; ++ch)
        if (outputs[ch] != nullptr)
            std::memset(outputs[ch], 0, frames * sizeof(float));
}

// Processes samples from up to but not including to, in slices of at most maxFrames. Every output
// channel the host provides is written for that range, with audio or with silence.
void JuceClapWrapper::processAudio(const HostChannels& host, uint32_t from, uint32_t to, bool canRun) noexcept
{
    const int channels = scratch.getNumChannels();
    clap_audio_buffer_t* out = host.out;

    // Straight on the host's outputs where they allow it, instead of through the scratch
    // buffer and back: the processor reads the host's inputs where they are.
    if (canRun && host.onOutputs) {
        for (uint32_t done = from; done < to;) {
            const uint32_t n = std::min(to - done, maxFrames);
            const float* inputs[kMaxInPlaceChannels];
            float* outputs[kMaxInPlaceChannels];
            for (int ch = 0; ch < channels; ++ch) {
                inputs[ch] = host.inputs[ch] != nullptr ? host.inputs[ch] + done : nullptr;
                outputs[ch] = out->data32[ch] + done;
            }
            const bool ran = runProcessor(inputs, outputs, channels, n);
            // The events belong to the first slice. Clearing them keeps later slices from playing
            // them again, and also drops what the processor left in the buffer.
            midi.clear();
            // With 2 processor channels and 6 host outputs, a successful run silences channels 2
            // to 5, and a failed one silences 0 to 5.
            for (uint32_t ch = ran ? static_cast<uint32_t>(channels) : 0; ch < out->channel_count; ++ch)
                if (out->data32[ch] != nullptr)
                    std::memset(out->data32[ch] + done, 0, n * sizeof(float));
            done += n;
        }
        return;
    }

    const clap_audio_buffer_t* in = host.in;
    for (uint32_t done = from; done < to;) {
        const uint32_t n = std::min(to - done, maxFrames);
        for (int ch = 0; ch < channels; ++ch) {
            // in is null or has a data32 array and at least one channel, as hostChannels()
            // checked, so the subtraction cannot wrap. A processor channel beyond the host's last
            // one reads that last one.
            const float* src =
                in != nullptr ? in->data32[std::min<uint32_t>(static_cast<uint32_t>(ch), in->channel_count - 1)] : nullptr;
            feedInput(scratch.getWritePointer(ch), src != nullptr ? src + done : nullptr, n);
        }
        // Scratch serves as both input and output here, so in runProcessor() each source equals
        // its destination and feedInput() copies nothing more.
        const bool ran = canRun && runProcessor(scratch.getArrayOfReadPointers(), scratch.getArrayOfWritePointers(), channels, n);
        midi.clear();
        if (out != nullptr && out->data32 != nullptr) {
            for (uint32_t ch = 0; ch < out->channel_count; ++ch) {
                float* dst = out->data32[ch];
                if (dst == nullptr)
                    continue;
                if (ran && static_cast<int>(ch) < channels)
                    std::memcpy(dst + done, scratch.getReadPointer(static_cast<int>(ch)), n * sizeof(float));
                else
                    std::memset(dst + done, 0, n * sizeof(float));
            }
        }
        done += n;
    }
}

// Exchanges parameter changes without running audio: host values go in first, then the queued
// plug-in changes go out. MIDI events are skipped, as there is no block to play them in.
void JuceClapWrapper::flushParameters(const clap_input_events_t* in, const clap_output_events_t* out) noexcept
{
    if (bridge == nullptr)
        return;
    uint32_t next = 0;
    bool valuesApplied = false;
    // With zero frames eventSample() gives 0 for any time, which is not beyond position 0, so no
    // event stops the loop.
    applyInputEvents(in, next, 0, 0, false, valuesApplied); // no audio: every value at once
    if (valuesApplied)
        hostValuesApplied();
    // On the message thread the listeners can be told right away. On another thread they hear of
    // the values at the next main-thread turn.
    if (juce::MessageManager::existsAndIsCurrentThread()) {
        try {
            bridge->notifyListenersOfHostValues();
        } catch (...) {
        }
    }
    bridge->pushQueuedEvents(out);
}

// The two extensions tied to the GUI are answered by its own functions; other ids go to
// pluginExtension().
const void* JuceClapWrapper::extension(const char* id) const
{
    if (id == nullptr)
        return nullptr;
    if (std::strcmp(id, CLAP_EXT_GUI) == 0)
        return guiExtension();
    if (std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0)
        return guiPosixFdExtension();
    return pluginExtension(id);
}

// Does the main-thread work that other methods only flag. Each flag is taken with exchange, so a
// change that arrives during the call sets it again and is handled on the next turn instead of
// being lost.
void JuceClapWrapper::onMainThread()
{
    if (ticker != nullptr)
        ticker->served();
    if (audioProcessor == nullptr)
        return;
    startMainThreadPump();
    try {
        bridge->notifyListenersOfHostValues();
    } catch (...) {
    }
    // The flag is cleared even while inactive, when no restart is needed: the next activate()
    // reads the latency for itself.
    if (latencyChanged.exchange(false) && active && clapHost->request_restart != nullptr)
        clapHost->request_restart(clapHost); // the new latency is announced on the next activate
    if (hostParams != nullptr) {
        // Both reasons for a rescan are merged into one host call. If info and values changed
        // together, the flags still hold VALUES once, plus TEXT.
        clap_param_rescan_flags flags = 0;
        if (parameterInfoChanged.exchange(false))
            flags |= CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT;
        if (valuesRescan.exchange(false))
            flags |= CLAP_PARAM_RESCAN_VALUES;
        if (flags != 0 && hostParams->rescan != nullptr)
            hostParams->rescan(clapHost, flags);
        // Once processing has begun the request is dropped, because process() pushes the queued
        // events itself.
        if (flushWanted.exchange(false) && !processing && hostParams->request_flush != nullptr)
            hostParams->request_flush(clapHost);
    }
    if (stateDirty.exchange(false) && hostState != nullptr && hostState->mark_dirty != nullptr)
        hostState->mark_dirty(clapHost);
    if (mainThreadTick != nullptr) {
        try {
            mainThreadTick->onMainThreadTick();
        } catch (...) {
        }
    }
    JuceMessageThread::dispatchPending();
}

// The GUI may have host timers of its own, so an id that is not the pump's is passed on to it.
void JuceClapWrapper::onTimer(clap_id id)
{
    if (id == timerId)
        onMainThread();
    else
        guiTimer(*this, id);
}

void JuceClapWrapper::requestMainThreadCallback() noexcept
{
    if (clapHost != nullptr && clapHost->request_callback != nullptr)
        clapHost->request_callback(clapHost);
}

// Gets a queued parameter event to the host when no audio is running. request_flush may not be
// called from the audio thread, so anywhere but the message thread the wish is stored for
// onMainThread().
void JuceClapWrapper::pluginEventQueued()
{
    // While processing, the next process call delivers the event anyway.
    if (processing.load())
        return;
    if (juce::MessageManager::existsAndIsCurrentThread()) {
        if (hostParams != nullptr && hostParams->request_flush != nullptr)
            hostParams->request_flush(clapHost);
    } else {
        // The flag is set before the callback is requested; the other way round, the callback
        // could run without seeing it.
        flushWanted = true;
        requestMainThreadCallback();
    }
}

void JuceClapWrapper::audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value)
{
    // The bridge answers false when nothing was queued, and then the host is not disturbed.
    if (bridge != nullptr && bridge->pluginValueChanged(index, value))
        pluginEventQueued();
}

void JuceClapWrapper::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index)
{
    if (bridge != nullptr)
        bridge->pluginGestureBegan(index);
}

void JuceClapWrapper::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index)
{
    if (bridge != nullptr && bridge->pluginGestureEnded(index))
        pluginEventQueued();
}

// May arrive on any thread, so it records what changed and leaves the host calls to
// onMainThread(). A program change counts as changed parameter info, because it can move many
// values at once.
void JuceClapWrapper::audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.latencyChanged)
        latencyChanged = true;
    if (details.parameterInfoChanged || details.programChanged)
        parameterInfoChanged = true;
    if (details.nonParameterStateChanged)
        stateDirty = true;
    requestMainThreadCallback();
}

bool JuceClapWrapper::saveState(const clap_ostream_t* stream)
{
    if (audioProcessor == nullptr)
        return false;
    try {
        juce::MemoryBlock state;
        audioProcessor->getStateInformation(state);
        return writeAll(stream, state.getData(), state.getSize());
    } catch (...) {
        return false;
    }
}

// Reads the whole state before the processor sees any of it, so a stream that fails or is too long
// leaves the current settings as they were.
bool JuceClapWrapper::loadState(const clap_istream_t* stream)
{
    if (audioProcessor == nullptr)
        return false;
    try {
        std::vector<char> data;
        // An empty state is refused, and the upper bound protects the casts to int below, as JUCE
        // takes the size as an int.
        if (!readAll(stream, data, maxStateBytes) || data.empty() || data.size() > static_cast<size_t>(INT_MAX))
            return false;
        // setStateInformation() returns no result, so a processor without CheckedStateLoad counts
        // as having accepted the data.
        bool accepted = true;
        if (auto* checked = dynamic_cast<CheckedStateLoad*>(audioProcessor.get()))
            accepted = checked->setStateInformationChecked(data.data(), static_cast<int>(data.size()));
        else
            audioProcessor->setStateInformation(data.data(), static_cast<int>(data.size()));
        if (accepted) {
            // Forgotten before the rescan is flagged, so that the values the host then reads are
            // recorded afresh. After a refused state neither happens.
            bridge->resetHostKnownValues();
            valuesRescan = true;
            requestMainThreadCallback();
        }
        return accepted;
    } catch (...) {
        return false;
    }
}

bool JuceClapWrapper::setRenderMode(clap_plugin_render_mode mode)
{
    if (audioProcessor == nullptr || (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE))
        return false;
    audioProcessor->setNonRealtime(mode == CLAP_RENDER_OFFLINE);
    return true;
}

// Asks the host for the track's details and passes on the parts it flagged as valid; the others
// keep the defaults of TrackProperties.
void JuceClapWrapper::trackInfoChanged()
{
    if (audioProcessor == nullptr || hostTrackInfo == nullptr || hostTrackInfo->get == nullptr)
        return;
    clap_track_info_t info{};
    if (!hostTrackInfo->get(clapHost, &info))
        return;
    juce::AudioProcessor::TrackProperties properties;
    if (info.flags & CLAP_TRACK_INFO_HAS_TRACK_NAME) {
        // The last byte is forced to zero, so that the conversion stops within the array even if
        // the host filled it completely.
        info.name[CLAP_NAME_SIZE - 1] = 0;
        properties.name = juce::String::fromUTF8(info.name);
    }
    if (info.flags & CLAP_TRACK_INFO_HAS_TRACK_COLOR)
        properties.colour = juce::Colour(info.color.red, info.color.green, info.color.blue, info.color.alpha);
    try {
        audioProcessor->updateTrackProperties(properties);
    } catch (...) {
    }
}

// JUCE's latency is a signed int; a negative one is reported as 0 instead of wrapping to a huge
// unsigned number.
uint32_t JuceClapWrapper::latencySamples() const
{
    return audioProcessor != nullptr ? static_cast<uint32_t>(std::max(0, audioProcessor->getLatencySamples())) : 0u;
}

// Converts the tail to whole samples, rounded up: 1.5 seconds at 48000 Hz gives 72000. UINT32_MAX
// stands for an endless tail, so a finite one is capped one below it. Before the first activation
// 48000 Hz is assumed.
uint32_t JuceClapWrapper::tailSamples() const
{
    if (audioProcessor == nullptr)
        return 0;
    const double seconds = audioProcessor->getTailLengthSeconds();
    if (std::isinf(seconds) && seconds > 0)
        return UINT32_MAX;
    // Written as a negated comparison so that NaN also ends up as no tail.
    if (!(seconds > 0.0))
        return 0;
    const double samples = std::ceil(seconds * (sampleRate > 0.0 ? sampleRate : 48000.0));
    return samples >= static_cast<double>(UINT32_MAX - 1) ? UINT32_MAX - 1 : static_cast<uint32_t>(samples);
}

// Offers at most one port per direction, the processor's first bus. A bus that is present but has
// no channels counts as no port.
uint32_t JuceClapWrapper::audioPortCount(bool isInput) const
{
    if (audioProcessor == nullptr || audioProcessor->getBusCount(isInput) == 0)
        return 0;
    return audioProcessor->getChannelCountOfBus(isInput, 0) > 0 ? 1u : 0u;
}

bool JuceClapWrapper::audioPortInfo(uint32_t index, bool isInput, clap_audio_port_info_t& info) const
{
    if (index != 0 || audioPortCount(isInput) == 0)
        return false;
    const auto* bus = audioProcessor->getBus(isInput, 0);
    const int channels = audioProcessor->getChannelCountOfBus(isInput, 0);
    std::memset(&info, 0, sizeof(info));
    info.id = 0;
    const auto name =
        bus != nullptr && bus->getName().isNotEmpty() ? bus->getName() : juce::String(isInput ? "Input" : "Output");
    name.copyToUTF8(info.name, CLAP_NAME_SIZE);
    info.flags = CLAP_AUDIO_PORT_IS_MAIN; // 32-bit only
    info.channel_count = static_cast<uint32_t>(channels);
    info.port_type = portTypeFor(channels);
    // No input and output pair is promised for in-place use. A host that shares buffers anyway is
    // handled by the checks in hostChannels().
    info.in_place_pair = CLAP_INVALID_ID;
    return true;
}

// Refused while active, since process() reads these switches on the audio thread without a lock. A
// sample size of 0 leaves the format open and 32 is the one format supported. A port switched off
// is treated by hostChannels() as absent.
bool JuceClapWrapper::setAudioPortActive(bool isInput, uint32_t index, bool isActive, uint32_t sampleSize)
{
    if (active || index >= audioPortCount(isInput) || (sampleSize != 0 && sampleSize != 32))
        return false;
    (isInput ? inputPortActive : outputPortActive) = isActive;
    return true;
}

} // namespace TarvelClap
