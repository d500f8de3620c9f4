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

// A chunk of eight samples in the registers of one instruction set, and the
// moves the recurrences need: up<d> moves lane j to lane j + d, filling the
// first d lanes from `fill`; last() spreads lane 7 over every lane.
template <class Arch>
struct ChunkLanes;

template <>
struct ChunkLanes<xsimd::sse2> {
    using L = xsimd::batch<double, xsimd::sse2>;
    static constexpr int count = 4;
    template <int d>
    static void up(const L (&in)[count], L (&out)[count], const L& fill) noexcept
    {
        for (int r = 0; r < count; ++r) {
            if constexpr (d % 2 == 0)
                out[r] = r >= d / 2 ? in[r - d / 2] : fill;
            else
                out[r] = _mm_shuffle_pd(r > 0 ? in[r - 1] : fill, in[r], 1);
        }
    }
    static L last(const L (&in)[count]) noexcept { return _mm_unpackhi_pd(in[3], in[3]); }
};

#if defined(__AVX2__)
template <>
struct ChunkLanes<xsimd::avx2> {
    using L = xsimd::batch<double, xsimd::avx2>;
    static constexpr int count = 2;
    template <int d>
    static void up(const L (&in)[count], L (&out)[count], const L& fill) noexcept
    {
        for (int r = 0; r < count; ++r) {
            const __m256d before = r > 0 ? in[r - 1] : fill;
            if constexpr (d == 4) {
                out[r] = before;
            } else {
                // the lower half from before's upper half, the upper half from in's lower half
                const __m256d across = _mm256_permute2f128_pd(in[r], before, 0x03);
                out[r] = d == 2 ? across : _mm256_shuffle_pd(across, in[r], 5);
            }
        }
    }
    static L last(const L (&in)[count]) noexcept { return _mm256_permute4x64_pd(in[1], 0xFF); }
};
#endif

#if defined(__AVX512F__)
template <>
struct ChunkLanes<xsimd::avx512f> {
    using L = xsimd::batch<double, xsimd::avx512f>;
    static constexpr int count = 1;
    template <int d>
    static void up(const L (&in)[count], L (&out)[count], const L& fill) noexcept
    {
        // (the zero-masked form: the plain one starts from an undefined value, which GCC 12 reports)
        out[0] = _mm512_castsi512_pd(
            _mm512_maskz_alignr_epi64(0xFF, _mm512_castpd_si512(in[0]), _mm512_castpd_si512(fill), 8 - d));
    }
    static L last(const L (&in)[count]) noexcept { return _mm512_permutexvar_pd(_mm512_set1_epi64(7), in[0]); }
};
#endif

// One chunk's recurrence: y from x (every lane) and the output before the
// chunk (in every lane).
template <class Arch>
inline void chunkRecurrence(const typename ChunkLanes<Arch>::L (&x)[ChunkLanes<Arch>::count], const ChunkTaps& t,
                            const typename ChunkLanes<Arch>::L& before,
                            typename ChunkLanes<Arch>::L (&y)[ChunkLanes<Arch>::count]) noexcept
{
    using C = ChunkLanes<Arch>;
    using L = typename C::L;
    constexpr int count = C::count;
    const L zero(0.0), gain(t.gain), pole(t.pole), pole2(t.pole2), pole4(t.pole4);
    L sum[count], moved[count];
    for (int r = 0; r < count; ++r)
        sum[r] = gain * x[r];
    C::template up<1>(sum, moved, zero);
    for (int r = 0; r < count; ++r)
        sum[r] = sum[r] + pole * moved[r];
    C::template up<2>(sum, moved, zero);
    for (int r = 0; r < count; ++r)
        sum[r] = sum[r] + pole2 * moved[r];
    C::template up<4>(sum, moved, zero);
    for (int r = 0; r < count; ++r)
        sum[r] = sum[r] + pole4 * moved[r];
    for (int r = 0; r < count; ++r)
        y[r] = sum[r] + L::load_unaligned(t.carry + r * L::size) * before;
}

// A chunk from its blocker inputs e: the blocked samples and, where lowPass
// is given, the low-passed s = blocked + 0 and s - LP(s) into out; the
// outputs before the chunk are taken and handed on in every lane.
template <class Arch>
struct ChunkResult {
    using L = typename ChunkLanes<Arch>::L;
    L blocked[ChunkLanes<Arch>::count], lowPassed[ChunkLanes<Arch>::count], out[ChunkLanes<Arch>::count];
};

template <class Arch>
inline void chunkOutputs(const typename ChunkLanes<Arch>::L (&e)[ChunkLanes<Arch>::count], const ChunkTaps& blocker,
                         const ChunkTaps* lowPass, typename ChunkLanes<Arch>::L& blockerBefore,
                         typename ChunkLanes<Arch>::L& lowPassBefore, ChunkResult<Arch>& result) noexcept
{
    using C = ChunkLanes<Arch>;
    using L = typename C::L;
    constexpr int count = C::count;
    chunkRecurrence<Arch>(e, blocker, blockerBefore, result.blocked);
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
    chunkRecurrence<Arch>(sum, *lowPass, lowPassBefore, result.lowPassed);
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
    using C = ChunkLanes<Arch>;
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
    void (*interpolationPoints)(const Sequences& s, Index frames) noexcept;
    void (*readBack)(const Sequences& s, double* out, Index frames, TimeChunk& c, const ChunkTaps& blocker,
                     const ChunkTaps* lowPass) noexcept;
};

template <class Arch>
constexpr Table tableFor() noexcept
{
    return {&interpolationPoints<Arch>, &readBack<Arch>};
}

} // namespace Tanh4xKernels

} // namespace Tarvel
