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

// How many of the next n steps from p each add one and the same exact amount
// (`delta`, 0 when the increment is lost in rounding and p stays), all of them
// inside p's binade below 1 (so none wraps); 0 when the next step is to be
// taken as stepPhase takes it.
inline Patchkit::Index exactSteps(double p, double increment, Patchkit::Index n, double& delta) noexcept
{
    // Far inside the normal range, so that no value below is subnormal (the
    // engine flushes those) and every scaling by a power of two is exact.
    constexpr double smallest = 0x1p-900;
    if (!(p >= smallest && p < 1.0 && increment >= smallest && increment < 0.25))
        return 0;
    // The binade's last place: p's exponent, 52 places down (p is normal), and its inverse.
    uint64_t bits = 0;
    std::memcpy(&bits, &p, sizeof bits);
    const uint64_t exponent = bits >> 52;
    const uint64_t unitBits = (exponent - 52) << 52, inverseBits = (2098 - exponent) << 52;
    double unit = 0, inverse = 0;
    std::memcpy(&unit, &unitBits, sizeof unit);
    std::memcpy(&inverse, &inverseBits, sizeof inverse);
    const double units = increment * inverse;        // exact: a power-of-two scaling
    if (units >= 0x1p51)                             // an increment not small beside p
        return 0;
    // Rounded to the nearest integer (ties to even) where the spacing is 1.
    const double step = (units + 0x1p52) - 0x1p52;   // each addition adds step units
    if (std::fabs(units - step) == 0.5)              // a tie
        return 0;
    if (step == 0.0) {
        delta = 0.0;
        return n;
    }
    // The step from p + j step stays below the binade's top (2^53 units away
    // from 0, R from p) while (j + 1) step <= R - 1: the increment lies within
    // half a unit of step (no tie), so it cannot carry the sum over. That
    // gives the run exactly: floor((R - 1) / step) steps.
    const double below = (0x1p53 - p * inverse) - 1.0; // R - 1, an exact integer below 2^52
    Patchkit::Index taken = n;
    if (!(static_cast<double>(n) * step <= below)) { // the binade ends within these steps
        // Truncated, the rounded quotient is the floor: a quotient of integers
        // below 2^52 / step lies at least 1 / step from the next integer, and
        // rounds by less than 1 / (2 step).
        const auto whole = static_cast<Patchkit::Index>(below / step);
        if (whole == 0)
            return 0;
        taken = whole;
    }
    delta = step * unit;                             // exact: a multiple of unit inside the binade
    return taken;
}

// p's sign and exponent: which binade it lies in.
inline uint64_t binadeOf(double p) noexcept
{
    uint64_t bits = 0;
    std::memcpy(&bits, &p, sizeof bits);
    return bits >> 52;
}

// Where exactSteps gives no run, or its run ends at the binade's end, the
// next step is taken as stepPhase takes it, and so are the rest of the binade's
// steps where it gives no run (a tie, an increment not small beside p): asking
// again there would give none. `each` gets every step's phase. Returns the
// steps taken (at least one, at most n).
template <typename Each>
inline Patchkit::Index stepToBinadeEnd(double& p, double increment, Patchkit::Index n, Each each) noexcept
{
    const uint64_t binade = binadeOf(p);
    Patchkit::Index taken = 0;
    do {
        each(taken, stepPhase(p, increment));
        ++taken;
    } while (taken < n && binadeOf(p) == binade);
    return taken;
}

inline void advancePhase(double& p, double increment, Patchkit::Index n) noexcept
{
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
        double delta = 0.0;
        const Patchkit::Index taken = exactSteps(p, increment, n, delta);
        if (taken > 0) {
            if (delta == 0.0)
                return;                              // the increment is lost in rounding: p stays
            p += static_cast<double>(taken) * delta; // exact, as every step inside the binade is
            n -= taken;
            if (n == 0)
                return;
        }
        n -= stepToBinadeEnd(p, increment, n, [](Patchkit::Index, double) {});
    }
}

// n steps of stepPhase, each step's phase into out, to the same bits: inside a
// binade the phases lie on a grid of exact sums, made without the chain of
// additions (so they need not wait for one another).
inline void listPhase(double& p, double increment, double* out, Patchkit::Index n) noexcept
{
    Patchkit::Index i = 0;
    while (i < n) {
        double delta = 0.0;
        const Patchkit::Index run = exactSteps(p, increment, n - i, delta);
        if (run > 0) {
            // Sixteen at a time counted from a table, so that the loop needs no
            // conversions and runs in the lanes; the rest one by one.
            static constexpr double counts[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
            Patchkit::Index from = 0;
            for (; from + 16 <= run; from += 16) {
                const double base = p + static_cast<double>(from) * delta;
                double* o = out + i + from;
                for (Patchkit::Index k = 0; k < 16; ++k)
                    o[k] = base + counts[k] * delta;
            }
            for (; from < run; ++from)
                out[i + from] = p + static_cast<double>(from) * delta;
            p += static_cast<double>(run) * delta;
            i += run;
            if (i == n)
                return;
        }
        double* rest = out + i;
        i += stepToBinadeEnd(p, increment, n - i, [rest](Patchkit::Index k, double phase) { rest[k] = phase; });
    }
}

// A phase that nobody reads for a while: its steps are counted, with the
// increment they are taken at, and made in one go by advancePhase when the
// phase is read, when the increment changes, or once maxSteps have gathered
// (so that one catch-up stays short: a few microseconds at the fastest rates;
// a few long catch-ups cost less than many short ones, which start cold).
// Reads the same bits as stepping it.
class DeferredPhase {
public:
    static constexpr Patchkit::Index maxSteps = 32768;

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
