// "LFO": the one low-frequency oscillator of the effect. It has no signal
// inputs and two outputs: output 1 modulates the left tremolo, output 2 the
// right one (shifted by Phase). Output 1 is sin(2 pi phase): it starts at 0
// and rises at the start of a cycle.
//
// The rate follows the phase selector (Sync Mode + 1):
//   1 free:  from Speed, sampled every 100 ms (takes effect from the block
//            after the sampling point): 0.91 Hz .. 6.12 Hz on a note scale;
//   2 tap:   Tap Tempo / 60 Hz times the Speed zone's multiplier 0.5, 1, 2, 3, 4;
//   3 host:  one cycle per 2, 1, 0.5, 0.3333 or 0.25 beats (the Speed zone) at
//            the host tempo. While the host transport runs the phase is locked
//            to the host's beat position, so cycles start on that note grid;
//            small differences between the host's reported position and the
//            running count are glided out instead of jumping, larger ones
//            (relocation, loops) jump. A host tempo of 0 keeps the previous
//            rate (and the position is then not locked).
//
// What the top-level patcher passes on (each call takes the event time and
// sets it first; audio thread):
//   setSpeed(n)       normalised Speed
//   setSyncMode(v)    Sync Mode as limited by Global Mode (0, 1, 2)
//   setTap(n)         normalised Tap: 0 starts the tap timer, 1 measures and
//                     sets Tap Tempo through the TapTempoSink at the same time
//   setTapTempo(bpm)  Tap Tempo after the parameter's rounding
//   setPhase(n)       normalised Phase: right output offset, 10 ms glide
// Tempo, transport and beat position arrive as the usual transport events.
// Call setupObjects() and then startupObjects() once after initialize.
#pragma once

#include "LfoPhase.h"

#include "stages/blocks/DisplayNumber.h"
#include "stages/blocks/HeldValueSignal.h"
#include "stages/blocks/RampGenerator.h"

#include "host/patchkit/PatcherBase.h"

namespace Tarvel {

// Receives the tempo measured by the tap. The top-level patcher implements it
// with its Tap Tempo setter (which clamps to 20..500 BPM and notifies the host).
class TapTempoSink {
public:
    virtual ~TapTempoSink() = default;
    virtual void setTapTempoFromTap(double bpm, Patchkit::MillisecondTime time) = 0;
};

class Lfo : public Patchkit::PatcherBase {
public:
    static constexpr double speedSampleIntervalMs = 100.0;
    static constexpr double phaseRampMs = 10.0;
    static constexpr double defaultHostTempo = 120.0; // until the host tells its tempo

    Lfo();

    void setTapTempoSink(TapTempoSink* sink) noexcept { tapTempoSink = sink; }

    // Number boxes take their display formats and announce themselves ("setup").
    void setupObjects();
    // Schedules the start-up clocks (waveform gains, start-up button, first Speed sample).
    void startupObjects();

    void setSpeed(double normalised, Patchkit::MillisecondTime time) noexcept;
    void setSyncMode(double syncMode, Patchkit::MillisecondTime time) noexcept;
    void setTap(double normalised, Patchkit::MillisecondTime time);
    void setTapTempo(double bpm, Patchkit::MillisecondTime time) noexcept;
    void setPhase(double normalised, Patchkit::MillisecondTime time);

    Patchkit::Index inputChannelCount() const override { return 0; }
    Patchkit::Index outputChannelCount() const override { return 2; }
    void process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                 Patchkit::Index numOutputs, Patchkit::Index frames) override;

    // True when the next frames ask nothing of the LFO but to move its phases on (no
    // waveform read, a steady tempo, no Phase glide; the transport may run): skip may then
    // stand in for process, up to framesBeforeSpeedSample of them.
    bool canSkip() const noexcept { return phaseRamp.isSteady() && heldTempo.isConstant(); }
    Patchkit::Index framesBeforeSpeedSample(Patchkit::Index frames) const noexcept;
    // What process with no outputs does over `frames`; the phases move on when next read.
    void skip(Patchkit::Index frames) noexcept;

    // Current values, for reports and tests.
    double freeRate() const noexcept { return freeRateHz; }
    double tapRate() const noexcept { return tapBaseHz * tapMultiplier; }
    double syncedRate() const noexcept { return syncedRateHz; }
    double phaseSelector() const noexcept { return selector; }
    bool transportRunning() const noexcept { return transportSelector >= 2.0; }
    // The running beat position with what is left of a glide: what a reported one is compared with.
    double shownBeat() const noexcept;
    // Steps of the running beat position not yet made (nobody read it since).
    Patchkit::Index beatStepsWaiting() const noexcept { return unsteppedBeats; }

    // The free rate for a normalised Speed: 440 * 2^((note - 69) / 12).
    static double freeRateForSpeed(double normalised) noexcept;
    // Speed zone 0..4 (borders at 0.2004, 0.4008, 0.6012, 0.8016).
    static int speedZone(double normalised) noexcept;

protected:
    void onPrepare(bool changed) override;
    const char* ownTagName(Patchkit::MessageTag tag) const override;
    void onTempo(double bpm) override;
    void onTransport(int state) override;
    void onBeatTime(double beats) override;
    void onNumber(Patchkit::MessageTag tag, Patchkit::ObjectId object, Patchkit::ParameterValue value) override;
    void onBang(Patchkit::MessageTag tag, Patchkit::ObjectId object) override;
    void onClock(Patchkit::ClockId id, bool hasValue, Patchkit::ParameterValue value) override;

private:
    struct Box;
    void report(Patchkit::ObjectId box, double value);
    void applySpeedSample(double normalised);
    void updateTapRate();
    void updateSyncedRate();
    void setTransportRunning(double running);
    void tapToggle(double value);
    void bangButton();
    void runBeatLocked(double* out, const double* tempo, Patchkit::Index n) noexcept;
    template <bool Listed, bool SteadyTempo>
    void runBeat(double* out, const double* tempo, double steadyTempo, Patchkit::Index from,
                     Patchkit::Index to) noexcept;
    void takeBeatEvent(double tempo) noexcept;
    void catchUpBeat() noexcept;
    bool surelyAgreesWithoutItsSteps(double tolerance) const noexcept;
    void takeReportedBeat(double difference) noexcept;
    void takeBeatPositionWhileStopped(Patchkit::Index n) noexcept;

    TapTempoSink* tapTempoSink = nullptr;

    // Rates, Hz (audio thread only, like everything below).
    double freeRateHz = 0.0;
    double tapBaseHz = 120.0 / 60.0;
    double tapMultiplier = 0.0;
    double tapTempoBpm = 120.0;
    double beatsPerCycle = 0.0; // synced note length; 0 until the first Speed
    double cyclesPerBeat = 0.0;
    double syncedRateHz = 0.0;
    double lastValidTempo = defaultHostTempo;
    bool hostTempoIsZero = false;
    double freeNote = 0.0;

    double selector = 1.0;          // 1 free, 2 tap, 3 host
    double transportSelector = 1.0; // 1 stopped, 2 running
    double waveformGain1 = 0.0, waveformGain2 = 0.0; // 2 pi after start-up
    double tapTimerStart = 0.0;

    // Phase accumulators, in cycles; a phase the waveform does not follow moves
    // on in one go when it is next read (to the same bits).
    DeferredPhase freePhase, tapPhase, syncedPhase;

    // Beat position at the next sample while the transport runs, and the
    // offset still being glided out after the host corrected it.
    double beatPosition = 0.0;
    double beatCarry = 0.0; // what the last additions to beatPosition lost to rounding
    // Steps of unsteppedAdvance not yet added to beatPosition (nobody read it since).
    Patchkit::Index unsteppedBeats = 0;
    double unsteppedAdvance = 0.0;
    double beatGlide = 0.0;
    double beatGlideStep = 0.0;
    bool beatLockPending = true;
    bool beatEventPending = false;
    Patchkit::Int beatEventOffset = 0;
    double beatEventValue = 0.0;

    HeldValueSignal heldSpeed{0.0};
    HeldValueSignal heldTempo{defaultHostTempo};
    RampGenerator phaseRamp{phaseRampMs, 0.0};
    Patchkit::list scratchPair;

    // Speed sampler, in samples since prepare.
    double samplerInterval = 4410.0;
    double nextSamplePoint = 0.0;
    Patchkit::SampleIndex samplerCounter = 0;
    Patchkit::SampleIndex sampleCounter = 0;

    DisplayNumber selectorBox{0}, noteBox, tapRateBox, freeRateBox, lengthBox, syncedRateBox, tapBaseBox, multiplierBox;
    DisplayNumber transportToggle{0, DisplayNumber::Kind::Toggle};
    DisplayNumber tapToggleBox{0, DisplayNumber::Kind::Toggle};

    Patchkit::SignalBuffer l0, l1, l2, l3, l4, l5, waveZero;
};

using Subpatcher_293 = Lfo; // "LFO"

} // namespace Tarvel
