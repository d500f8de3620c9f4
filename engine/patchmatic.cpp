/*
 * Answers the host's parameter calls and saves and restores the patch. An index below Param::Count
 * is served from kParameterTable and the values array, and a higher one goes unchanged to
 * PatcherBase. Live changes and restored state meet in runSetter, so both are constrained, stored,
 * reported and passed on alike. Saving reads only the stored values and then lets the children add
 * their own state.
 */
#include "patchmatic.h"

#include "PatcherState.h"

#include <cmath>

namespace Patchkit {

patchmatic::patchmatic()
{
    // Written directly, not through runSetter: the child pointers are still null here, so there is
    // nothing to pass a value on to.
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
    // Must come before the setter, because pass-on work reads eventTime: the dry gain change and
    // the mute and tail clocks are all timed from it.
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
    // Stored before the engine is told, since the notification reads the value back through
    // parameterValue.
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
    // Only the state notice is held back for a repeat. Setting 0.5 twice in a row notifies the
    // parameter change and passes the value on both times, but touches the state once.
    if (value == lastAnnounced[index])
        return;
    if (engineRef != nullptr)
        engineRef->notifyStateTouched();
    // Recorded even with no engine attached, so a change made then is not announced later.
    lastAnnounced[index] = value;
}

void patchmatic::passOn(Index index, ParameterValue v, ParameterValue n)
{
    // Each case picks the constrained value v or its normalized form n to suit its receiver; the
    // two are not interchangeable where a parameter's range is not 0 to 1.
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
    case Param::Gain: break; // stored and saved; no stage reads it
    case Param::Noise: passOnNoise(n); break;
    case Param::ChannelMode: passOnChannelMode(v); break;
    case Param::Phase: passOnPhase(n); break;
    case Param::Tap: passOnTap(n); break;
    case Param::TapTempo: passOnTapTempo(v); break;
    default: break;
    }
}

// --- state ----------------------------------------------------------------------------------

void patchmatic::getState(PatcherState& state)
{
    stateOfParameterValues(values.data(), Param::Count, state);
}

bool patchmatic::stateOfParameterValues(const ParameterValue* parameterValues, Index count, PatcherState& state) const
{
    // Refused before anything is added, so a short array leaves the state untouched. Entries
    // beyond Param::Count are ignored.
    if (parameterValues == nullptr || count < Param::Count)
        return false;
    state.add("__presetid", "patchkit");
    for (Index i = 0; i < Param::Count; ++i)
        state.getSubState(kParameterTable[i].id).add("value", parameterValues[i]);
    writeChildStates(state);
    return true;
}

void patchmatic::setState(MillisecondTime time, const PatcherState& state)
{
    setEventTime(time);
    for (Index index : kStateApplyOrder) {
        const PatcherState* entry = state.findSubState(kParameterTable[index].id);
        // A skipped parameter keeps its current value; it does not fall back to its initial one.
        if (entry == nullptr || entry->isEmpty())
            continue;
        const double* value = entry->findNumber("value");
        if (value == nullptr)
            continue;
        // The full setter runs, so a saved number outside the parameter's range is constrained
        // before it is stored.
        runSetter(index, *value);
    }
}

} // namespace Patchkit
