// The top-level patcher: owns the 21 parameters (ParameterTable.h), runs the
// setters with their common steps and passes each value on to the stages
// that use it, and writes and reads its state.
//
// Setter steps: constrain -> store -> engine notifyParameterChanged -> pass on
// -> notifyStateTouched when the value differs from the last one announced
// (Global Mode, Sync Mode, FX Route, Drive, Channel Mode and Tails announce
// before their pass-on). Engine thread only, like every patcher operation.
#pragma once

#include "ParameterTable.h"
#include "PatcherBase.h"

#include <array>

namespace Patchkit {

class patchmatic : public PatcherBase {
public:
    patchmatic();
    ~patchmatic() override = default;

    // --- parameters -------------------------------------------------------
    std::string parameterName(Index index) const override;
    std::string parameterId(Index index) const override;
    void parameterInfo(Index index, ParameterInfo* info) const override;
    ParameterValue parameterValue(Index index) const override;
    void setParameter(Index index, ParameterValue value, MillisecondTime time) override;
    ParameterValue toNormalized(Index index, ParameterValue value) const override;
    ParameterValue fromNormalized(Index index, ParameterValue normalized) const override;
    ParameterValue constrainValue(Index index, ParameterValue value) const override;

    // --- patcher ------------------------------------------------------------
    void initialize() override;
    Index inputChannelCount() const override { return 2; }
    Index outputChannelCount() const override { return 2; }
    Index messageCount() const override { return 1; }
    MessageInfo messageInfo(Index index) const override;
    void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames) override;

    // "__presetid" = "patchkit", one sub-state per parameter id holding "value", children under "__sps".
    void getState(PatcherState& state) override;
    // Applies the parameters the state holds (Global Mode last); anything missing or malformed is skipped.
    void setState(MillisecondTime time, const PatcherState& state) override;

protected:
    Index ownParameterCount() const override { return Param::Count; }

private:
    void runSetter(Index index, ParameterValue value);
    void passOn(Index index, ParameterValue value, ParameterValue normalized);
    void announceIfChanged(Index index, ParameterValue value);
    void scheduleStartupParameters();

    // Hooks to the stages; each states what it will feed.
    void passOnGlobalMode(double value);          // Global Mode fan-out: linked setters, drive variant, routing, tremolo hardware flag
    void passOnIntensity(double normalised);      // both tremolo containers: intensity input
    void passOnSpeed(double normalised);          // LFO rate inputs and rate recompute; the speed display
    void passOnVolume(double normalised);         // both tremolo containers: volume scaling input
    void passOnDwell(double normalised);          // both reverb containers: event time and reverb core decay
    void passOnReverbLevel(double normalised);    // both reverb containers: reverb level
    void passOnTremoloMode(double normalised);    // both tremolo containers: harmonic / amplitude variant
    void passOnReverbMode(double normalised);     // both reverb containers' tone stage ("Reverb_mode")
    void passOnTremoloBypass(double normalised);  // both routing stages' tremolo switch and the tremolo footswitch object
    void passOnReverbBypass(double normalised);   // both routing stages' reverb switch and the tail logic
    void passOnSyncMode(double value);            // raw / limited memories and the LFO's sync input
    void passOnFxRoute(double value);             // raw / limited memories and the routing object
    void passOnTails(double value);               // both routing stages' tails switch, tail logic, flush of the tail clock
    void passOnDry(double normalised);            // last normalised Dry and the dry object (Extended only)
    void passOnDrive(double value);               // raw / limited memories (the Drive value reaches no signal path)
    void passOnNoise(double normalised);          // last normalised Noise and the noise object (Extended only)
    void passOnChannelMode(double value);         // raw memory and the channel-mode object (Extended only)
    void passOnPhase(double normalised);          // LFO phase value and phase input
    void passOnTap(double normalised);            // LFO tap handling
    void passOnTapTempo(double value);            // LFO tapped tempo

    // Engine thread only: plain doubles.
    std::array<double, Param::Count> values{};
    std::array<double, Param::Count> lastAnnounced{};
};

} // namespace Patchkit
