// "Tremolo" / "Tremolo[1]": the tremolo of one channel. Adds a very quiet
// band-limited noise (hardware mode only) to the audio, runs the harmonic and
// the amplitude tremolo (Tremolo Mode lets one of them sound), applies the
// intensity-dependent make-up gain (0 dB at intensity 0 to +6 dB from 75 %),
// a 15 kHz low-pass, a 35 Hz high-pass and the output volume.
// Inputs: audio (after the drive stage), modulator from the LFO; one output.
// No parameters of its own; the children's states go under "__sps".
//
// What the top-level patcher passes on (each call takes the event time and
// sets it first; all on the audio thread):
//   setIntensity(n)        normalised Intensity -> 10 ms intensity ramp
//   setVolume(n)           normalised Volume -> gain 1.413 n^1.5, 10 ms ramp
//   setTremoloMode(n)      normalised Tremolo Mode: 0 harmonic, 1 amplitude
//   setNoiseGate(f)        hardware-mode flag of the Global Mode fan-out
//                          (1 Original: noise on, 0 Extended: off), 10 ms ramp
// Call setupObjects() once after initialize (it seeds the noise and sets the
// children's start-up values).
#pragma once

#include "AmplitudeTremolo.h"
#include "HarmonicTremolo.h"

#include "stages/blocks/DecibelGain.h"
#include "stages/blocks/HeldValueSignal.h"
#include "stages/blocks/NoiseSource.h"
#include "stages/blocks/OnePole.h"
#include "stages/blocks/RampGenerator.h"
#include "stages/blocks/RangeMapper.h"

#include "host/patchkit/PatcherBase.h"

#include <cstddef>
#include <string>

namespace Tarvel {

class TremoloContainer : public Patchkit::PatcherBase {
public:
    static constexpr double noiseLevelDb = -70.0;
    static constexpr double rampMs = 10.0;

    // instanceName: "Tremolo" (left channel) or "Tremolo[1]" (right channel).
    explicit TremoloContainer(const char* instanceName = "Tremolo");

    void initialize() override;

    // Seeds the noise (processor clock and rand, any seed serves) and sets the
    // start-up values of this stage and its children.
    void setupObjects();
    void seedNoise(double seed) noexcept { noise.seed(seed); }

    void setIntensity(double normalised, Patchkit::MillisecondTime time);
    void setVolume(double normalised, Patchkit::MillisecondTime time);
    void setTremoloMode(double normalised, Patchkit::MillisecondTime time);
    void setNoiseGate(double flag, Patchkit::MillisecondTime time);

    Patchkit::Index inputChannelCount() const override { return 2; }
    Patchkit::Index outputChannelCount() const override { return 1; }
    void process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                 Patchkit::Index numOutputs, Patchkit::Index frames) override;
    // process() of two containers (the twin channels) in one pass, each to the
    // bits it gets on its own; one container's signals apart from the other's.
    static void processPair(TremoloContainer& first, TremoloContainer& second, const double* const (&audio)[2],
                            const double* const (&modulator)[2], double* const (&out)[2], Patchkit::Index n) noexcept;

    HarmonicTremolo& harmonic() noexcept { return *harmonicTremolo; }
    AmplitudeTremolo& amplitude() noexcept { return *amplitudeTremolo; }
    double intensity() const noexcept { return storedIntensity; }
    // Where the intensity and volume ramps stand.
    double intensityLevel() const noexcept { return intensityRamp.value(); }
    double volumeLevel() const noexcept { return volumeRamp.value(); }

protected:
    void onPrepare(bool changed) override;
    void onClearAudio() noexcept override
    {
        noise.reset();
        topCut.reset();
        lowCut.reset();
    }

private:
    template <std::size_t N>
    static void processLanes(TremoloContainer* const (&stages)[N], const double* const (&audio)[N],
                             const double* const (&modulator)[N], double* const (&out)[N], Patchkit::Index n) noexcept;
    void performRamp(RampGenerator& ramp, double* out, Patchkit::Index n);
    const Patchkit::list& pair(double target, double timeMs);

    HarmonicTremolo* harmonicTremolo = nullptr;   // owned through the child list
    AmplitudeTremolo* amplitudeTremolo = nullptr;

    BandLimitedNoise noise;
    HeldValueSignal noiseLevel{0.0}; // dB
    RampGenerator noiseGateRamp{rampMs, 0.0};
    RampGenerator intensityRamp{rampMs, 0.0};
    RampGenerator volumeRamp{rampMs, 0.0};
    ScaledRamp volumeScale{RangeMapper(0.0, 1.0, 0.0, 1.413, 1.5), rampMs};
    OnePoleLowPass topCut{15000.0};
    OnePoleHighPass lowCut{35.0};

    DecibelGain makeUpGain;
    double storedIntensity = 0.0;
    double modeInput = 0.0;  // the mode comparator's last input and result
    double modeResult = 0.0;
    Patchkit::list scratchPair; // reused for ramp messages: no allocation per event

    Patchkit::SignalBuffer b0, b1, b2, b3, b4, b5, zeroBuffer, dummyBuffer;
    Patchkit::SampleIndex sampleCounter = 0; // audio thread only
};

using Subpatcher_292 = TremoloContainer; // "Tremolo"
using Subpatcher_294 = TremoloContainer; // "Tremolo[1]"

} // namespace Tarvel
