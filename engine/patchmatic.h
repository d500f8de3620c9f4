// The top-level patcher: owns the 21 parameters (ParameterTable.h), runs the
// setters with their common steps and passes each value on to the stages
// that use it, runs the nine stages block by block and writes and reads its
// state.
//
// Setter steps: constrain -> store -> engine notifyParameterChanged -> pass on
// -> notifyStateTouched when the value differs from the last one announced
// (Global Mode, Sync Mode, FX Route, Drive, Channel Mode and Tails announce
// before their pass-on). Engine thread only, like every patcher operation:
// initialize on the installing thread, everything else on the audio thread.
//
// Children, in member order (creation, prepare, start-up, events, state,
// deletion): "Tremolo", "LFO", "Tremolo[1]", "p_obj-11", "p_obj-132",
// "Reverb", "Reverb[1]", "analog[2]", "analog[1]".
//
// Each effect stage reads what its channel's routing stage wrote for it
// returnDelayFrames samples earlier, so every path through an effect costs
// that constant delay whatever the host's blocks; the dry path costs none.
#pragma once

#include "ControlObjects.h"
#include "Lfo.h"
#include "OutputRouting.h"
#include "ParameterTable.h"

#include "host/patchkit/DataRef.h"
#include "host/patchkit/PatcherBase.h"
#include "stages/blocks/DisplayNumber.h"
#include "stages/blocks/PieceLength.h"
#include "stages/drive/AnalogDrive.h"
#include "stages/reverb/Reverb.h"
#include "stages/tremolo/TremoloContainer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Patchkit {

class patchmatic : public PatcherBase, public Tarvel::TapTempoSink {
public:
    // A reverb left ringing with tails on is muted this long after its
    // footswitch disengaged it (its input is silent from then on). At full
    // Dwell the tail falls about 9 dB a second: the tail of full-scale input
    // is below -140 dBFS after 18 s, so nothing audible is cut.
    static constexpr MillisecondTime tailMuteDelayMs = 20000.0;
    static constexpr Index sineTableLength = 16384;
    static constexpr Index mtofTableLength = 65536;
    // Input samples beyond this magnitude (and NaN or infinite ones) are taken
    // as 0: far above any real signal, low enough to keep every stage finite.
    static constexpr double inputLimit = 1.0e6;
    static constexpr ClockId tailClock = 1;
    // Mutes a stage that a footswitch left out once the routing's crossfade is over.
    static constexpr ClockId muteClock = 2;
    // The delay from a routing stage's outputs back into the stages (0.67 ms
    // at 48 kHz). The patcher runs in pieces of at most this many frames,
    // so a stage's input is always known before the piece that needs it.
    static constexpr Index returnDelayFrames = Tarvel::longestPieceFrames;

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
    // Default preset, children, set-up, buffers, start-up (parameters last, in "order").
    void initialize() override;
    // Prepares for pieces of at most returnDelayFrames; the engine cuts longer blocks.
    void prepare(SampleRate rate, Index maxBlock, bool force) override;
    Index inputChannelCount() const override { return 2; }
    Index outputChannelCount() const override { return 2; }
    Index messageCount() const override { return 1; }
    MessageInfo messageInfo(Index index) const override;
    void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames) override;
    // With every stage muted, the routing steady on the dry path and the test tone silent, the
    // outputs are the inputs as the channel mode routes them (checked as process checks them):
    // copied straight, the LFO, routing and return lines moved on as process would.
    bool mayPassThrough() const noexcept override;
    Index passThrough(const float* const* inputs, Index numInputs, float* const* outputs, Index numOutputs,
                      Index frames) noexcept override;

    // 0 "PatchkitDefaultSinus" (one cosine period), 1 "PatchkitDefaultMtofLookupTable256".
    // Main thread: the lookup table, which no object reads, is sized and filled when first asked for.
    Index dataRefCount() const override { return 2; }
    DataRef* dataRef(Index index) override;
    void receiveDataRefUpdate(Index index, MillisecondTime time) override;

    // "__presetid" = "patchkit", one sub-state per parameter id holding "value", children under "__sps".
    void getState(PatcherState& state) override;
    // The top level answers every hash: the empty text for one that no object of the patch uses.
    const char* tagName(MessageTag tag) const override;
    // The state is the parameter values alone, so a save can be written from a copy of them.
    bool stateOfParameterValues(const ParameterValue* parameterValues, Index count, PatcherState& state) const override;
    // Applies the parameters the state holds (Global Mode last); anything missing or malformed is skipped.
    void setState(MillisecondTime time, const PatcherState& state) override;

    // The LFO's tap measurement: runs the Tap Tempo setter at the tap's time.
    void setTapTempoFromTap(double bpm, MillisecondTime time) override;

    // The reverbs' tail at their Dwell while either can sound (at most until a
    // tail left ringing is muted), else 0.
    double tailSeconds() const override;

    // Read-outs for tests and tools.
    const Tarvel::StageMuteFlags& stageMuteFlags() const noexcept { return muteFlags; }
    bool rightRoutingMuted() const noexcept { return routing[1] != nullptr && routing[1]->isMuted != 0; }
    bool tailTimerRunning() const noexcept { return tailTimerPending; }
    double dryObjectValue() const noexcept { return dryObject; }
    double channelModeObjectValue() const noexcept { return channelObject; }
    const Tarvel::GlobalModeMemory& globalModeMemory() const noexcept { return globalMode; }
    Tarvel::Lfo& lfoStage() noexcept { return *lfo; }
    Tarvel::OutputRouting& routingStage(int channel) noexcept { return *routing[channel != 0 ? 1 : 0]; }
    Tarvel::Reverb& reverbStage(int channel) noexcept { return *reverb[channel != 0 ? 1 : 0]; }
    Tarvel::TremoloContainer& tremoloStage(int channel) noexcept { return *tremolo[channel != 0 ? 1 : 0]; }
    Tarvel::AnalogDrive& driveStage(int channel) noexcept { return *analog[channel != 0 ? 1 : 0]; }
    // Test hook: false runs the twin stages of the two channels one after the other, never side by side.
    void setTwinStagesPaired(bool paired) noexcept { pairTwinStages = paired; }

protected:
    Index ownParameterCount() const override { return Param::Count; }
    const char* ownTagName(MessageTag tag) const override;
    void onPrepare(bool changed) override;
    // What the routing stages carry to the stages' next block.
    void onClearAudio() noexcept override;
    void onNumber(MessageTag tag, ObjectId object, ParameterValue value) override;
    void onBang(MessageTag tag, ObjectId object) override;
    void onClock(ClockId id, bool hasValue, ParameterValue value) override;
    void onTempo(double bpm) override;
    void onTransport(int state) override;
    void onBeatTime(double beats) override;
    void onTimeSignature(int numerator, int denominator) override;

private:
    // --- setters ------------------------------------------------------------
    void runSetter(Index index, ParameterValue value);
    void passOn(Index index, ParameterValue value, ParameterValue normalized);
    void announceIfChanged(Index index, ParameterValue value);

    void passOnGlobalMode(double value);
    void passOnIntensity(double normalised);
    void passOnSpeed(double normalised);
    void passOnVolume(double normalised);
    void passOnDwell(double normalised);
    void passOnReverbLevel(double normalised);
    void passOnTremoloMode(double normalised);
    void passOnReverbMode(double normalised);
    void passOnTremoloBypass(double normalised);
    void passOnReverbBypass(double normalised);
    void passOnSyncMode(double value);
    void passOnFxRoute(double value);
    void passOnTails(double value);
    void passOnDry(double normalised);
    void passOnDrive(double value);
    void passOnNoise(double normalised);
    void passOnChannelMode(double value);
    void passOnPhase(double normalised);
    void passOnTap(double normalised);
    void passOnTapTempo(double value);

    // --- lifecycle ----------------------------------------------------------
    void loadDefaultPresetValues();
    void createSubpatchers();
    void setupObjects();
    void allocateBuffers();
    void startupObjects();
    void scheduleStartupParameters();
    void fillSineTable();
    static const std::vector<double>& cosineQuarter(); // entries 0 .. n/4 of the period
    void fillMtofTable(); // sizes and fills it once

    // --- control objects ------------------------------------------------------
    void sendToLfoSync(double value);
    void sendToRoutingRoute(double value);
    void setChannelModeObject(double value);
    void setDryObject(double value);
    void setNoiseObject(double value);
    void updateStageMutes();
    void setTailTimer(int signal);
    void muteReverbTails();
    void applyDecidedMutes(bool unmuteOnly);
    void report(ObjectId object, double value);

    // --- process ----------------------------------------------------------------
    const double* resolveInput(ConstSampleArray inputs, Index numInputs, Index channel, SignalBuffer& safeCopy, Index n) noexcept;
    void processPiece(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index n) noexcept;
    bool renderTestTone(double* out, Index n) noexcept; // false: silent, out untouched
    // One channel's routing: the piece's main output into mainOut[channel], the stages' next
    // input into the return lines (silence from a muted routing).
    void routeChannel(int channel, const double* input, const double* driveResult, const double* tremoloResult,
                      const double* reverbResult, Index n) noexcept;
    // Every stage muted, no test tone, the LFO able to skip: the part of passesDryThrough
    // that does not look at the routings.
    bool stagesQuiet() const noexcept;
    // mayPassThrough, with how each channel's main output treats -0.
    bool passesDryThrough(bool& leftPlusZero, bool& rightPlusZero) const noexcept;

    // Engine thread only: plain doubles.
    std::array<double, Param::Count> values{};
    std::array<double, Param::Count> lastAnnounced{};

    // Children, owned through the child list.
    Tarvel::TremoloContainer* tremolo[2] = {nullptr, nullptr};
    Tarvel::Lfo* lfo = nullptr;
    Tarvel::OutputRouting* routing[2] = {nullptr, nullptr};
    Tarvel::Reverb* reverb[2] = {nullptr, nullptr};
    Tarvel::AnalogDrive* analog[2] = {nullptr, nullptr};

    DataRef sineTable{"PatchkitDefaultSinus", "buffer"};
    DataRef mtofTable{"PatchkitDefaultMtofLookupTable256", "buffer"};

    // Control objects (audio thread only).
    Tarvel::GlobalModeMemory globalMode;
    Tarvel::StageMuteInputs muteInputs;
    Tarvel::StageMuteFlags muteFlags;
    double dryObject = 0;
    double channelObject = 0;
    double rightInputSelector = 0;
    double output2Selector = 0;
    bool tailTimerPending = false;
    double deferredDriveVariant = -1; // >= 0: selected when the mute clock fires
    Tarvel::DisplayNumber noiseBox{6}, tremoloHardwareBox{6}, channelBox{0}, driveRoutingBox{0}, speedBox{6},
        footswitchBox{0}, reportBox{0};
    Tarvel::DisplayNumber monoToggle{0, Tarvel::DisplayNumber::Kind::Toggle};

    // Test oscillator: a table sine at -1000 Hz times a gain (0 until a "testMsj" message sets it).
    uint32_t testPhase = 0;
    uint32_t testIncrement = 0;
    double testGain = 0;
    bool oscillatorsReady = false;

    // Transport as last received.
    double tempo = 120, beatTime = 0;
    int transportState = 0, timeSigNumerator = 4, timeSigDenominator = 4;

    SignalBuffer zeroBuffer, dummyBuffer, safeIn1, safeIn2;
    // Per channel (0 left, 1 right): the LFO's modulator for the tremolo, then the routing's main output.
    SignalBuffer mainOut[2];
    SignalBuffer testTone;
    // Per channel: what each stage gave in this piece.
    SignalBuffer driveOut[2], tremoloOut[2], reverbOut[2];
    // A short piece's routing outputs for the stages, before they join the return lines.
    SignalBuffer returnScratch[3];
    // What the routing stages wrote for the stages, the last returnDelayFrames
    // samples, oldest first: the stages read the start, the routing appends.
    // Per channel, as driveReturn[channel].
    SignalBuffer driveReturn[2], tremoloReturn[2], reverbReturn[2];
    std::array<SignalBuffer*, 6> returnLines() noexcept
    {
        return {&driveReturn[0], &tremoloReturn[0], &reverbReturn[0], &driveReturn[1], &tremoloReturn[1],
                &reverbReturn[1]};
    }
    // The twin stages of both channels run side by side where they can (tests turn it off).
    bool pairTwinStages = true;
    SampleIndex sampleCounter = 0;
    // Per channel: how many of its return lines' latest samples are known silent, written so
    // by a muted routing or one that passes the dry input alone (returnDelayFrames: all of
    // them, so they need not be written again while the routing sends silence).
    Index silentReturnSamples[2] = {0, 0};
};

} // namespace Patchkit
