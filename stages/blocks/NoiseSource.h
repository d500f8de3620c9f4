// White noise from xoshiro256+ (seeded through SplitMix64), uniform in
// [-1, 1), and the band-limited noise of the tremolo and reverb containers:
// the white noise through LP4000 -> LP2000 -> LP2000, minus that result
// low-passed once more at 2000 Hz (the band between the filters).
// Call seed() once and prepare before processing; reset() clears the filters
// and keeps the generator's state.
// Two sources can be paired (the two noise floors of one channel): whichever
// runs first also makes the other's next block, side by side in the two
// halves of an SSE2 register, each half doing the very operations the other
// would do on its own state. The other takes that block when it next asks for
// the same number of samples; anything else (another length, a reset, a
// prepare, a new seed) first sets it back to where it stood. So a source's
// bits never depend on the pairing, on the order the two run in, or on
// whether the other runs at all.
#pragma once

#include "HeldValueSignal.h"
#include "OnePole.h"

#include "host/patchkit/Signals.h"

#include <xsimd.hpp>

#include <emmintrin.h>

#include <cstdint>

namespace Tarvel {

class Xoshiro256Plus {
public:
    void seed(double seedValue) noexcept { Patchkit::seedRandomState(seedValue, state); }
    const Patchkit::RandomState& randomState() const noexcept { return state; }

    uint64_t next() noexcept
    {
        uint64_t* s = state.s;
        const uint64_t result = s[0] + s[3];
        const uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = (s[3] << 45) | (s[3] >> 19);
        return result;
    }

    // Upper 53 bits scaled by 2^-52, less 1 (converted as a signed number: the same value, fewer steps).
    double nextBipolar() noexcept { return nextUpperBits() * bipolarScale - 1.0; }
    // The upper 53 bits as a double, for callers that scale several at once.
    double nextUpperBits() noexcept { return static_cast<double>(static_cast<int64_t>(next() >> 11)); }
    static constexpr double bipolarScale = 2.220446049250313e-16; // 2^-52

private:
    Patchkit::RandomState state;
};

class BandLimitedNoise {
public:
    using Index = Patchkit::Index;

    BandLimitedNoise() = default;
    BandLimitedNoise(const BandLimitedNoise&) = delete;
    BandLimitedNoise& operator=(const BandLimitedNoise&) = delete;
    ~BandLimitedNoise()
    {
        if (partner != nullptr)
            partner->partner = nullptr;
    }

    // Set-up, before processing: pairs this source with another (both ways).
    void pairWith(BandLimitedNoise& other) noexcept
    {
        if (&other == this)
            return;
        partner = &other;
        other.partner = this;
    }

    void seed(double seedValue) noexcept
    {
        setBack();
        generator.seed(seedValue);
    }

    void prepare(double sampleRate, Index maxBlockSize = 0) noexcept
    {
        setBack();
        for (auto* f : {&lp4000, &lp2000a, &lp2000b, &lp2000c})
            f->prepare(sampleRate, maxBlockSize);
    }

    void reset() noexcept
    {
        setBack();
        for (auto* f : {&lp4000, &lp2000a, &lp2000b, &lp2000c})
            f->reset();
    }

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
    using Lanes = xsimd::batch<double, xsimd::sse2>;
    // The longest block the partner makes ahead (the patcher's pieces are shorter).
    static constexpr Index aheadCapacity = 64;

    // The band sample by sample, handed to `use`: the block the partner made,
    // or this source's own block (and the partner's next one with it).
    template <typename Use>
    void run(Index n, Use use) noexcept
    {
        if (aheadCount != 0) {
            if (aheadCount == n) {
                for (Index i = 0; i < n; ++i)
                    use(i, ahead[i]);
                aheadCount = 0;
                return;
            }
            setBack();
        }
        if (partner != nullptr && n <= aheadCapacity) {
            runWithPartner(n, use);
            return;
        }
        // Working copies: writes through `use` cannot touch them, so their
        // state stays in registers.
        Xoshiro256Plus g = generator;
        OnePoleLowPass::Runner a = lp4000.runner(), b = lp2000a.runner(), c = lp2000b.runner(), d = lp2000c.runner();
        for (Index i = 0; i < n; ++i) {
            const double shaped = c(b(a(g.nextBipolar())));
            use(i, shaped - d(shaped));
        }
        generator = g;
        lp4000.keep(a, false);
        lp2000a.keep(b, false);
        lp2000b.keep(c, false);
        lp2000c.keep(d, false);
    }

    // This source's block in the low lanes, the partner's next one in the high
    // lanes (each filter y = a x + (1 - a) y, per lane as a runner steps it).
    template <typename Use>
    void runWithPartner(Index n, Use use) noexcept
    {
        BandLimitedNoise& other = *partner;
        other.setBack();
        other.savedGenerator = other.generator;
        OnePoleLowPass* own[] = {&lp4000, &lp2000a, &lp2000b, &lp2000c};
        OnePoleLowPass* theirs[] = {&other.lp4000, &other.lp2000a, &other.lp2000b, &other.lp2000c};
        Lanes weight[4], keep[4], y[4];
        for (int k = 0; k < 4; ++k) {
            const OnePoleLowPass::Runner mine = own[k]->runner(), its = theirs[k]->runner();
            other.savedStates[k] = its.y;
            weight[k] = xsimd::zip_lo(Lanes(mine.a), Lanes(its.a));
            keep[k] = xsimd::zip_lo(Lanes(mine.oneMinusA), Lanes(its.oneMinusA));
            y[k] = xsimd::zip_lo(Lanes(mine.y), Lanes(its.y));
        }
        Xoshiro256Plus g = generator, h = other.generator;
        double* theirBand = other.ahead;
        const Lanes scale(Xoshiro256Plus::bipolarScale), one(1.0);
        for (Index i = 0; i < n; ++i) {
            const Lanes bits(_mm_unpacklo_pd(_mm_set_sd(g.nextUpperBits()), _mm_set_sd(h.nextUpperBits())));
            const Lanes white = bits * scale - one;
            y[0] = weight[0] * white + keep[0] * y[0];
            y[1] = weight[1] * y[0] + keep[1] * y[1];
            y[2] = weight[2] * y[1] + keep[2] * y[2];
            y[3] = weight[3] * y[2] + keep[3] * y[3];
            const __m128d band = y[2] - y[3];
            _mm_storeh_pd(theirBand + i, band);
            use(i, _mm_cvtsd_f64(band));
        }
        generator = g;
        other.generator = h;
        for (int k = 0; k < 4; ++k) {
            alignas(16) double states[2];
            y[k].store_aligned(states);
            own[k]->keep({0.0, 0.0, states[0]}, false);
            theirs[k]->keep({0.0, 0.0, states[1]}, false);
        }
        other.aheadCount = n;
    }

    // Drops a block the partner made ahead: back to the state before it.
    void setBack() noexcept
    {
        if (aheadCount == 0)
            return;
        aheadCount = 0;
        generator = savedGenerator;
        OnePoleLowPass* filters[] = {&lp4000, &lp2000a, &lp2000b, &lp2000c};
        for (int k = 0; k < 4; ++k)
            filters[k]->keep({0.0, 0.0, savedStates[k]}, false);
    }

    Xoshiro256Plus generator;
    OnePoleLowPass lp4000{4000.0};
    OnePoleLowPass lp2000a{2000.0};
    OnePoleLowPass lp2000b{2000.0};
    OnePoleLowPass lp2000c{2000.0};

    BandLimitedNoise* partner = nullptr;
    // A block the partner made ahead, and the state from before it.
    double ahead[aheadCapacity] = {};
    Index aheadCount = 0;
    Xoshiro256Plus savedGenerator;
    double savedStates[4] = {};
};

} // namespace Tarvel
