// White noise from xoshiro256+ (seeded through SplitMix64), uniform in
// [-1, 1), and the band-limited noise of the tremolo and reverb containers:
// the white noise through LP4000 -> LP2000 -> LP2000, minus that result
// low-passed once more at 2000 Hz (the band between the filters).
// Call seed() once and prepare before processing; reset() clears the filters
// and keeps the generator's state.
// The band is made ahead, 64 samples at a time counted from the last seed,
// prepare or reset, in chunks of eight worked out at once in the wide lanes
// (VectorMath::noiseBand, within rounding of the filters run sample by
// sample), and handed out as asked for: a source's bits never depend on how
// its calls cut the samples. A seed, prepare or reset first sets the source
// back to the last sample handed out.
#pragma once

#include "HeldValueSignal.h"
#include "OnePole.h"
#include "VectorMath.h"

#include "host/patchkit/Signals.h"

#include <array>
#include <cstdint>

namespace Tarvel {

class Xoshiro256Plus {
public:
    void seed(double seedValue) noexcept { Patchkit::seedRandomState(seedValue, state); }
    const Patchkit::RandomState& randomState() const noexcept { return state; }

    uint64_t next() noexcept { return VectorMath::kernels::xoshiro256PlusNext<xsimd::sse2>(state.s); }

    // Upper 53 bits scaled by 2^-52, less 1 (converted as a signed number: the same value, fewer steps).
    double nextBipolar() noexcept { return VectorMath::kernels::bipolarOf<xsimd::sse2>(next()); }

    // The state itself, for block functions that run the generator in their loops.
    Patchkit::RandomState& stateToRun() noexcept { return state; }

private:
    Patchkit::RandomState state;
};

class BandLimitedNoise {
public:
    using Index = Patchkit::Index;

    void seed(double seedValue) noexcept
    {
        setBack(false);
        generator.seed(seedValue);
    }

    void prepare(double sampleRate, Index maxBlockSize = 0) noexcept
    {
        setBack(true);
        for (auto* f : filters())
            f->prepare(sampleRate, maxBlockSize);
    }

    void reset() noexcept { setBack(true); }

    void process(double* out, Index n) noexcept
    {
        run(n, [out](Index i, double band) { out[i] = band; });
    }

    // Adds the band times gate[i] times gain[i] to io[i]: the containers'
    // noise floor. scratch receives the band.
    void addGated(double* io, const double* gate, const double* gain, double* scratch, Index n) noexcept
    {
        process(scratch, n);
        for (Index i = 0; i < n; ++i)
            io[i] += scratch[i] * gate[i] * gain[i];
    }

    // addGated with the gate and the gain held for the block: the same sums in
    // one loop (an open gate multiplies by exactly 1, so it is left out).
    void addHeld(double* io, double gate, double gain, Index n) noexcept
    {
        if (gate == 1.0)
            run(n, [io, gain](Index i, double band) { io[i] += band * gain; });
        else
            run(n, [io, gate, gain](Index i, double band) { io[i] += band * gate * gain; });
    }

    // The containers' noise floor for one block: io += band x gate x 10^(level/20).
    // The gate is held at heldGate (its ramp wrote nothing) or moving (its
    // values in gateValues); gains and scratch are the caller's buffers.
    void addFloor(double* io, bool gateHeld, double heldGate, double* gateValues, HeldValueSignal& level, double* gains,
                  double* scratch, Index n) noexcept
    {
        if (gateHeld && level.isConstant()) {
            addHeld(io, heldGate, level.heldGain(), n);
            return;
        }
        level.renderDecibelsAsGain(gains, n);
        if (gateHeld)
            Patchkit::fillSignal(gateValues, n, heldGate);
        addGated(io, gateValues, gains, scratch, n);
    }

private:
    static constexpr Index chunkLength = TimeChunks::chunkLength;
    // What the source makes ahead at once (the patcher's pieces are shorter).
    static constexpr Index capacity = 64;

    std::array<OnePoleLowPass*, 4> filters() noexcept { return {&lp4000, &lp2000a, &lp2000b, &lp2000c}; }

    // The band sample by sample, handed to `use`, made ahead where it runs out.
    template <typename Use>
    void run(Index n, Use use) noexcept
    {
        for (Index i = 0; i < n;) {
            if (next == made)
                makeBand();
            const Index take = n - i < made - next ? n - i : made - next;
            const double* b = madeBand + next;
            for (Index k = 0; k < take; ++k)
                use(i + k, b[k]);
            next += take;
            i += take;
        }
    }

    // The next samples of the band.
    void makeBand() noexcept
    {
        refreshTaps();
        generatorAtBand = generator;
        for (int k = 0; k < 4; ++k)
            stateAtBand[k] = state[k];
        VectorMath::noiseBand(generator.stateToRun().s, madeBand, capacity, taps, state);
        next = 0;
        made = capacity;
    }

    // The chunks' weights, from the filters' coefficients (worked out again
    // where those changed): each stage run sample by sample over a chunk from
    // one white sample or one stage output of 1.
    void refreshTaps() noexcept
    {
        std::array<OnePoleLowPass*, 4> stageFilters = filters();
        bool same = true;
        for (std::size_t k = 0; k < 4; ++k) {
            const OnePoleLowPass::Runner r = stageFilters[k]->runner();
            same = same && r.a == coefficients[k][0] && r.oneMinusA == coefficients[k][1];
            coefficients[k][0] = r.a;
            coefficients[k][1] = r.oneMinusA;
        }
        if (same)
            return;
        for (Index i = 0; i < chunkLength + 4; ++i) {
            double y[4] = {};
            if (i >= chunkLength)
                y[i - chunkLength] = 1.0;
            for (Index j = 0; j < chunkLength; ++j) {
                stepStages(y, j == i ? 1.0 : 0.0);
                const double bandValue = j >= i || i >= chunkLength ? y[2] - y[3] : 0.0;
                (i < chunkLength ? taps.fromWhite[i] : taps.fromState[i - chunkLength])[j] = bandValue;
            }
            for (int k = 0; k < 4; ++k)
                (i < chunkLength ? taps.stateFromWhite[i] : taps.stateFromState[i - chunkLength])[k] = y[k];
        }
    }

    // One sample of white noise through the four stages.
    void stepStages(double (&y)[4], double w) const noexcept
    {
        y[0] = coefficients[0][0] * w + coefficients[0][1] * y[0];
        for (int k = 1; k < 4; ++k)
            y[k] = coefficients[k][0] * y[k - 1] + coefficients[k][1] * y[k];
    }

    // Back to the last sample handed out: the generator there, and the
    // filters there too (run on from the band's start) or cleared.
    void setBack(bool clearFilters) noexcept
    {
        if (next < made) {
            generator = generatorAtBand;
            for (int k = 0; k < 4; ++k)
                state[k] = stateAtBand[k];
            for (Index i = 0; i < next; ++i)
                stepStages(state, generator.nextBipolar());
        }
        if (clearFilters)
            for (double& y : state)
                y = 0.0;
        next = made = 0;
    }

    Xoshiro256Plus generator;
    // For the coefficients; the stages' outputs are kept below.
    OnePoleLowPass lp4000{4000.0};
    OnePoleLowPass lp2000a{2000.0};
    OnePoleLowPass lp2000b{2000.0};
    OnePoleLowPass lp2000c{2000.0};
    double coefficients[4][2] = {}; // each stage's a and 1 - a, as the weights were made for
    VectorMath::NoiseBandTaps taps;

    // audio thread only: each stage's output after the last sample made, the
    // band made ahead and what was handed out of it, and how it all stood
    // before it was made.
    double state[4] = {};
    double madeBand[capacity] = {};
    Index next = 0, made = 0;
    Xoshiro256Plus generatorAtBand;
    double stateAtBand[4] = {};
};

} // namespace Tarvel
