// White noise from xoshiro256+ (seeded through SplitMix64), uniform in
// [-1, 1), and the band-limited noise of the tremolo and reverb containers:
// the white noise through LP4000 -> LP2000 -> LP2000, minus that result
// low-passed once more at 2000 Hz (the band between the filters).
// Call seed() once and prepare before processing; reset() clears the filters
// and keeps the generator's state.
#pragma once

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

    // Upper 53 bits scaled by 2^-52, less 1.
    double nextBipolar() noexcept { return static_cast<double>(next() >> 11) * 2.220446049250313e-16 - 1.0; }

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
        // Working copies: writes to out cannot touch them, so their state
        // stays in registers through the loop.
        Xoshiro256Plus g = generator;
        OnePoleLowPass a = lp4000, b = lp2000a, c = lp2000b, d = lp2000c;
        for (Index i = 0; i < n; ++i) {
            const double shaped = c.processSample(b.processSample(a.processSample(g.nextBipolar())));
            out[i] = shaped - d.processSample(shaped);
        }
        generator = g;
        lp4000 = a;
        lp2000a = b;
        lp2000b = c;
        lp2000c = d;
    }

    // Adds the band times gate[i] times gain[i] to io[i]: the containers'
    // noise floor. scratch receives the band.
    void addGated(double* io, const double* gate, const double* gain, double* scratch, Index n) noexcept
    {
        process(scratch, n);
        for (Index i = 0; i < n; ++i)
            io[i] += scratch[i] * gate[i] * gain[i];
    }

    Xoshiro256Plus& rng() noexcept { return generator; }

private:
    Xoshiro256Plus generator;
    OnePoleLowPass lp4000{4000.0};
    OnePoleLowPass lp2000a{2000.0};
    OnePoleLowPass lp2000b{2000.0};
    OnePoleLowPass lp2000c{2000.0};
};

} // namespace Tarvel
