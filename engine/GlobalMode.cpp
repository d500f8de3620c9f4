// Where each setter's value goes: the stages that use it, and the Global Mode
// fan-out with its six linked setters. In Original the fan-out limits Sync
// Mode and FX Route to 0..1 and Drive to 1..3, holds Channel Mode at 0 and
// Dry and Noise at full, and it rewrites the limited parameters through their
// own setters, so the host sees ordinary parameter changes.
#include "patchmatic.h"

namespace Patchkit {

namespace {
constexpr ObjectId idNoise = tagHash("number_obj-63");
constexpr ObjectId idTremoloHardware = tagHash("number_obj-16");
constexpr ObjectId idDriveRouting = tagHash("number_obj-22");
constexpr ObjectId idSpeed = tagHash("number_obj-71");
constexpr ObjectId idFootswitch = tagHash("number_obj-98");

double clampTo(double v, double lo, double hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }
} // namespace

// --- Global Mode -----------------------------------------------------------------------

void patchmatic::passOnGlobalMode(double m)
{
    const bool original = m == 0.0;
    auto& g = globalMode;

    runSetter(Param::SyncMode, original ? g.syncLimited : g.syncRaw);
    g.syncFeed = m + 1.0;
    sendToLfoSync(g.syncFeed == 2.0 ? g.syncRaw : g.syncLimited);

    runSetter(Param::Drive, original ? g.driveLimited : g.driveRaw);

    // The drive stages' saturator follows the mode alone: tanh_4x in Original, none in Extended.
    g.driveRouting = original ? 2.0 : 0.0;
    for (auto* r : routing)
        r->setDriveMode(g.driveRouting, eventTime);
    muteInputs.driveMode = g.driveRouting;
    updateStageMutes();
    // A drive that is leaving the path keeps its saturator through the routing's
    // crossfade: "none" is selected when the mute clock mutes the drive.
    const bool driveLeaving = g.driveRouting == 0.0 && (analog[0]->isMuted == 0 || analog[1]->isMuted == 0);
    deferredDriveVariant = driveLeaving ? 0.0 : -1.0;
    if (!driveLeaving)
        for (auto* a : analog)
            a->setDriveVariant(eventTime, g.driveRouting);
    report(idDriveRouting, driveRoutingBox.set(g.driveRouting));

    runSetter(Param::FxRoute, original ? g.fxRouteLimited : g.fxRouteRaw);
    g.fxRouteFeed = m + 1.0;
    sendToRoutingRoute(g.fxRouteFeed == 2.0 ? g.fxRouteRaw : g.fxRouteLimited);

    // The hardware's noise floor, in Original only.
    g.tremoloHardware = original ? 1.0 : 0.0;
    report(idTremoloHardware, tremoloHardwareBox.set(g.tremoloHardware));
    for (auto* t : tremolo)
        t->setNoiseGate(g.tremoloHardware, eventTime);
    for (auto* r : reverb)
        r->setHardwareMode(eventTime, g.tremoloHardware);

    g.noiseFeed = m + 1.0;
    setNoiseObject(g.noiseFeed == 2.0 ? g.lastNoise : 1.0);

    g.dryFeed = m + 1.0;
    setDryObject(g.dryFeed == 2.0 ? g.lastDry : 1.0);

    runSetter(Param::ChannelMode, original ? 0.0 : g.channelRaw);
    g.channelFeed = m + 1.0;
    setChannelModeObject(g.channelFeed == 2.0 ? g.channelRaw : 0.0);

    g.mode = m;
}

// --- linked setters ---------------------------------------------------------------------------

void patchmatic::passOnSyncMode(double v)
{
    auto& g = globalMode;
    g.syncRaw = v;
    if (g.syncFeed == 2.0)
        sendToLfoSync(v);
    g.syncLimited = clampTo(v, 0.0, 1.0);
    if (g.syncFeed == 1.0)
        sendToLfoSync(g.syncLimited);
}

void patchmatic::passOnFxRoute(double v)
{
    auto& g = globalMode;
    g.fxRouteRaw = v;
    if (g.fxRouteFeed == 2.0)
        sendToRoutingRoute(v);
    g.fxRouteLimited = clampTo(v, 0.0, 1.0);
    if (g.fxRouteFeed == 1.0)
        sendToRoutingRoute(g.fxRouteLimited);
}

// Stored, reported and saved; the saturator follows Global Mode alone.
void patchmatic::passOnDrive(double v)
{
    globalMode.driveRaw = v;
    globalMode.driveLimited = clampTo(v, 1.0, 3.0);
}

void patchmatic::passOnChannelMode(double v)
{
    globalMode.channelRaw = v;
    if (globalMode.channelFeed == 2.0)
        setChannelModeObject(v);
}

void patchmatic::passOnDry(double n)
{
    globalMode.lastDry = n;
    if (globalMode.dryFeed == 2.0)
        setDryObject(n);
}

void patchmatic::passOnNoise(double n)
{
    globalMode.lastNoise = n;
    if (globalMode.noiseFeed == 2.0)
        setNoiseObject(n);
}

void patchmatic::sendToLfoSync(double value) { lfo->setSyncMode(value, eventTime); }

void patchmatic::sendToRoutingRoute(double value)
{
    for (auto* r : routing)
        r->setRoute(value, eventTime);
}

// The noise control has no signal path of its own: its box only shows the value.
void patchmatic::setNoiseObject(double value) { report(idNoise, noiseBox.set(value)); }

// --- the other setters ---------------------------------------------------------------------

void patchmatic::passOnIntensity(double n)
{
    for (auto* t : tremolo)
        t->setIntensity(n, eventTime);
}

void patchmatic::passOnSpeed(double n)
{
    lfo->setSpeed(n, eventTime);
    report(idSpeed, speedBox.set(n));
}

void patchmatic::passOnVolume(double n)
{
    for (auto* t : tremolo)
        t->setVolume(n, eventTime);
}

void patchmatic::passOnDwell(double n)
{
    for (auto* r : reverb)
        r->setDwell(eventTime, n);
}

void patchmatic::passOnReverbLevel(double n)
{
    for (auto* r : reverb)
        r->setReverbLevel(eventTime, n);
}

void patchmatic::passOnTremoloMode(double n)
{
    for (auto* t : tremolo)
        t->setTremoloMode(n, eventTime);
}

void patchmatic::passOnReverbMode(double n)
{
    for (auto* r : reverb)
        r->setReverbMode(eventTime, n);
}

void patchmatic::passOnTremoloBypass(double n)
{
    for (auto* r : routing)
        r->setTremoloOn(n, eventTime);
    report(idFootswitch, footswitchBox.set(n));
    muteInputs.tremoloOn = n;
    updateStageMutes();
}

void patchmatic::passOnReverbBypass(double n)
{
    for (auto* r : routing)
        r->setReverbOn(n, eventTime);
    muteInputs.reverbOn = n;
    updateStageMutes();
}

void patchmatic::passOnTails(double v)
{
    // Stopped before the mute rules run, so that setting Tails again (a state
    // or preset applying every value) restarts a pending tail timer instead of
    // cancelling it and leaving the reverbs running for good.
    if (engineRef != nullptr)
        engineRef->flushClockEvents(this, tailClock, false);
    tailTimerPending = false;
    for (auto* r : routing)
        r->setTails(v, eventTime);
    muteInputs.tails = v;
    updateStageMutes();
}

void patchmatic::passOnPhase(double n) { lfo->setPhase(n, eventTime); }
void patchmatic::passOnTap(double n) { lfo->setTap(n, eventTime); }
void patchmatic::passOnTapTempo(double v) { lfo->setTapTempo(v, eventTime); }

void patchmatic::setTapTempoFromTap(double bpm, MillisecondTime time) { setParameter(Param::TapTempo, bpm, time); }

} // namespace Patchkit
