#include "JuceAudioProcessor.h"

#include "BusLayout.h"
#include "HostParameters.h"
#include "StateBlob.h"

#include <cmath>
#include <iostream>

namespace Patchkit {

namespace {

// The number message through which a patcher announces its latency in samples.
constexpr MessageTag kLatencyTag = 0xF0EC649Cu;

} // namespace

juce::AudioProcessor::BusesProperties JuceAudioProcessor::busesFromDescription(const nlohmann::json& description,
                                                                               const CoreObject& core)
{
    const BusLayoutSpec layout = busLayoutFromDescription(description, core.inputChannelCount(), core.outputChannelCount());
    juce::AudioProcessor::BusesProperties props;
    for (const auto& bus : layout.inputs)
        props.addBus(true, juce::String::fromUTF8(bus.name.c_str()), juce::AudioChannelSet::canonicalChannelSet(bus.channels));
    for (const auto& bus : layout.outputs)
        props.addBus(false, juce::String::fromUTF8(bus.name.c_str()), juce::AudioChannelSet::canonicalChannelSet(bus.channels));
    return props;
}

namespace {

// A host value worth an event: a real number that differs from the last one sent.
// Non-finite tempo or positions from a host would poison the patcher's clocks.
bool isNewValue(double value, double last) noexcept
{
    return std::isfinite(value) && value != last;
}

} // namespace

detail::CoreObjectOwner::CoreObjectOwner(EventHandler& handler, const PatcherFactory& makePatcher) : coreObject(&handler)
{
    coreObject.installPatcher(makePatcher ? makePatcher() : nullptr);
}

// --- construction -----------------------------------------------------------

JuceAudioProcessor::JuceAudioProcessor(const nlohmann::json& description, const nlohmann::json& presets,
                                       const EmbeddedDataFiles& dataFiles, const PatcherFactory& makePatcher)
    : detail::CoreObjectOwner(*this, makePatcher),
      juce::AudioProcessor(busesFromDescription(description, coreObject)),
      worker(dataFiles)
{
    readVersionHints(description);
    createHostParameters();
    syncInterface = coreObject.makeParameterInterface(Engine::Synchronous, &syncEventHandler);
    readPrograms(presets);
    requestExternalData(description);
    worker.start();
    // The poll timer starts with the first message the host's loop delivers, unless a wrapper
    // that ticks the processor has said so by then: JUCE would start its timer thread for nothing.
    triggerAsyncUpdate();
}

JuceAudioProcessor::~JuceAudioProcessor()
{
    eventsPendingPoll.stopTimer();
    syncInterface.reset();
    programs.reset();
    cancelPendingUpdate();
}

void JuceAudioProcessor::readVersionHints(const nlohmann::json& description)
{
    try {
        const auto parameters = description.find("parameters");
        if (!description.is_object() || parameters == description.end() || !parameters->is_array())
            return;
        for (const auto& entry : *parameters) {
            if (!entry.is_object())
                continue;
            const auto index = entry.find("index");
            const auto meta = entry.find("meta");
            if (index == entry.end() || !index->is_number() || meta == entry.end() || !meta->is_object())
                continue;
            const auto hint = meta->find("versionhint");
            if (hint == meta->end() || !hint->is_number())
                continue;
            const double indexValue = index->get<double>();
            const double hintValue = hint->get<double>();
            if (!(indexValue >= 0.0 && indexValue < 1.0e9) || !(std::abs(hintValue) < 2.0e9))
                throw std::out_of_range("version hint entry out of range");
            versionHints[static_cast<Index>(indexValue)] = static_cast<int>(hintValue);
        }
    } catch (const std::exception& e) {
        std::cout << "exception reading parameters json " << e.what() << std::endl;
    }
}

void JuceAudioProcessor::createHostParameters()
{
    const Index count = coreObject.parameterCount();
    for (Index i = 0; i < count; ++i) {
        ParameterInfo info;
        coreObject.parameterInfo(i, &info);
        if (!info.visible)
            continue;
        const auto hint = versionHints.find(i);
        const int versionHint = hint != versionHints.end() ? hint->second : 1;
        std::unique_ptr<FloatParameter> parameter;
        if (info.enumValueCount > 0 && info.steps > 0)
            parameter = std::make_unique<EnumParameter>(i, info, coreObject, versionHint);
        else
            parameter = std::make_unique<FloatParameter>(i, info, coreObject, versionHint);
        hostIndexOfPatcherIndex[i] = getParameters().size();
        addParameter(parameter.release());
    }
}

void JuceAudioProcessor::readPrograms(const nlohmann::json& presets)
{
    try {
        programs = readProgramList(presets);
    } catch (const std::exception& e) {
        programs.reset();
        std::cout << "exception reading presets json " << e.what() << std::endl;
    }
}

void JuceAudioProcessor::requestExternalData(const nlohmann::json& description)
{
    try {
        const auto refs = description.is_object() ? description.find("externalDataRefs") : description.end();
        if (refs == description.end() || !refs->is_array())
            return;
        for (const auto& ref : *refs)
            if (!worker.requestLoad(ref.at("id").get<std::string>(), ref.at("file").get<std::string>()))
                throw std::length_error("too many external data files");
    } catch (const std::exception& e) {
        std::cout << "exception reading/loading externalDataRefs" << e.what() << std::endl;
    }
}

int JuceAudioProcessor::hostParameterIndex(Index patcherIndex) const
{
    const auto found = hostIndexOfPatcherIndex.find(patcherIndex);
    return found != hostIndexOfPatcherIndex.end() ? found->second : -1;
}

// --- host answers -------------------------------------------------------------

bool JuceAudioProcessor::acceptsMidi() const
{
    return coreObject.midiInputPortCount() > 0;
}

bool JuceAudioProcessor::producesMidi() const
{
    return coreObject.midiOutputPortCount() > 0;
}

void JuceAudioProcessor::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    coreObject.prepare(sampleRate, static_cast<Index>(juce::jmax(0, maximumBlockSize)), false);
    // A new activation starts from silence, whatever ran before it (zeroed here, not on the audio thread).
    coreObject.clearAudioState();
}

// --- audio --------------------------------------------------------------------

void JuceAudioProcessor::scheduleTransportEvents(MillisecondTime t)
{
    auto* head = getPlayHead();
    if (head == nullptr)
        return;
    const auto position = head->getPosition();
    if (!position.hasValue())
        return;
    if (const auto bpm = position->getBpm(); bpm.hasValue() && isNewValue(*bpm, transport.tempo)) {
        transport.tempo = *bpm;
        scheduleTransportEvent(TempoEvent{ t, *bpm });
    }
    if (const auto signature = position->getTimeSignature(); signature.hasValue()
        && (signature->numerator != transport.numerator || signature->denominator != transport.denominator)) {
        transport.numerator = signature->numerator;
        transport.denominator = signature->denominator;
        scheduleTransportEvent(TimeSignatureEvent{ t, signature->numerator, signature->denominator });
    }
    if (const auto beats = position->getPpqPosition(); beats.hasValue() && isNewValue(*beats, transport.beats)) {
        transport.beats = *beats;
        scheduleTransportEvent(BeatTimeEvent{ t, *beats });
    }
    if (position->getIsPlaying() != transport.playing) {
        transport.playing = position->getIsPlaying();
        scheduleTransportEvent(TransportEvent{ t, transport.playing ? 1 : 0 });
    }
}

void JuceAudioProcessor::scheduleTransportEvent(const EventVariant& event)
{
    // Straight into the engine's schedule when it keeps its place there (nothing queued for the
    // block, no MIDI to go before it); through the queue otherwise.
    if (!midiIn.empty() || !coreObject.engine().scheduleBeforeNextBlock(event))
        coreObject.scheduleEvent(event);
}

void JuceAudioProcessor::collectIncomingMidi(const juce::MidiBuffer& midi, MillisecondTime t, double sampleRate)
{
    midiIn.clear();
    for (const auto metadata : midi) {
        MidiRecord record;
        record.time = metadata.samplePosition * (1000.0 / sampleRate) + t;
        record.port = 0;
        record.length = static_cast<uint8_t>(juce::jlimit(0, 3, metadata.numBytes));
        for (int b = 0; b < record.length; ++b)
            record.bytes[b] = metadata.data[b];
        midiIn.insert(record);
    }
}

void JuceAudioProcessor::writeOutgoingMidi(juce::MidiBuffer& midi, MillisecondTime t, double sampleRate, int frames)
{
    midi.clear();
    for (const auto& record : midiOut) {
        // Rounded to the nearest sample, and kept inside this block.
        const int position = static_cast<int>((record.time - t) * (sampleRate / 1000.0) + 0.5);
        if (record.length > 0)
            midi.addEvent(record.bytes, record.length, juce::jlimit(0, juce::jmax(0, frames - 1), position));
    }
    midiOut.clear();
}

template <typename Sample>
void JuceAudioProcessor::processWithTransport(const Sample* const* inputs, Sample* const* outputs, int channels,
                                              int frames, juce::MidiBuffer& midi)
{
    // No arithmetic on audio here: the engine's process keeps denormals flushed itself.
    blockStarting(); // for a host without the CLAP wrapper: before the transport is queued
    const MillisecondTime t = coreObject.currentTime();
    // Most blocks carry no MIDI either way: the lists are only touched when they hold some.
    if (!midi.isEmpty() || !midiIn.empty())
        collectIncomingMidi(midi, t, midiSampleRate());
    scheduleTransportEvents(t);

    // In place or not: the engine reads each input before it writes the outputs
    // (32-bit audio goes through its double buffers, sized when prepared).
    const auto count = static_cast<Index>(channels);
    coreObject.process(inputs, count, outputs, count, static_cast<Index>(frames), midiIn.empty() ? nullptr : &midiIn,
                       &midiOut);

    // The buffer comes back with the patcher's MIDI in place of the host's.
    if (!midiOut.empty() || !midi.isEmpty())
        writeOutgoingMidi(midi, t, midiSampleRate(), frames);
}

double JuceAudioProcessor::midiSampleRate()
{
    const double sampleRate = coreObject.engine().patcher().sampleRate();
    return sampleRate > 0.0 ? sampleRate : 44100.0; // not prepared yet: the engine's own default clock
}

void JuceAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processWithTransport(buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                         buffer.getNumSamples(), midi);
}

void JuceAudioProcessor::processBlock(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processWithTransport(buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                         buffer.getNumSamples(), midi);
}

void JuceAudioProcessor::processDirect(const float* const* inputs, float* const* outputs, int channels, uint32_t frames,
                                       juce::MidiBuffer& midi)
{
    processWithTransport(inputs, outputs, channels, static_cast<int>(frames), midi);
}

// --- programs -------------------------------------------------------------------

int JuceAudioProcessor::getNumPrograms()
{
    return programs != nullptr ? static_cast<int>(programs->size()) : 1;
}

void JuceAudioProcessor::setCurrentProgram(int index)
{
    if (programs == nullptr)
        return;
    currentProgram = index;
    if (index < 0 || index >= static_cast<int>(programs->size()))
        return;
    auto state = std::make_shared<PatcherState>(*(*programs)[static_cast<size_t>(index)].preset);
    // Time 0: raised to the start of the block that takes it (the engine's clock is the audio thread's).
    coreObject.scheduleEvent(PresetEvent{ 0.0, PresetEvent::Set, std::move(state), nullptr });
}

const juce::String JuceAudioProcessor::getProgramName(int index)
{
    if (programs == nullptr || index < 0 || index >= static_cast<int>(programs->size()))
        return {};
    return juce::String::fromUTF8((*programs)[static_cast<size_t>(index)].name.c_str());
}

// --- state ----------------------------------------------------------------------

void JuceAudioProcessor::getStateInformation(juce::MemoryBlock& block)
{
    const SharedPatcherState state = coreObject.getState();
    std::string text = state != nullptr ? stateBlobText(*state) : std::string();
    if (text.empty())
        text = "{}"; // an unwritable tree saves as "no change" rather than as a blob that fails to load
    // c_str() carries the one terminating NUL.
    block.replaceAll(text.c_str(), text.size() + 1);
}

void JuceAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    loadStateFromBlob(data, sizeInBytes > 0 ? static_cast<std::size_t>(sizeInBytes) : 0);
}

bool JuceAudioProcessor::setStateInformationChecked(const void* data, int sizeInBytes)
{
    return loadStateFromBlob(data, sizeInBytes > 0 ? static_cast<std::size_t>(sizeInBytes) : 0);
}

bool JuceAudioProcessor::loadStateFromBlob(const void* data, std::size_t size)
{
    auto state = std::make_shared<PatcherState>();
    if (!readStateBlob(data, size, coreObject, *state))
        return false;
    coreObject.setState(std::move(state));
    return true;
}

// --- patcher -> host ------------------------------------------------------------

void JuceAudioProcessor::onEventsPending()
{
    eventsPending.store(true, std::memory_order_release);
}

void JuceAudioProcessor::pollEventsPending()
{
    if (eventsPending.load(std::memory_order_acquire) && eventsPending.exchange(false, std::memory_order_acq_rel))
        coreObject.drainHandlerEvents();
    coreObject.collectGarbage();
}

void JuceAudioProcessor::handleAsyncUpdate()
{
    // The patcher's notifications are coalesced to one per 15 ms; polling faster adds no delay worth having.
    if (!mainThreadTicksPromised && !eventsPendingPoll.isTimerRunning())
        eventsPendingPoll.startTimer(10);
    coreObject.drainHandlerEvents();
}

void JuceAudioProcessor::mainThreadTicksWillCome()
{
    mainThreadTicksPromised = true;
    eventsPendingPoll.stopTimer();
}

juce::AudioProcessorParameter* JuceAudioProcessor::hostParameterOf(const ParameterEvent& event, float& normalised)
{
    const int hostIndex = hostParameterIndex(event.index);
    if (hostIndex < 0)
        return nullptr;
    normalised = static_cast<float>(coreObject.toNormalized(event.index, event.value));
    return getParameters()[hostIndex];
}

void JuceAudioProcessor::setAppliedValue(const ParameterEvent& event)
{
    float value = 0.0f;
    if (auto* parameter = hostParameterOf(event, value))
        parameter->setValue(value);
}

void JuceAudioProcessor::onParameterEvent(const ParameterEvent& event)
{
    float value = 0.0f;
    auto* parameter = hostParameterOf(event, value);
    if (parameter == nullptr)
        return;
    if (startupFlag || presetFlag) {
        parameter->setValue(value);
        return;
    }
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(value);
    parameter->endChangeGesture();
}

void JuceAudioProcessor::onMessageEvent(const MessageEvent& event)
{
    const auto* number = std::get_if<double>(&event.payload);
    if (event.tag != kLatencyTag || event.objectId != 0 || number == nullptr || !std::isfinite(*number))
        return;
    const int latency = static_cast<int>(juce::jlimit(-2.0e9, 2.0e9, *number));
    if (latency != getLatencySamples())
        setLatencySamples(latency); // tells the host that the latency changed
}

void JuceAudioProcessor::onPresetEvent(const PresetEvent& event)
{
    if (event.subType == PresetEvent::ApplyBegin) {
        presetFlag = true;
    } else if (event.subType == PresetEvent::ApplyEnd) {
        presetFlag = false;
        // The values of an applied state reach the host parameters as plain sets, which the
        // host does not hear of; and a state loaded while a block runs is applied only with
        // the next block, after the host may already have read the old values. Ask it to
        // read them again now that the state is in.
        updateHostDisplay(juce::AudioProcessorListener::ChangeDetails().withProgramChanged(true));
    }
}

void JuceAudioProcessor::onStartupEvent(const StartupEvent& event)
{
    startupFlag = event.subType == StartupEvent::Begin;
}

void JuceAudioProcessor::SyncEventHandler::onPresetEvent(const PresetEvent& event)
{
    if (event.subType == PresetEvent::ApplyBegin)
        presetFlag = true;
    else if (event.subType == PresetEvent::ApplyEnd)
        presetFlag = false;
}

void JuceAudioProcessor::SyncEventHandler::onParameterEvent(const ParameterEvent& event)
{
    // A plain set, as for any applied state. On the audio thread the host parameters are left
    // to the queued interface: a set there would lock and allocate.
    if (presetFlag && juce::MessageManager::existsAndIsCurrentThread())
        processor.setAppliedValue(event);
}

} // namespace Patchkit
