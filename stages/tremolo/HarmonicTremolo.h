// "TremoloArmonico": the harmonic tremolo. Splits the audio into a low band
// (250 Hz low-pass) and a high band (input minus a 600 Hz low-pass) and
// modulates them in opposite phase. Inputs: audio, modulator (-1..1), depth
// (0..1); one output. No parameters, messages or state of its own; the
// tremolo container owns it and mutes it through Tremolo Mode.
// Audio thread only.
#pragma once

#include "TremoloLane.h"

#include "stages/blocks/ChannelLanes.h"

#include "stages/blocks/HeldValueSignal.h"
#include "stages/blocks/OnePole.h"

#include "host/patchkit/PatcherBase.h"

#include <cstddef>
#include <type_traits>

namespace Tarvel {

class HarmonicTremolo : public Patchkit::PatcherBase {
public:
    static constexpr double highBandGain = 1.3;
    static constexpr double lowBandGain = 1.2;
    static constexpr double outputLevelDb = 4.0; // set up by the container

    HarmonicTremolo();

    // Gives the output level its start-up value (the container's setupObjects).
    void setupObjects() noexcept;

    Patchkit::Index inputChannelCount() const override { return 3; }
    Patchkit::Index outputChannelCount() const override { return 1; }
    void process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                 Patchkit::Index numOutputs, Patchkit::Index frames) override;
    // process() for N stages at once (the twin channels), their filters side by side.
    template <std::size_t N>
    static void processLanes(HarmonicTremolo* const (&stages)[N], const TremoloLane (&lanes)[N],
                             Patchkit::Index n) noexcept;
    // The same one sample at a time, for a caller's own loop: made at a block's
    // start, stepped for samples 0..n-1 in order (each gives that sample's
    // output; the lanes' out is not written), then finish(). HeldDepth: every
    // lane's depth holds at the value given to holdDepth (its signal is not
    // read); HeldLevel: only where levelHeld() (else the level signals are read).
    template <std::size_t N>
    class Stepper {
    public:
        using Lanes = ChannelLanes<N>;
        using Value = typename Lanes::Value;

        Stepper(HarmonicTremolo* const (&stages)[N], const TremoloLane (&lanes)[N], Patchkit::Index n) noexcept;
        bool levelHeld() const noexcept { return allSteady; }
        void holdDepth(const double (&values)[N]) noexcept { halfDepth = Value(0.5) * Lanes::join(values); }
        template <bool HeldDepth, bool HeldLevel>
        Value at(Patchkit::Index i) noexcept
        {
            const Value one(1.0);
            const Value in = Lanes::load(audio, i);
            const Value m = Lanes::load(modulator, i);
            const Value d = HeldDepth ? halfDepth : Value(0.5) * Lanes::load(depth, i);
            const Value highPart = Value(highBandGain) * (in - high(in));
            const Value lowPart = Value(lowBandGain) * low(in);
            const Value gainHigh = one - d * (one + m);
            const Value gainLow = one - d * (one - m);
            return (lowPart * gainLow + highPart * gainHigh) * (HeldLevel ? held : Lanes::load(level, i));
        }
        void finish() noexcept;
        // Samples 0..n-1 in order, each sample's output to body(i, output), then
        // finish(): stepped on a copy that nothing else sees, so that the
        // filters' states stay in registers.
        template <bool HeldDepth, class Body>
        void steps(Body&& body) noexcept
        {
            auto each = [&](auto heldLevel) {
                Stepper step = *this;
                for (Patchkit::Index i = 0; i < frames; ++i)
                    body(i, step.template at<HeldDepth, decltype(heldLevel)::value>(i));
                *this = step;
            };
            if (allSteady)
                each(std::true_type{});
            else
                each(std::false_type{});
            finish();
        }

    private:
        HarmonicTremolo* tremolos[N];
        Patchkit::Index frames;
        bool allSteady = true;
        Value held{}, halfDepth{};
        const double* level[N];
        const double* audio[N];
        const double* modulator[N];
        const double* depth[N];
        OnePoleLowPass::RunnerOf<Value> high, low;
    };

protected:
    void onPrepare(bool changed) override;
    void onClearAudio() noexcept override
    {
        highSplit.reset();
        lowSplit.reset();
    }

private:
    OnePoleLowPass highSplit{600.0};
    OnePoleLowPass lowSplit{250.0};
    HeldValueSignal outputLevel{0.0}; // dB
    Patchkit::SignalBuffer levelGain, zeroBuffer, dummyBuffer;
    Patchkit::SampleIndex sampleCounter = 0; // audio thread only
};

using Subpatcher_276 = HarmonicTremolo; // "TremoloArmonico" in "Tremolo"
using Subpatcher_278 = HarmonicTremolo; // "TremoloArmonico" in "Tremolo[1]"

} // namespace Tarvel
