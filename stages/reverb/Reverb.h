// "Reverb" / "Reverb[1]": one channel's reverb, wet signal only.
//   input -> high-pass 340 Hz (+ band-limited noise at -45 dB in Original,
//   gated over 10 ms) -> core "p_obj-118" -> tone stage "Reverb_mode"
//   -> x "Reverb " level x 1.4125 (+3 dB, once the start-up value has fired)
//   The level glides to a new setting over 10 ms, so turning the knob does not click.
//
// What the top-level patcher calls (audio thread unless noted; each call
// sets the container's event time first):
//   initialize()                 installing thread; creates "Reverb_mode", then "p_obj-118"
//   setupObjects()               seeds the noise, -45 dB noise level, tone-stage number boxes
//   allocateBuffers()            sizes and announces the core's three delay lines
//   startupObjects()             schedules the start-up clock that sets the +3 dB make-up gain
//   attachSineTable(p, n)        the "PatchkitDefaultSinus" table for the core's sweep
//   setReverbLevel(time, n)      "Reverb " normalised, 0..1
//   setDwell(time, n)            Dwell normalised, 0..1: the core's decay
//   setDelayOffset(time, ms)     start-up: 0 for the first channel, 2 for the second
//   setReverbMode(time, n)       Reverb Mode normalised: 0 bright, 1 dark
//   setHardwareMode(time, f)     Global Mode fan-out: 1 in Original (noise on), 0 in Extended
//   isMuted                      1 at creation; while 1 the parent skips process (state held)
//   process(in, 1, out, 1, n)
#pragma once

#include "reverb/ReverbCore.h"
#include "reverb/ReverbTone.h"

#include "blocks/HeldValueSignal.h"
#include "blocks/NoiseSource.h"
#include "blocks/OnePole.h"
#include "blocks/RampGenerator.h"
#include "host/patchkit/PatcherBase.h"

#include <string>

namespace Tarvel {

class Reverb : public Patchkit::PatcherBase {
public:
    using Subpatcher_280 = ReverbTone; // "Reverb_mode" in "Reverb"
    using Subpatcher_282 = ReverbTone; // "Reverb_mode" in "Reverb[1]"
    using Subpatcher_281 = ReverbCore; // "p_obj-118" in "Reverb"
    using Subpatcher_283 = ReverbCore; // "p_obj-118" in "Reverb[1]"

    static constexpr Patchkit::ClockId startupClock = 892732297;
    static constexpr double noiseLevelDb = -45.0;
    static constexpr double noiseGateMs = 10.0;
    static constexpr double levelGlideMs = 10.0;

    // channel 0 is "Reverb" (first channel), 1 is "Reverb[1]".
    explicit Reverb(int channel = 0);

    void initialize() override;
    Patchkit::Index inputChannelCount() const override { return 1; }
    Patchkit::Index outputChannelCount() const override { return 1; }

    void process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                 Patchkit::Index numOutputs, Patchkit::Index frames) override;
    // process() of two reverbs (the twin channels) in one pass, each to the
    // bits it gets on its own; inputs and outputs of one reverb apart from the other's.
    static void processPair(Reverb& first, Reverb& second, const double* firstIn, const double* secondIn,
                            double* firstOut, double* secondOut, Patchkit::Index n) noexcept;

    void setReverbLevel(Patchkit::MillisecondTime time, double level);
    void setDwell(Patchkit::MillisecondTime time, double dwell);
    void setDelayOffset(Patchkit::MillisecondTime time, double ms);
    void setReverbMode(Patchkit::MillisecondTime time, double mode);
    void setHardwareMode(Patchkit::MillisecondTime time, double flag);
    void attachSineTable(const double* samples, Patchkit::Index count) noexcept { core->attachSineTable(samples, count); }
    void attachSineTable(const double* samples, Patchkit::Index count, double lowest) noexcept
    {
        core->attachSineTable(samples, count, lowest);
    }

    void setupObjects();
    void allocateBuffers() { core->allocateBuffers(); }
    void startupObjects();
    // Audio thread: empties the delay lines and filters, so that a reverb that
    // was cut off starts from silence when it comes back.
    void clearTail() noexcept;
    // Seeds the noise generator (setupObjects seeds it from the clock and rand).
    void seedNoise(double seed) noexcept { noise.seed(seed); }

    void receiveDataRefUpdate(Patchkit::Index index, Patchkit::MillisecondTime time) override;

    ReverbTone& toneStage() noexcept { return *tone; }
    ReverbCore& reverbCore() noexcept { return *core; }
    double reverbLevel() const noexcept { return level; }
    double makeupGain() const noexcept { return makeup; }
    // Read-out for tests: what the core received in the last block (input above 340 Hz plus noise).
    const double* lastCoreInput() const noexcept { return b2.data(); }
    Patchkit::SampleIndex processedSamples() const noexcept { return sampleCount; }

protected:
    void onPrepare(bool changed) override;
    void onClearAudio() noexcept override { clearTail(); }
    const char* ownTagName(Patchkit::MessageTag tag) const override;
    void onBang(Patchkit::MessageTag tag, Patchkit::ObjectId object) override;
    void onClock(Patchkit::ClockId id, bool hasValue, Patchkit::ParameterValue value) override;

private:
    template <std::size_t N>
    static void processLanes(Reverb* const (&reverbs)[N], const double* const (&x)[N], double* const (&out)[N],
                             Patchkit::Index n) noexcept;
    void fireStartupValue() noexcept;

    std::string startupPath;           // "<name>/loadmess_obj-5"
    Patchkit::ObjectId startupId = 0;

    ReverbTone* tone = nullptr;
    ReverbCore* core = nullptr;
    int channelIndex;

    // audio thread only
    OnePoleHighPass inputHighPass{340.0};
    BandLimitedNoise noise;
    RampGenerator noiseGate{0.0, 0.0};
    Patchkit::list gatePair{0.0, noiseGateMs};
    HeldValueSignal noiseLevel{0.0};
    double level = 0;                  // normalised "Reverb " (the glide's target)
    RampGenerator levelGlide{levelGlideMs, 0.0};
    Patchkit::list levelPair{0.0, levelGlideMs};
    Patchkit::list startupList{3.0};   // "loadmess_obj-5": +3 dB
    double startupValue = 0;
    double makeup = 0;                 // silent until the start-up value fired

    Patchkit::SignalBuffer zeroBuffer, dummyBuffer, b0, b1, b2, b3;
    Patchkit::SampleIndex sampleCount = 0;
};

} // namespace Tarvel

namespace Patchkit {
using Subpatcher_297 = Tarvel::Reverb;       // "Reverb"
using Subpatcher_298 = Tarvel::Reverb;       // "Reverb[1]"
using Subpatcher_280 = Tarvel::ReverbTone;
using Subpatcher_282 = Tarvel::ReverbTone;
using Subpatcher_281 = Tarvel::ReverbCore;
using Subpatcher_283 = Tarvel::ReverbCore;
} // namespace Patchkit
