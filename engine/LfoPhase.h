// The LFO's phase accumulators, in cycles: one step wraps the phase into
// 0..1, gives it out and adds the increment. advancePhase() makes n steps of
// a phase nobody reads, to the same bits as n calls of stepPhase (so a phase
// reads the same however the audio was cut into blocks), in a handful of
// operations instead of n: while the phase stays inside one binade [2^(e-1),
// 2^e) below 1, every addition rounds to the same multiple of that binade's
// last place, so m steps add m times that multiple exactly. Steps that wrap,
// change binade, meet a rounding tie or leave the normal range are taken one
// by one, as stepPhase takes them; a zero increment stops changing p after
// the steps that wrap it.
#pragma once

#include "host/patchkit/Types.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Tarvel {

inline double stepPhase(double& p, double increment) noexcept
{
    if (p < 0.0)
        p += 1.0;
    else if (p > 1.0)
        p -= 1.0;
    const double out = p;
    p += increment;
    return out;
}

inline void advancePhase(double& p, double increment, Patchkit::Index n) noexcept
{
    // Far inside the normal range, so that no value below is subnormal (the
    // engine flushes those) and every scaling by a power of two is exact.
    constexpr double smallest = 0x1p-900;
    if (increment == 0.0) {
        // Steps wrap p until it lies in 0..1; the next adds 0 (-0 becomes +0),
        // and from then on nothing changes.
        for (; n > 0 && (p < 0.0 || p > 1.0); --n)
            stepPhase(p, increment);
        if (n > 0)
            p += increment;
        return;
    }
    while (n > 0) {
        if (!(p >= smallest && p < 1.0 && increment >= smallest && increment < 0.25)) {
            stepPhase(p, increment);
            --n;
            continue;
        }
        // The binade's last place: p's exponent, 52 places down (p is normal).
        uint64_t bits = 0;
        std::memcpy(&bits, &p, sizeof bits);
        const uint64_t unitBits = ((bits >> 52) - 52) << 52;
        double unit = 0;
        std::memcpy(&unit, &unitBits, sizeof unit);
        const double units = increment / unit;           // exact: a power-of-two scaling
        const double whole = std::floor(units);
        if (units - whole == 0.5 || units >= 0x1p51) {   // a tie, or an increment not small beside p
            stepPhase(p, increment);
            --n;
            continue;
        }
        const double step = std::nearbyint(units);       // each addition adds step units
        if (step == 0.0)
            return;                                      // the increment is lost in rounding: p stays
        // Steps j with p + j step + increment below the binade's top (2^53 units)
        // round alike; two short of the bound, for the rounding of this count.
        const double room = (0x1p53 - p / unit) - units;
        const double steps = std::floor(room / step) - 2.0;
        if (!(steps >= 1.0)) {
            stepPhase(p, increment);
            --n;
            continue;
        }
        const auto taken = steps < static_cast<double>(n) ? static_cast<Patchkit::Index>(steps) : n;
        p += static_cast<double>(taken) * step * unit;   // exact: a multiple of unit inside the binade
        n -= taken;
    }
}

// A phase that nobody reads for a while: its steps are counted, with the
// increment they are taken at, and made in one go by advancePhase when the
// phase is read, when the increment changes, or once maxSteps have gathered
// (so that one catch-up stays short). Reads the same bits as stepping it.
class DeferredPhase {
public:
    static constexpr Patchkit::Index maxSteps = 4096;

    // n more steps of `increment`.
    void defer(double increment, Patchkit::Index n) noexcept
    {
        if (steps > 0 && !sameBits(increment, stepIncrement))
            catchUp();
        stepIncrement = increment;
        steps += n;
        if (steps >= maxSteps)
            catchUp();
    }
    // The phase, every step counted so far taken.
    double& current() noexcept
    {
        catchUp();
        return phase;
    }
    void catchUp() noexcept
    {
        if (steps == 0)
            return;
        advancePhase(phase, stepIncrement, steps);
        steps = 0;
    }

private:
    static bool sameBits(double a, double b) noexcept { return std::memcmp(&a, &b, sizeof a) == 0; }

    double phase = 0.0;
    double stepIncrement = 0.0;
    Patchkit::Index steps = 0;
};

} // namespace Tarvel
