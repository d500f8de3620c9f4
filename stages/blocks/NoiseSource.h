// White noise from xoshiro256+ (seeded through SplitMix64), uniform in
// [-1, 1), and the band-limited noise of the tremolo and reverb containers:
// the white noise through LP4000 -> LP2000 -> LP2000, minus that result
// low-passed once more at 2000 Hz (the band between the filters).
// Call seed() once and prepare before processing; reset() clears the filters
// and keeps the generator's state.
#pragma once

#include "HeldValueSignal.h"
#include "OnePole.h"

#include "host/patchkit/Signals.h"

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
    double nextBipolar() noexcept
    {
        return static_cast<double>(static_cast<int64_t>(next() >> 11)) * 2.220446049250313e-16 - 1.0;
    }

private:
    Patchkit::RandomState state;
};

class BandLimitedNoise {
public:
    using Index = Patchkit::Index;

    void seed(double seedValue) noexcept { generator.seed(seedValue); }

    void prepare(double sampleRate, Index maxBlockSize = 0) noexcept
    {
        for (auto* f : {&lp4000, &lp2000a, &lp2000b, &lp2000c})
            f->prepare(sampleRate, maxBlockSize);
    }

    void reset() noexcept
    {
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

    Xoshiro256Plus& rng() noexcept { return generator; }

private:
    // The band sample by sample, handed to `use`. Working copies: writes
    // through `use` cannot touch them, so their state stays in registers.
    template <typename Use>
    void run(Index n, Use use) noexcept
    {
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

    Xoshiro256Plus generator;
    OnePoleLowPass lp4000{4000.0};
    OnePoleLowPass lp2000a{2000.0};
    OnePoleLowPass lp2000b{2000.0};
    OnePoleLowPass lp2000c{2000.0};
};

} // namespace Tarvel
