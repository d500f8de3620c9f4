// The engine front that the processor and the editor hold.
//
// Usage (processor):
//   Patchkit::CoreObject core(this);                     // this: a Patchkit::EventHandler
//   core.installPatcher(Patchkit::makePatcher<Patchkit::patchmatic>());
//   auto sync = core.makeParameterInterface(Patchkit::Engine::Synchronous, &syncHandler);
//   core.prepare(sampleRate, maxBlockSize);              // main thread (activate)
//   core.scheduleEvent(Patchkit::TempoEvent{core.currentTime(), bpm}); // audio thread, before process
//   core.process(in, 2, out, 2, frames, &midiIn, &midiOut);            // audio thread (float or double)
//   core.setNormalizedParameter(index, v, 0);           // any thread: shadow now, patcher next block
//   onEventsPending() (audio thread) raises a flag; the message thread polls it -> core.drainHandlerEvents();
//   core.getState() / core.setState(state);              // main thread (host state)
//   core.parameterIndexForName("Intensity");             // INVALID_INDEX when unknown
//
// Reads (count, name, id, info, normalisation) go to the installed patcher;
// parameterValue reads the shadow value, the setters queue the change.
#pragma once

#include "Engine.h"
#include "EventHandler.h"
#include "ParameterInterfaces.h"

#include <memory>
#include <string>

namespace Patchkit {

class CoreObject : public ParameterInterface {
public:
    // handler receives the events of the queued (type 1) interface; it may be null.
    explicit CoreObject(EventHandler* handler = nullptr);
    ~CoreObject() override;
    CoreObject(const CoreObject&) = delete;
    CoreObject& operator=(const CoreObject&) = delete;

    // Main thread.
    bool installPatcher(PatcherPtr patcher) { return core->installPatcher(std::move(patcher)); }
    bool prepare(SampleRate sampleRate, Index maxBlockSize, bool force = false) { return core->prepare(sampleRate, maxBlockSize, force); }
    // Past audio forgotten now (activation); if the engine cannot be held, before the next block.
    void clearAudioState() { core->clearAudioState(); }
    SharedPatcherState getState() { return core->getState(); }
    // Keeps its place among the changes queued through this object's parameter interface.
    void setState(SharedPatcherState state) { core->setState(std::move(state), parameters.get()); }
    std::unique_ptr<ParameterInterfaceHandle> makeParameterInterface(int type, EventHandler* handler)
    {
        return core->makeParameterInterface(type, handler);
    }

    // Audio thread.
    void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames,
                 const MidiEventList* midiIn = nullptr, MidiEventList* midiOut = nullptr)
    {
        core->process(inputs, numInputs, outputs, numOutputs, frames, midiIn, midiOut);
    }
    void process(const float* const* inputs, Index numInputs, float* const* outputs, Index numOutputs, Index frames,
                 const MidiEventList* midiIn = nullptr, MidiEventList* midiOut = nullptr)
    {
        core->process(inputs, numInputs, outputs, numOutputs, frames, midiIn, midiOut);
    }
    // Any thread: past audio is forgotten before the next block; settings stay.
    void requestAudioReset() noexcept { core->requestAudioReset(); }
    // Any thread: the tail in seconds, as the last block left it.
    double tailSeconds() const noexcept { return core->tailSeconds(); }
    // Audio thread, outside any block: the host starts or stops processing.
    void startProcessing() noexcept { core->startProcessing(); }
    void stopProcessing() noexcept { core->stopProcessing(); }
    // Main thread: frees what the audio thread has finished with.
    void collectGarbage() { core->collectGarbage(); }
    // Start of the next block in engine milliseconds (audio thread).
    MillisecondTime currentTime() const { return core->currentTime(); }

    // Any thread: an event (tempo, transport, preset ...) for the engine, taken at the next block.
    void scheduleEvent(const EventVariant& event) { parameters->scheduleEvent(event); }
    // The handler's thread: delivers the events queued for the handler.
    void drainHandlerEvents() { parameters->drainHandlerEvents(); }

    Index parameterIndexForName(const std::string& id) const { return core->parameterIndexForName(id); }

    // Parameter layout.
    Index parameterCount() const override { return core->parameterCount(); }
    std::string parameterName(Index i) const override { return core->parameterName(i); }
    std::string parameterId(Index i) const override { return core->parameterId(i); }
    void parameterInfo(Index i, ParameterInfo* info) const override { core->parameterInfo(i, info); }
    ParameterValue parameterValue(Index i) const override { return parameters->parameterValue(i); }
    void setParameter(Index i, ParameterValue v, MillisecondTime t) override { parameters->setParameter(i, v, t); }
    void setNormalizedParameter(Index i, ParameterValue v, MillisecondTime t) override { parameters->setNormalizedParameter(i, v, t); }
    ParameterValue toNormalized(Index i, ParameterValue v) const override { return parameters->toNormalized(i, v); }
    ParameterValue fromNormalized(Index i, ParameterValue v) const override { return parameters->fromNormalized(i, v); }
    ParameterValue constrainValue(Index i, ParameterValue v) const override { return parameters->constrainValue(i, v); }

    Index midiInputPortCount() const { return core->patcher().midiInputPortCount(); }
    Index midiOutputPortCount() const { return core->patcher().midiOutputPortCount(); }
    Index inputChannelCount() const { return core->patcher().inputChannelCount(); }
    Index outputChannelCount() const { return core->patcher().outputChannelCount(); }

    Engine& engine() noexcept { return *core; }

private:
    std::unique_ptr<Engine> core;
    std::unique_ptr<ParameterInterfaceHandle> parameters; // type 1; destroyed before the engine
};

} // namespace Patchkit
