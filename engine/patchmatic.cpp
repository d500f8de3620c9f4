#include "patchmatic.h"

#include "PatcherState.h"

#include <cmath>

namespace Patchkit {

patchmatic::patchmatic()
{
    for (Index i = 0; i < Param::Count; ++i)
        values[i] = kParameterTable[i].initialValue;
}

// --- parameter layout ----------------------------------------------------------------

std::string patchmatic::parameterName(Index index) const
{
    return index < Param::Count ? std::string(kParameterTable[index].id) : PatcherBase::parameterName(index);
}

std::string patchmatic::parameterId(Index index) const
{
    return index < Param::Count ? std::string(kParameterTable[index].id) : PatcherBase::parameterId(index);
}

void patchmatic::parameterInfo(Index index, ParameterInfo* info) const
{
    if (info == nullptr)
        return;
    if (index < Param::Count)
        fillParameterInfo(index, *info);
    else
        PatcherBase::parameterInfo(index, info);
}

ParameterValue patchmatic::parameterValue(Index index) const
{
    return index < Param::Count ? values[index] : PatcherBase::parameterValue(index);
}

void patchmatic::setParameter(Index index, ParameterValue value, MillisecondTime time)
{
    if (index >= Param::Count) {
        PatcherBase::setParameter(index, value, time);
        return;
    }
    setEventTime(time);
    runSetter(index, value);
}

ParameterValue patchmatic::toNormalized(Index index, ParameterValue value) const
{
    return index < Param::Count ? parameterToNormalized(index, value) : PatcherBase::toNormalized(index, value);
}

ParameterValue patchmatic::fromNormalized(Index index, ParameterValue normalized) const
{
    return index < Param::Count ? parameterFromNormalized(index, normalized) : PatcherBase::fromNormalized(index, normalized);
}

ParameterValue patchmatic::constrainValue(Index index, ParameterValue value) const
{
    return index < Param::Count ? constrainParameter(index, value) : PatcherBase::constrainValue(index, value);
}

// --- setters ---------------------------------------------------------------------------

void patchmatic::runSetter(Index index, ParameterValue value)
{
    const double v = constrainParameter(index, value);
    values[index] = v;
    if (engineRef != nullptr)
        engineRef->notifyParameterChanged(index, parameterValue(index), false);
    const double n = parameterToNormalized(index, v);
    if (kParameterTable[index].announceBeforePassOn) {
        announceIfChanged(index, v);
        passOn(index, v, n);
    } else {
        passOn(index, v, n);
        announceIfChanged(index, v);
    }
}

void patchmatic::announceIfChanged(Index index, ParameterValue value)
{
    if (value == lastAnnounced[index])
        return;
    if (engineRef != nullptr)
        engineRef->notifyStateTouched();
    lastAnnounced[index] = value;
}

void patchmatic::passOn(Index index, ParameterValue v, ParameterValue n)
{
    switch (index) {
    case Param::GlobalMode: passOnGlobalMode(v); break;
    case Param::Intensity: passOnIntensity(n); break;
    case Param::Speed: passOnSpeed(n); break;
    case Param::Volume: passOnVolume(n); break;
    case Param::Dwell: passOnDwell(n); break;
    case Param::Reverb: passOnReverbLevel(n); break;
    case Param::TremoloMode: passOnTremoloMode(n); break;
    case Param::ReverbMode: passOnReverbMode(n); break;
    case Param::TremoloBypass: passOnTremoloBypass(n); break;
    case Param::ReverbBypass: passOnReverbBypass(n); break;
    case Param::SyncMode: passOnSyncMode(v); break;
    case Param::FxRoute: passOnFxRoute(v); break;
    case Param::Tails: passOnTails(v); break;
    case Param::Dry: passOnDry(n); break;
    case Param::Drive: passOnDrive(v); break;
    case Param::Gain: break; // read where the drive gain is computed
    case Param::Noise: passOnNoise(n); break;
    case Param::ChannelMode: passOnChannelMode(v); break;
    case Param::Phase: passOnPhase(n); break;
    case Param::Tap: passOnTap(n); break;
    case Param::TapTempo: passOnTapTempo(v); break;
    default: break;
    }
}

// The stages connect here.
void patchmatic::passOnGlobalMode(double value) {}
void patchmatic::passOnIntensity(double normalised) {}
void patchmatic::passOnSpeed(double normalised) {}
void patchmatic::passOnVolume(double normalised) {}
void patchmatic::passOnDwell(double normalised) {}
void patchmatic::passOnReverbLevel(double normalised) {}
void patchmatic::passOnTremoloMode(double normalised) {}
void patchmatic::passOnReverbMode(double normalised) {}
void patchmatic::passOnTremoloBypass(double normalised) {}
void patchmatic::passOnReverbBypass(double normalised) {}
void patchmatic::passOnSyncMode(double value) {}
void patchmatic::passOnFxRoute(double value) {}
void patchmatic::passOnTails(double value) {}
void patchmatic::passOnDry(double normalised) {}
void patchmatic::passOnDrive(double value) {}
void patchmatic::passOnNoise(double normalised) {}
void patchmatic::passOnChannelMode(double value) {}
void patchmatic::passOnPhase(double normalised) {}
void patchmatic::passOnTap(double normalised) {}
void patchmatic::passOnTapTempo(double value) {}

// --- lifecycle ---------------------------------------------------------------------------

void patchmatic::initialize()
{
    // The default preset's values and the children come here with the stages.
    scheduleStartupParameters();
}

void patchmatic::scheduleStartupParameters()
{
    // Every value once more through the engine, so it passes the constraints and,
    // with Global Mode last, the limits of the Original mode.
    if (engineRef == nullptr)
        return;
    for (Index index : parameterStartupOrder())
        engineRef->scheduleParameterChange(index, values[index], 0.0);
}

MessageInfo patchmatic::messageInfo(Index index) const
{
    if (index == 0)
        return {"testMsj", 0, ""};
    return {};
}

void patchmatic::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames)
{
    beginBlock(frames);
    // The signal chain arrives with the stages; until then the outputs are silent.
    PatcherInterfaceImpl::process(inputs, numInputs, outputs, numOutputs, frames);
}

// --- state ----------------------------------------------------------------------------------

void patchmatic::getState(PatcherState& state)
{
    state.add("__presetid", "patchkit");
    for (Index i = 0; i < Param::Count; ++i)
        state.getSubState(kParameterTable[i].id).add("value", values[i]);
    PatcherBase::getState(state);
}

void patchmatic::setState(MillisecondTime time, const PatcherState& state)
{
    setEventTime(time);
    for (Index index : kStateApplyOrder) {
        const PatcherState* entry = state.findSubState(kParameterTable[index].id);
        if (entry == nullptr || entry->isEmpty())
            continue;
        const double* value = entry->findNumber("value");
        if (value == nullptr)
            continue;
        runSetter(index, *value);
    }
}

} // namespace Patchkit
