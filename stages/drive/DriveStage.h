// "p_obj-21" (one per analog wrapper): the body of the analog drive.
//
//   clean = x delayed by the chosen saturator's latency (crossfaded on change)
//   driven = (x + 0.05) * 10^((52 L - 36) / 20)         L: level ramp, 0..1
//   sat = tanh(driven) + (hifi(driven) + tanh_4x(driven))  (at most one runs)
//   out = ((sat - LP10(sat)) * 10^((36 - 36 L) / 20) + clean * 10^(-4/20)) * 10^(-12/20)
//
// The make-up gain falls as the drive rises, so the level stays roughly
// even across the sweep; the 10 Hz high-pass removes the DC that the offset
// leaves after saturation. The display objects (number boxes, toggles, peak
// meter) keep their values and report "valout"/"setup"; the two signal
// monitors only hold their mode and value, and neither they nor the meter
// send their own reports ("monitor", "peak"): nothing consumes them.
//
// Threads: initialize on the installing thread; everything else on the
// engine's audio thread.
#pragma once

#include "drive/AlignmentDelay.h"
#include "drive/HifiSaturator.h"
#include "drive/Tanh4xSaturator.h"
#include "drive/TanhSaturator.h"

#include "blocks/DecibelGain.h"
#include "blocks/DisplayNumber.h"
#include "blocks/HeldValueSignal.h"
#include "blocks/OnePole.h"
#include "blocks/RampGenerator.h"
#include "blocks/SignalNumberBox.h"
#include "host/patchkit/PatcherBase.h"

#include <string>

namespace Tarvel {

class DriveStage : public Patchkit::PatcherBase {
public:
    // Children in member order (also their names in this stage).
    using Subpatcher_284 = TanhSaturator;   // "tanh" (second channel: Subpatcher_288)
    using Subpatcher_285 = Tanh4xSaturator; // "tanh_4x" (Subpatcher_289)
    using Subpatcher_286 = HifiSaturator;   // "hifi" (Subpatcher_290)
    using Subpatcher_288 = TanhSaturator;
    using Subpatcher_289 = Tanh4xSaturator;
    using Subpatcher_290 = HifiSaturator;

    // The saturators' own delays at small signals, which the clean copy matches.
    static constexpr double tanhLatencySamples = 0.0;
    static constexpr double tanh4xLatencySamples = 2.75;
    static constexpr double hifiLatencySamples = 12.0;

    // channel 0: inside "analog[2]" (delay data reference index 3), 1: inside "analog[1]" (index 2).
    explicit DriveStage(int channel = 0);

    void initialize() override;
    Patchkit::Index inputChannelCount() const override { return 1; }
    Patchkit::Index outputChannelCount() const override { return 1; }

    // Audio thread: input 0 (zeros when absent) -> output 0 (scratch when absent).
    void process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                 Patchkit::Index numOutputs, Patchkit::Index frames) override;

    // Variant selector, after the caller has set this stage's event time:
    // 0 none (clean path only, its delay unchanged), 1 "tanh", 2 "tanh_4x",
    // 3 "hifi", the clean path delayed by the saturator's own delay; any other
    // value is ignored.
    void setDriveVariant(double variant);
    // Drive level ramp towards `target` (0..1) over 100 ms from the current event's sample.
    void setDriveLevel(double target);

    // Display formats and "setup" reports, level holders, delay line, monitors, saturator histories.
    void setupObjects();
    // Sizes the saturators' data references (the hifi histories).
    void allocateBuffers();
    // Schedules the start-up value (drive offset 0.05); fires at once without an engine.
    void startupObjects();

    void receiveDataRefUpdate(Patchkit::Index index, Patchkit::MillisecondTime time) override;
    Patchkit::Index dataRefCount() const override { return 1; }
    Patchkit::DataRef* dataRef(Patchkit::Index index) override { return index == delayDataRefIndex() ? &delayBuffer : nullptr; }
    Patchkit::Index delayDataRefIndex() const noexcept { return channelIndex == 0 ? 3 : 2; }
    const char* delayDataRefName() const noexcept;

    TanhSaturator& tanhSaturator() noexcept { return *tanh; }
    Tanh4xSaturator& tanh4xSaturator() noexcept { return *tanh4x; }
    HifiSaturator& hifiSaturator() noexcept { return *hifi; }

    // Read-outs for displays and tests.
    double driveOffset() const noexcept { return offset; }
    double alignDelay() const noexcept { return alignDelaySamples; }
    double levelValue() const noexcept { return levelRamp.value(); }
    const AlignmentDelay& cleanDelay() const noexcept { return alignment; }
    double peakValue() const noexcept { return peakAmplitude.value(); }
    Patchkit::SampleIndex processedSamples() const noexcept { return sampleCount; }

protected:
    void onPrepare(bool changed) override;
    void onClearAudio() noexcept override
    {
        alignment.reset();
        dcBlocker.reset();
    }
    const char* ownTagName(Patchkit::MessageTag tag) const override;
    void onNumber(Patchkit::MessageTag tag, Patchkit::ObjectId object, Patchkit::ParameterValue value) override;
    void onList(Patchkit::MessageTag tag, Patchkit::ObjectId object, const Patchkit::list& payload) override;
    void onBang(Patchkit::MessageTag tag, Patchkit::ObjectId object) override;
    void onClock(Patchkit::ClockId id, bool hasValue, Patchkit::ParameterValue value) override;

private:
    // The stage's named objects, in the order of their paths.
    enum Object {
        LoadMess38, Number29, Number40, Toggle10, Toggle9, Toggle27, Number28,
        Meter36, Number42, Number44, Toggle53, Monitor7, Monitor8, ObjectCount
    };

    void emitStartupValue();
    void prepareDelay();
    void setNumberBox(Object which, double value);
    void setToggle(Object which, double value);
    void report(Object which, double value);
    void sendToEngine(const char* tag, Object which, double value);
    DisplayNumber* displayFor(Object which) noexcept;
    int objectFor(Patchkit::ObjectId id) const noexcept;
    void trackPeak(double blockPeak, Patchkit::Index n) noexcept;

    int channelIndex;
    std::string paths[ObjectCount];
    Patchkit::ObjectId ids[ObjectCount] = {};

    TanhSaturator* tanh = nullptr;
    Tanh4xSaturator* tanh4x = nullptr;
    HifiSaturator* hifi = nullptr;

    // Display objects: values only matter to displays.
    DisplayNumber offsetBox{0};         // "number_obj-29"
    DisplayNumber negatedOffsetBox{0};  // "number_obj-40"
    DisplayNumber tanhToggle{6, DisplayNumber::Kind::Toggle};    // "toggle_obj-10"
    DisplayNumber tanh4xToggle{6, DisplayNumber::Kind::Toggle};  // "toggle_obj-9"
    DisplayNumber hifiToggle{6, DisplayNumber::Kind::Toggle};    // "toggle_obj-27"
    DisplayNumber alignBox{0};          // "number_obj-28"
    DisplayNumber peakAmplitude{0};     // "number_obj-42"
    DisplayNumber peakDecibels{0};      // "number_obj-44"
    DisplayNumber signalPresent{6, DisplayNumber::Kind::Toggle}; // "toggle_obj-53"
    SignalNumberBox driveMonitor;       // "number~_obj-7", drive gain in dB
    SignalNumberBox makeupMonitor;      // "number~_obj-8", make-up gain in dB

    // Signal path; audio thread only.
    double offset = 0;                  // 0 until start-up, then 0.05
    double alignDelaySamples = 0;
    AlignmentDelay alignment;
    Patchkit::DataRef delayBuffer;
    DecibelGain steadyDriveGain, steadyMakeupGain;
    RampGenerator levelRamp{100.0, 0.0};
    Patchkit::list levelPair{0.0, 100.0};
    HeldValueSignal outputLevelDb{-12.0};
    HeldValueSignal cleanLevelDb{-4.0};
    OnePoleLowPass dcBlocker{10.0};

    double peak = 0;                    // "meter~_obj-36"
    Patchkit::Index peakInterval = 0;
    Patchkit::Int peakCountdown = 0;

    Patchkit::SignalBuffer zeroBuffer, scratchBuffer;
    Patchkit::SignalBuffer cleanSignal, drivenSignal, levelSignal, gainSignal;
    Patchkit::SignalBuffer tanhOut, tanh4xOut, hifiOut, outputGain, cleanGain;

    Patchkit::SampleIndex sampleCount = 0;
};

} // namespace Tarvel
