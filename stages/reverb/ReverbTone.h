// "Reverb_mode" (one per reverb container): the reverb's tone stage, run
// after the delay network. Two voicings, both made of one-pole filters:
//
//   Bright (Reverb Mode 0, lever up): open and airy. A +4.4 dB high shelf
//     (the input plus 0.65 x its content above 1.6 kHz) lifts the presence
//     and the shimmer of the tail, and a gentle 12 kHz low-pass keeps the
//     very top from fizzing.
//   Dark (Reverb Mode 1, lever down): warm and soft like a spring tank. Two
//     low-passes (3.2 kHz and 2.4 kHz) roll the highs off at 12 dB/octave,
//     so the tail blooms in the low mids; +2.5 dB makes up for the level
//     the roll-off takes, so a switch does not jump in loudness.
//
// Both voicings run all the time and a 30 ms linear crossfade moves between
// them, so flipping the lever mid-tail never clicks.
// The three number boxes ("number_obj-6", "number_obj-8", "number_obj-175")
// each store the Reverb Mode value as set (display format 6) and report it
// with "valout"; the voicing follows "number_obj-175". No parameters, no state.
#pragma once

#include "blocks/ChannelLanes.h"
#include "blocks/DisplayNumber.h"
#include "blocks/OnePole.h"
#include "blocks/RampGenerator.h"
#include "host/patchkit/PatcherBase.h"

#include <cstddef>
#include <string>

namespace Tarvel {

class ReverbTone : public Patchkit::PatcherBase {
public:
    static constexpr double shelfCornerHz = 1600.0;
    static constexpr double shelfAmount = 0.65;
    static constexpr double brightTopHz = 12000.0;
    static constexpr double darkFirstHz = 3200.0;
    static constexpr double darkSecondHz = 2400.0;
    static constexpr double darkMakeupGain = 1.333521432163324; // +2.5 dB
    static constexpr double crossfadeMs = 30.0;

    // channel 0: objects under "Reverb/Reverb_mode/", 1: under "Reverb[1]/Reverb_mode/".
    explicit ReverbTone(int channel = 0);

    Patchkit::Index inputChannelCount() const override { return 1; }
    Patchkit::Index outputChannelCount() const override { return 1; }

    // Audio thread: input 0 (zeros when absent) -> output 0 (scratch when absent).
    void process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                 Patchkit::Index numOutputs, Patchkit::Index frames) override;
    // process() for N tone stages at once (the twin channels), their filters side
    // by side, one sample at a time for a caller's own loop: made at a block's
    // start (the crossfades move on), called for samples 0..n-1 in order, then finish().
    template <std::size_t N>
    class Stepper {
    public:
        using Lanes = ChannelLanes<N>;
        using Value = typename Lanes::Value;

        Stepper(ReverbTone* const (&stages)[N], Patchkit::Index n) noexcept;
        Value operator()(Value in, Patchkit::Index i) noexcept
        {
            Value bright, dark;
            if constexpr (N == 1) {
                // One channel: the shelf's split and the dark voicing's first
                // low-pass take the input together, the bright top and the
                // second low-pass their inputs together, in one register each.
                const __m128d firstStage = splitAndFirst(_mm_set1_pd(in));
                const Value shelved = in + Value(shelfAmount) * (in - _mm_cvtsd_f64(firstStage));
                const __m128d secondStage = topAndSecond(_mm_move_sd(firstStage, _mm_set_sd(shelved)));
                bright = _mm_cvtsd_f64(secondStage);
                dark = Value(darkMakeupGain) * _mm_cvtsd_f64(_mm_unpackhi_pd(secondStage, secondStage));
            } else {
                bright = top(in + Value(shelfAmount) * (in - split(in)));
                dark = Value(darkMakeupGain) * second(first(in));
            }
            const Value w = allSteady ? weight : Lanes::load(blendSignals, i);
            return bright + w * (dark - bright);
        }
        void finish() noexcept;

    private:
        ReverbTone* tones[N];
        Patchkit::Index frames;
        bool allSteady = true;
        Value weight;
        const double* blendSignals[N];
        OnePoleLowPass::RunnerOf<Value> split, top, first, second; // twin channels
        LowPassPair splitAndFirst{}, topAndSecond{};               // one channel
    };

    // The normalised Reverb Mode, after the caller set the event time: 0 bright, anything else dark.
    void setReverbMode(double mode);
    double mode() const noexcept { return modeBox.value(); }
    // 0 = fully bright, 1 = fully dark (moves during a crossfade).
    double darkWeight() const noexcept { return blend.value(); }

    // Audio thread: zeroes the filters' states (their cut-offs stay).
    void clearFilters() noexcept
    {
        for (OnePoleLowPass* filter : {&shelfSplit, &brightTop, &darkFirst, &darkSecond})
            filter->reset();
    }

    // Display format 6 and a "setup" report for each number box.
    void setupObjects();

    Patchkit::SampleIndex processedSamples() const noexcept { return sampleCount; }

protected:
    void onPrepare(bool changed) override;
    const char* ownTagName(Patchkit::MessageTag tag) const override;
    void onNumber(Patchkit::MessageTag tag, Patchkit::ObjectId object, Patchkit::ParameterValue value) override;

private:
    enum Box { Box6, Box8, Box175, BoxCount };

    void setBox(Box which, double value);
    DisplayNumber& box(Box which) noexcept { return which == Box6 ? brightBox : (which == Box8 ? darkBox : modeBox); }

    std::string paths[BoxCount];
    Patchkit::ObjectId ids[BoxCount] = {};

    DisplayNumber brightBox{6};  // "number_obj-6"
    DisplayNumber darkBox{6};    // "number_obj-8"
    DisplayNumber modeBox{6};    // "number_obj-175"

    // audio thread only
    OnePoleLowPass shelfSplit{shelfCornerHz};
    OnePoleLowPass brightTop{brightTopHz};
    OnePoleLowPass darkFirst{darkFirstHz};
    OnePoleLowPass darkSecond{darkSecondHz};
    RampGenerator blend{crossfadeMs, 0.0};
    Patchkit::list blendPair{0.0, crossfadeMs};

    Patchkit::SignalBuffer zeroBuffer, scratchBuffer, blendSignal;
    Patchkit::SampleIndex sampleCount = 0;
};

} // namespace Tarvel
