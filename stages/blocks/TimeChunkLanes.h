// The lanes behind TimeChunks.h: a chunk of eight samples in the registers of
// each instruction set and a first-order recurrence over it. Templates on the
// xsimd architecture (the SSE2 lanes always, AVX2 and AVX-512F where the unit
// is built with them); include only from the lane kernels' units.
#pragma once

#include "stages/blocks/TimeChunks.h"

#include <xsimd.hpp>

namespace Tarvel {

namespace TimeChunks {

// A chunk of eight samples in the registers of one instruction set, and the
// moves the recurrences need: up<d> moves lane j to lane j + d, filling the
// first d lanes from `fill`; last() spreads lane 7 over every lane, lane<m>()
// lane m (of the first four).
template <class Arch>
struct Lanes;

template <>
struct Lanes<xsimd::sse2> {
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
    template <int m>
    static L lane(const L (&in)[count]) noexcept
    {
        return m % 2 == 0 ? _mm_unpacklo_pd(in[m / 2], in[m / 2]) : _mm_unpackhi_pd(in[m / 2], in[m / 2]);
    }
};

#if defined(__AVX2__)
template <>
struct Lanes<xsimd::avx2> {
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
    template <int m>
    static L lane(const L (&in)[count]) noexcept
    {
        return _mm256_permute4x64_pd(in[0], m * 0x55);
    }
};
#endif

#if defined(__AVX512F__)
template <>
struct Lanes<xsimd::avx512f> {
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
    template <int m>
    static L lane(const L (&in)[count]) noexcept
    {
        return _mm512_permutexvar_pd(_mm512_set1_epi64(m), in[0]);
    }
};
#endif

// One chunk's recurrence: y from x (every lane) and the output before the
// chunk (in every lane), as the comment in TimeChunks.h gives it.
template <class Arch>
inline void recurrence(const typename Lanes<Arch>::L (&x)[Lanes<Arch>::count], const Taps& t,
                       const typename Lanes<Arch>::L& before, typename Lanes<Arch>::L (&y)[Lanes<Arch>::count]) noexcept
{
    using C = Lanes<Arch>;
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

} // namespace TimeChunks

} // namespace Tarvel
