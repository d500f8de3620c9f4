// The 4x saturator's two block loops, written once for every instruction set:
// templates on the xsimd architecture, compiled by Tanh4xSaturator.cpp for
// SSE2 and by Tanh4xSaturatorAvx2.cpp / Tanh4xSaturatorAvx512.cpp with the
// wide sets (no FMA, no contraction), so each copy carries its architecture in
// its symbols. Every lane and every sample does the same IEEE operations in
// the same order whatever the lane count: every set gives the same bits.
// Everything here is a template on Arch or plain data; include only from those
// three units.
#pragma once

#include "host/patchkit/Types.h"

#include <xsimd.hpp>

namespace Tarvel {

namespace Tanh4xKernels {

using Patchkit::Index;

// Each sequence with its history in front: x[k + 3] is the block's k-th input,
// half/threeQuarter/full likewise, quarter[k + 1] is its k-th quarter point.
struct Sequences {
    const double* x;
    double* half;
    double* threeQuarter;
    double* full;
    double* quarter;
};

// The DC blocker's last input and output, and the owner's one-pole low-pass
// (y = a x + oneMinusA y) whose complement follows the blocker where asked.
struct Blocker {
    double lastIn, lastOut;
};
struct LowPass {
    double a, oneMinusA, y;
};

constexpr double blockerPole = 0.9997;

// The Hermite segment from x2 (t = 0) to x1 (t = 1) at four points per sample.
template <class Arch>
void interpolationPoints(const Sequences& s, Index frames) noexcept
{
    const double* x = s.x;
    for (Index n = 0; n < frames; ++n) {
        const double x0 = x[n + 3], x1 = x[n + 2], x2 = x[n + 1], x3 = x[n];
        const double c1 = 0.5 * (x1 - x3);
        const double c2 = x3 - 2.5 * x2 + 2.0 * x1 - 0.5 * x0;
        const double c3 = 1.5 * (x2 - x1) + 0.5 * (x0 - x3);
        s.half[n + 3] = c3 * (0.5 * 0.25) + c2 * 0.25 + c1 * 0.5 + x2;
        s.threeQuarter[n + 3] = c3 * (0.75 * 0.5625) + c2 * 0.5625 + c1 * 0.75 + x2;
        s.quarter[n + 1] = c3 * (0.25 * 0.0625) + c2 * 0.0625 + c1 * 0.25 + x2;
        s.full[n + 3] = x1;
    }
}

// Hermite segment of four points read newest first (p0 newest), evaluated
// from p1 (s = 0) back towards p2 (s = 1); on one sample or on a batch.
template <class Arch, typename T>
inline T segmentAt(T p0, T p1, T p2, T p3, T s, T s2, T s3) noexcept
{
    const T d1 = T(0.5) * (p2 - p0);
    const T d2 = p0 - T(2.5) * p1 + T(2.0) * p2 - T(0.5) * p3;
    const T d3 = T(1.5) * (p1 - p2) + T(0.5) * (p3 - p0);
    return d3 * s3 + d2 * s2 + d1 * s + p1;
}

// The four estimates of the instant 0.75 samples before x2, averaged: the
// streams and the quarter points read at sample n.
template <class Arch, typename T, typename Load>
inline T averagedEstimate(Load load, const Sequences& s, Index n) noexcept
{
    const T halfEstimate = segmentAt<Arch>(load(s.half + n + 3), load(s.half + n + 2), load(s.half + n + 1), load(s.half + n),
                                    T(0.25), T(0.0625), T(0.25 * 0.0625));
    const T threeQuarterEstimate = segmentAt<Arch>(load(s.threeQuarter + n + 3), load(s.threeQuarter + n + 2),
                                            load(s.threeQuarter + n + 1), load(s.threeQuarter + n), T(0.5), T(0.25),
                                            T(0.5 * 0.25));
    const T fullEstimate = segmentAt<Arch>(load(s.full + n + 3), load(s.full + n + 2), load(s.full + n + 1), load(s.full + n),
                                    T(0.75), T(0.5625), T(0.75 * 0.5625));
    return T(0.25) * (halfEstimate + load(s.quarter + n) + threeQuarterEstimate + fullEstimate);
}

// What follows the DC blocker: nothing, or x - LP(x) of the owner's low-pass
// with the sample plus 0 going in (the sums the owner runs on a sum of its
// saturators' outputs).
template <class Arch>
struct AsBlocked {
    double operator()(double sample) const noexcept { return sample; }
};
template <class Arch>
struct HighPassed {
    LowPass lowPass;
    double operator()(double sample) noexcept
    {
        const double sum = sample + 0.0;
        lowPass.y = lowPass.a * sum + lowPass.oneMinusA * lowPass.y;
        return sum - lowPass.y;
    }
};

// Each stream read back to the instant 0.75 samples before x2, where the
// previous step's quarter-point value also lies; the four averaged, then the
// DC blocker, then `after`. A batch of samples' estimates at a time, worked
// out while the blocker's recurrence waits on its previous step. The states
// are worked on in local copies, which stay in registers (stores to out
// cannot touch them).
template <class Arch, typename After>
inline void readBackBlocked(const Sequences& s, double* out, Index frames, Blocker& state, After& after) noexcept
{
    using L = xsimd::batch<double, Arch>;
    constexpr Index width = L::size;
    auto loadLanes = [](const double* p) { return L::load_unaligned(p); };
    auto loadOne = [](const double* p) { return *p; };
    After finish = after;
    double lastIn = state.lastIn, lastOut = state.lastOut;
    auto block = [&](double average) {
        const double blocked = average - lastIn + blockerPole * lastOut;
        lastIn = average;
        lastOut = blocked;
        return blocked;
    };
    Index n = 0;
    for (; n + width <= frames; n += width) {
        alignas(L::arch_type::alignment()) double average[width];
        averagedEstimate<Arch, L>(loadLanes, s, n).store_aligned(average);
        for (Index k = 0; k < width; ++k)
            out[n + k] = finish(block(average[k]));
    }
    for (; n < frames; ++n)
        out[n] = finish(block(averagedEstimate<Arch, double>(loadOne, s, n)));
    state = {lastIn, lastOut};
    after = finish;
}

// The blocked samples as they are, or through the owner's high-pass.
template <class Arch>
void readBack(const Sequences& s, double* out, Index frames, Blocker& state, LowPass* highPass) noexcept
{
    if (highPass == nullptr) {
        AsBlocked<Arch> asBlocked;
        readBackBlocked<Arch>(s, out, frames, state, asBlocked);
        return;
    }
    HighPassed<Arch> highPassed{*highPass};
    readBackBlocked<Arch>(s, out, frames, state, highPassed);
    *highPass = highPassed.lowPass;
}

struct Table {
    void (*interpolationPoints)(const Sequences& s, Index frames) noexcept;
    void (*readBack)(const Sequences& s, double* out, Index frames, Blocker& state, LowPass* highPass) noexcept;
};

template <class Arch>
constexpr Table tableFor() noexcept
{
    return {&interpolationPoints<Arch>, &readBack<Arch>};
}

} // namespace Tanh4xKernels

} // namespace Tarvel
