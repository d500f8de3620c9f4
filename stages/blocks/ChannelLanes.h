// The values of one or two channels side by side, for a stage that runs its
// twin channels in one loop: a plain double for one, the two halves of an
// SSE2 register for two. A lane's arithmetic is the IEEE double arithmetic
// of a double on its own (SSE2 has no fused operations), so two channels run
// together get exactly the bits each gets alone. Each lane reads and writes
// its own channel's buffers.
#pragma once

#include "blocks/OnePole.h"

#include "host/patchkit/Types.h"

#include <xsimd.hpp>

#include <emmintrin.h>

#include <cstddef>

namespace Tarvel {

template <std::size_t N>
struct ChannelLanes;

template <>
struct ChannelLanes<1> {
    using Value = double;
    static Value load(const double* const (&p)[1], Patchkit::Index i) noexcept { return p[0][i]; }
    static void store(double* const (&p)[1], Patchkit::Index i, Value v) noexcept { p[0][i] = v; }
    static Value loadAt(const double* const (&p)[1], const Patchkit::Index (&i)[1]) noexcept { return p[0][i[0]]; }
    static void storeAt(double* const (&p)[1], const Patchkit::Index (&i)[1], Value v) noexcept { p[0][i[0]] = v; }
    static Value join(const double (&v)[1]) noexcept { return v[0]; }
    static double lane(Value v, std::size_t) noexcept { return v; }
};

template <>
struct ChannelLanes<2> {
    using Value = xsimd::batch<double, xsimd::sse2>;
    static Value load(const double* const (&p)[2], Patchkit::Index i) noexcept
    {
        return Value(_mm_loadh_pd(_mm_load_sd(p[0] + i), p[1] + i));
    }
    static void store(double* const (&p)[2], Patchkit::Index i, Value v) noexcept
    {
        _mm_store_sd(p[0] + i, v);
        _mm_storeh_pd(p[1] + i, v);
    }
    // Each lane at its own index.
    static Value loadAt(const double* const (&p)[2], const Patchkit::Index (&i)[2]) noexcept
    {
        return Value(_mm_loadh_pd(_mm_load_sd(p[0] + i[0]), p[1] + i[1]));
    }
    static void storeAt(double* const (&p)[2], const Patchkit::Index (&i)[2], Value v) noexcept
    {
        _mm_store_sd(p[0] + i[0], v);
        _mm_storeh_pd(p[1] + i[1], v);
    }
    static Value join(const double (&v)[2]) noexcept { return Value(_mm_setr_pd(v[0], v[1])); }
    static double lane(Value v, std::size_t k) noexcept
    {
        const __m128d r = v;
        return _mm_cvtsd_f64(k == 0 ? r : _mm_unpackhi_pd(r, r));
    }
};

// Two one-pole low-passes of one channel stepped together in the two halves
// of an SSE2 register, each half's arithmetic that of its filter alone: for a
// single channel's filters that take their inputs at the same time.
struct LowPassPair {
    __m128d a, oneMinusA, y;

    static LowPassPair of(const OnePoleLowPass::Runner& low, const OnePoleLowPass::Runner& high) noexcept
    {
        return {_mm_setr_pd(low.a, high.a), _mm_setr_pd(low.oneMinusA, high.oneMinusA), _mm_setr_pd(low.y, high.y)};
    }
    __m128d operator()(__m128d x) noexcept
    {
        y = _mm_add_pd(_mm_mul_pd(a, x), _mm_mul_pd(oneMinusA, y));
        return y;
    }
    // The filter in the low half (0) or the high half (1).
    OnePoleLowPass::Runner half(int k) const noexcept
    {
        const auto pick = [k](__m128d v) { return _mm_cvtsd_f64(k == 0 ? v : _mm_unpackhi_pd(v, v)); };
        return {pick(a), pick(oneMinusA), pick(y)};
    }
};

// The one-pole low-passes of N channels stepped together, and channel k's back.
template <std::size_t N>
OnePoleLowPass::RunnerOf<typename ChannelLanes<N>::Value> joinRunners(const OnePoleLowPass::Runner (&r)[N]) noexcept
{
    double a[N], oneMinusA[N], y[N];
    for (std::size_t k = 0; k < N; ++k) {
        a[k] = r[k].a;
        oneMinusA[k] = r[k].oneMinusA;
        y[k] = r[k].y;
    }
    return {ChannelLanes<N>::join(a), ChannelLanes<N>::join(oneMinusA), ChannelLanes<N>::join(y)};
}

template <std::size_t N>
OnePoleLowPass::Runner laneRunner(const OnePoleLowPass::RunnerOf<typename ChannelLanes<N>::Value>& r,
                                  std::size_t k) noexcept
{
    return {ChannelLanes<N>::lane(r.a, k), ChannelLanes<N>::lane(r.oneMinusA, k), ChannelLanes<N>::lane(r.y, k)};
}

} // namespace Tarvel
