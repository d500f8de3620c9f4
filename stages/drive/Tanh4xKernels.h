// The 4x saturator's two block loops, written once for every instruction set:
// templates on the xsimd architecture, compiled by Tanh4xSaturator.cpp for
// SSE2 and by Tanh4xSaturatorAvx2.cpp / Tanh4xSaturatorAvx512.cpp with the
// wide sets (no FMA, no contraction), so each copy carries its architecture in
// its symbols. Every lane and every sample does the same IEEE operations in
// the same order whatever the lane count: every set gives the same bits.
// Everything here is a template on Arch or plain data; include only from those
// three units.
#pragma once

#include "drive/Tanh4xChunks.h"
#include "host/patchkit/Types.h"
#include "stages/blocks/TimeChunkLanes.h"
#include "stages/blocks/VectorMathKernels.h"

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

constexpr double blockerPole = 0.9997;

// The cubic Hermite segment through four points, at a fixed place t, as one
// weight per point: from x2 (t = 0) to x1 (t = 1) with x3 before and x0 after,
//   w0 = (t^3 - t^2) / 2, w1 = (-3 t^3 + 4 t^2 + t) / 2,
//   w2 = (3 t^3 - 5 t^2 + 2) / 2, w3 = (-t^3 + 2 t^2 - t) / 2.
// At t = 1/4, 1/2 and 3/4 every weight is a short binary fraction (exact):
//   1/4: -3/128, 29/128, 111/128, -9/128;  1/2: -1/16, 9/16, 9/16, -1/16.
// (3/4 is 1/4 mirrored.)
template <typename T>
inline T quarterOfTheWay(T far, T to, T from, T before) noexcept
{
    return (T(29.0 / 128.0) * to + T(111.0 / 128.0) * from) + (T(-3.0 / 128.0) * far + T(-9.0 / 128.0) * before);
}
template <typename T>
inline T halfWay(T far, T to, T from, T before) noexcept
{
    return T(9.0 / 16.0) * (to + from) - T(1.0 / 16.0) * (far + before);
}

// The segment from x2 (t = 0) to x1 (t = 1) at four points per sample (the
// point at t = 1 is x1 itself), saturated: tanh as VectorMath's tanhBlock
// gives it. A block of at least one batch runs in batches only, the last one
// overlapping the one before where the block is not a whole number of them
// (its samples' points come out the same again); a shorter one point by
// point, then tanh in a padded batch.
template <class Arch>
void saturatedPoints(const Sequences& s, Index frames) noexcept
{
    using L = xsimd::batch<double, Arch>;
    constexpr Index width = L::size;
    const double* const x = s.x;
    double* const half = s.half;
    double* const threeQuarter = s.threeQuarter;
    double* const full = s.full;
    double* const quarter = s.quarter;
    if (frames < width) {
        for (Index n = 0; n < frames; ++n) {
            const double x0 = x[n + 3], x1 = x[n + 2], x2 = x[n + 1], x3 = x[n];
            half[n + 3] = halfWay(x0, x1, x2, x3);
            threeQuarter[n + 3] = quarterOfTheWay(x3, x2, x1, x0);
            quarter[n + 1] = quarterOfTheWay(x0, x1, x2, x3);
            full[n + 3] = x1;
        }
        VectorMath::kernels::tanhBlock<Arch>(half + 3, half + 3, frames);
        VectorMath::kernels::tanhBlock<Arch>(threeQuarter + 3, threeQuarter + 3, frames);
        VectorMath::kernels::tanhBlock<Arch>(quarter + 1, quarter + 1, frames);
        VectorMath::kernels::tanhBlock<Arch>(full + 3, full + 3, frames);
        return;
    }
    for (Index n = 0;; n += width) {
        if (n + width > frames)
            n = frames - width;
        const L x0 = L::load_unaligned(x + n + 3), x1 = L::load_unaligned(x + n + 2), x2 = L::load_unaligned(x + n + 1),
                x3 = L::load_unaligned(x + n);
        const L h = VectorMath::kernels::tanhLanes<Arch>(halfWay(x0, x1, x2, x3));
        const L t = VectorMath::kernels::tanhLanes<Arch>(quarterOfTheWay(x3, x2, x1, x0));
        const L q = VectorMath::kernels::tanhLanes<Arch>(quarterOfTheWay(x0, x1, x2, x3));
        const L f = VectorMath::kernels::tanhLanes<Arch>(x1);
        h.store_unaligned(half + n + 3);
        t.store_unaligned(threeQuarter + n + 3);
        q.store_unaligned(quarter + n + 1);
        f.store_unaligned(full + n + 3);
        if (n + width == frames)
            break;
    }
}

// The four estimates of the instant 0.75 samples before x2, averaged: the
// streams and the quarter points read at sample n (newest first, each stream
// read back from its sample n + 2 towards n + 1), the quarter of the average
// taken in every weight.
template <class Arch, typename T, typename Load>
inline T averagedEstimate(Load load, const Sequences& s, Index n) noexcept
{
    auto quarterBack = [&](const double* p, T w0, T w1, T w2, T w3) {
        return (w1 * load(p + n + 2) + w2 * load(p + n + 1)) + (w0 * load(p + n + 3) + w3 * load(p + n));
    };
    const T halfEstimate = quarterBack(s.half, T(-9.0 / 512.0), T(111.0 / 512.0), T(29.0 / 512.0), T(-3.0 / 512.0));
    const T threeQuarterEstimate = T(9.0 / 64.0) * (load(s.threeQuarter + n + 2) + load(s.threeQuarter + n + 1)) -
                                   T(1.0 / 64.0) * (load(s.threeQuarter + n + 3) + load(s.threeQuarter + n));
    const T fullEstimate = quarterBack(s.full, T(-3.0 / 512.0), T(29.0 / 512.0), T(111.0 / 512.0), T(-9.0 / 512.0));
    return ((halfEstimate + T(0.25) * load(s.quarter + n)) + threeQuarterEstimate) + fullEstimate;
}

// A chunk from its blocker inputs e: the blocked samples and, where lowPass
// is given, the low-passed s = blocked + 0 and s - LP(s) into out; the
// outputs before the chunk are taken and handed on in every lane.
template <class Arch>
struct ChunkResult {
    using L = typename TimeChunks::Lanes<Arch>::L;
    static constexpr int count = TimeChunks::Lanes<Arch>::count;
    L blocked[count], lowPassed[count], out[count];
};

template <class Arch>
inline void chunkOutputs(const typename TimeChunks::Lanes<Arch>::L (&e)[TimeChunks::Lanes<Arch>::count],
                         const ChunkTaps& blocker, const ChunkTaps* lowPass, typename TimeChunks::Lanes<Arch>::L& blockerBefore,
                         typename TimeChunks::Lanes<Arch>::L& lowPassBefore, ChunkResult<Arch>& result) noexcept
{
    using C = TimeChunks::Lanes<Arch>;
    using L = typename C::L;
    constexpr int count = C::count;
    TimeChunks::recurrence<Arch>(e, blocker, blockerBefore, result.blocked);
    blockerBefore = C::last(result.blocked);
    if (lowPass == nullptr) {
        for (int r = 0; r < count; ++r) {
            result.out[r] = result.blocked[r];
            result.lowPassed[r] = L(0.0); // not looked at
        }
        return;
    }
    L sum[count];
    for (int r = 0; r < count; ++r)
        sum[r] = result.blocked[r] + L(0.0);
    TimeChunks::recurrence<Arch>(sum, *lowPass, lowPassBefore, result.lowPassed);
    lowPassBefore = C::last(result.lowPassed);
    for (int r = 0; r < count; ++r)
        result.out[r] = sum[r] - result.lowPassed[r];
}

// Each stream read back to the instant 0.75 samples before x2, where the
// previous step's quarter-point value also lies; the four averaged, then the
// DC blocker, then, where lowPass is given, s - LP(s) with s = the blocked
// sample + 0 (the sums the owner runs on a sum of its saturators' outputs).
template <class Arch>
void readBack(const Sequences& s, double* out, Index frames, TimeChunk& c, const ChunkTaps& blocker,
              const ChunkTaps* lowPass) noexcept
{
    using C = TimeChunks::Lanes<Arch>;
    using L = typename C::L;
    constexpr int count = C::count;
    constexpr Index width = L::size;
    auto loadLanes = [](const double* p) { return L::load_unaligned(p); };
    auto loadOne = [](const double* p) { return *p; };

    // Samples start..end of the chunk under way, through its stored inputs;
    // the outputs of the lanes past `end` are not looked at.
    auto partOfChunk = [&](Index n, Index end) {
        const Index start = c.filled;
        for (Index j = start; j < end; ++j) {
            const double average = averagedEstimate<Arch, double>(loadOne, s, n + j - start);
            c.blockerIn[j] = average - c.lastAverage;
            c.lastAverage = average;
        }
        L e[count];
        for (int r = 0; r < count; ++r)
            e[r] = L::load_unaligned(c.blockerIn + r * width);
        L blockerBefore(c.blockerBefore), lowPassBefore(c.lowPassBefore);
        ChunkResult<Arch> result;
        chunkOutputs<Arch>(e, blocker, lowPass, blockerBefore, lowPassBefore, result);
        alignas(64) double lanes[3][chunkLength];
        for (int r = 0; r < count; ++r) {
            result.out[r].store_aligned(lanes[0] + r * width);
            result.blocked[r].store_aligned(lanes[1] + r * width);
            result.lowPassed[r].store_aligned(lanes[2] + r * width);
        }
        for (Index j = start; j < end; ++j)
            out[n + j - start] = lanes[0][j];
        c.lastBlocked = lanes[1][end - 1];
        if (lowPass != nullptr)
            c.lastLowPassed = lanes[2][end - 1];
        if (end == chunkLength) {
            c.blockerBefore = lanes[1][chunkLength - 1];
            if (lowPass != nullptr)
                c.lowPassBefore = lanes[2][chunkLength - 1];
            c.filled = 0;
        } else {
            c.filled = end;
        }
        return end - start;
    };

    Index n = 0;
    if (c.filled != 0)
        n += partOfChunk(0, c.filled + frames < chunkLength ? c.filled + frames : chunkLength);
    if (n + chunkLength <= frames) {
        // Whole chunks in registers.
        L lastAverage(c.lastAverage), blockerBefore(c.blockerBefore), lowPassBefore(c.lowPassBefore);
        L averages[count], previous[count], e[count];
        ChunkResult<Arch> result;
        for (; n + chunkLength <= frames; n += chunkLength) {
            for (int r = 0; r < count; ++r)
                averages[r] = averagedEstimate<Arch, L>(loadLanes, s, n + r * width);
            C::template up<1>(averages, previous, lastAverage);
            lastAverage = C::last(averages);
            for (int r = 0; r < count; ++r)
                e[r] = averages[r] - previous[r];
            chunkOutputs<Arch>(e, blocker, lowPass, blockerBefore, lowPassBefore, result);
            for (int r = 0; r < count; ++r)
                result.out[r].store_unaligned(out + n + r * width);
        }
        alignas(64) double lane[width];
        lastAverage.store_aligned(lane);
        c.lastAverage = lane[0];
        blockerBefore.store_aligned(lane);
        c.blockerBefore = c.lastBlocked = lane[0];
        if (lowPass != nullptr) {
            lowPassBefore.store_aligned(lane);
            c.lowPassBefore = c.lastLowPassed = lane[0];
        }
    }
    if (n < frames)
        partOfChunk(n, frames - n);
}

struct Table {
    void (*saturatedPoints)(const Sequences& s, Index frames) noexcept;
    void (*readBack)(const Sequences& s, double* out, Index frames, TimeChunk& c, const ChunkTaps& blocker,
                     const ChunkTaps* lowPass) noexcept;
};

template <class Arch>
constexpr Table tableFor() noexcept
{
    return {&saturatedPoints<Arch>, &readBack<Arch>};
}

} // namespace Tanh4xKernels

} // namespace Tarvel
