// The delay network's loop across time, written once for every instruction
// set: templates on the xsimd architecture, compiled by ReverbNetwork.cpp for
// SSE2 and by ReverbNetworkAvx2.cpp / ReverbNetworkAvx512.cpp with the wide
// sets (no FMA, no contraction), so each copy carries its architecture in its
// symbols. Lane k of a group is sample n + k: each lane reads its own line
// positions (a group never reads what it writes, readsBeforeGroups), runs the
// sweep at phase + k increments (uint32 lanes, wrapping as the scalar phase
// does) and makes its writes with the operations of ReverbCore's loop in its
// order. Everything here is a template on Arch or plain data; include only
// from those three units.
#pragma once

#include "reverb/ReverbNetwork.h"

#include <xsimd.hpp>

#include <immintrin.h>

#include <cstdint>

namespace Tarvel {

namespace ReverbNetwork {

using Patchkit::Index;

// Per instruction set: the index lanes (int32, one per double lane) and the
// few operations xsimd 8 does not give on them.
template <class Arch>
struct TimeLanes;

// Index lanes in the low `Width` int32s of an SSE register (a template on the
// architecture, so that each unit's copy carries its own name).
template <class Arch, Index Width>
struct SseIndices {
    using Indices = __m128i;
    static constexpr Index width = Width;
    static Indices load(const int32_t* p) noexcept { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Indices splat(int32_t v) noexcept { return _mm_set1_epi32(v); }
    static Indices add(Indices a, Indices b) noexcept { return _mm_add_epi32(a, b); }
    static Indices sub(Indices a, Indices b) noexcept { return _mm_sub_epi32(a, b); }
    static Indices bitAnd(Indices a, Indices b) noexcept { return _mm_and_si128(a, b); }
    static Indices shiftRight18(Indices a) noexcept { return _mm_srli_epi32(a, 18); }
    static int32_t firstLane(Indices a) noexcept { return _mm_cvtsi128_si32(a); }
    static bool equal(Indices a, Indices b) noexcept
    {
        constexpr int used = (1 << (4 * Width)) - 1;
        return (_mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) & used) == used;
    }
};

template <>
struct TimeLanes<xsimd::sse2> : SseIndices<xsimd::sse2, 2> {
    using Values = xsimd::batch<double, xsimd::sse2>;
    static Values toDouble(Indices a) noexcept { return _mm_cvtepi32_pd(a); }
    static Indices truncate(Values v) noexcept { return _mm_cvttpd_epi32(v); }
    static Values gather(const double* p, Indices i) noexcept
    {
        const int i0 = _mm_cvtsi128_si32(i);
        const int i1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1));
        return _mm_loadh_pd(_mm_load_sd(p + i0), p + i1);
    }
    static Values minOf(Values a, Values b) noexcept { return _mm_min_pd(a, b); }
    static Values maxOf(Values a, Values b) noexcept { return _mm_max_pd(a, b); }
    // Two lanes: no table lookup by permutation (gather() is two loads anyway).
    static constexpr bool permutes = false;
    static Values permute(Values v, Indices) noexcept { return v; }
};

#if defined(__AVX2__)
template <>
struct TimeLanes<xsimd::avx2> : SseIndices<xsimd::avx2, 4> {
    using Values = xsimd::batch<double, xsimd::avx2>;
    static Values toDouble(Indices a) noexcept { return _mm256_cvtepi32_pd(a); }
    static Indices truncate(Values v) noexcept { return _mm256_cvttpd_epi32(v); }
    static Values gather(const double* p, Indices i) noexcept
    {
        // (the masked form: the plain one leaves its start value undefined, which GCC 12 reports)
        return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), p, i, _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8);
    }
    static Values minOf(Values a, Values b) noexcept { return _mm256_min_pd(a, b); }
    static Values maxOf(Values a, Values b) noexcept { return _mm256_max_pd(a, b); }
    // Lane k takes v's lane i[k] (0..3): the two 32-bit halves of each double.
    static constexpr bool permutes = true;
    static Values permute(Values v, Indices i) noexcept
    {
        const __m256i twice = _mm256_slli_epi64(_mm256_cvtepu32_epi64(i), 1);
        const __m256i halves = _mm256_or_si256(twice, _mm256_slli_epi64(_mm256_add_epi64(twice, _mm256_set1_epi64x(1)), 32));
        return _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(v), halves));
    }
};
#endif

#if defined(__AVX512F__)
template <>
struct TimeLanes<xsimd::avx512f> {
    using Values = xsimd::batch<double, xsimd::avx512f>;
    using Indices = __m256i;
    static constexpr Index width = 8;
    static Indices load(const int32_t* p) noexcept { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static Indices splat(int32_t v) noexcept { return _mm256_set1_epi32(v); }
    static Indices add(Indices a, Indices b) noexcept { return _mm256_add_epi32(a, b); }
    static Indices sub(Indices a, Indices b) noexcept { return _mm256_sub_epi32(a, b); }
    static Indices bitAnd(Indices a, Indices b) noexcept { return _mm256_and_si256(a, b); }
    static Indices shiftRight18(Indices a) noexcept { return _mm256_srli_epi32(a, 18); }
    static Values toDouble(Indices a) noexcept { return _mm512_cvtepi32_pd(a); }
    static Indices truncate(Values v) noexcept { return _mm512_cvttpd_epi32(v); }
    static Values gather(const double* p, Indices i) noexcept { return _mm512_i32gather_pd(i, p, 8); }
    static Values minOf(Values a, Values b) noexcept { return _mm512_min_pd(a, b); }
    static Values maxOf(Values a, Values b) noexcept { return _mm512_max_pd(a, b); }
    static int32_t firstLane(Indices a) noexcept { return _mm_cvtsi128_si32(_mm256_castsi256_si128(a)); }
    static bool equal(Indices a, Indices b) noexcept { return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b)) == -1; }
    // Lane k takes v's lane i[k] (0..7).
    static constexpr bool permutes = true;
    static Values permute(Values v, Indices i) noexcept { return _mm512_permutexvar_pd(_mm512_cvtepu32_epi64(i), v); }
};
#endif

// The lanes' values stored one by one at (r + k) & mask: a group across the line's end.
template <class Arch>
inline void storeAcrossEnd(double* line, Index r, Index mask, const typename TimeLanes<Arch>::Values& v) noexcept
{
    alignas(64) double lanes[TimeLanes<Arch>::width];
    v.store_aligned(lanes);
    for (Index k = 0; k < TimeLanes<Arch>::width; ++k)
        line[(r + k) & mask] = lanes[k];
}

// DelayLine::interpolate in every lane, each at its own position. Where the
// lanes' first samples lie one after the other short of the line's end (a
// delay that holds or moves by less than a sample over the group, the usual
// case), two plain loads fetch them and the ones after them.
template <class Arch>
inline typename TimeLanes<Arch>::Values interpolateLanes(const double* samples, Index size,
                                                         typename TimeLanes<Arch>::Indices mask,
                                                         typename TimeLanes<Arch>::Indices laneSteps,
                                                         const typename TimeLanes<Arch>::Values& position) noexcept
{
    using T = TimeLanes<Arch>;
    using Values = typename T::Values;
    const auto i = T::truncate(position);
    const Values frac = position - T::toDouble(i);
    const auto at = T::bitAnd(i, mask);
    const int32_t first = T::firstLane(at);
    Values a, b;
    if (static_cast<Index>(first) + T::width < size && T::equal(at, T::add(T::splat(first), laneSteps))) {
        a = Values::load_unaligned(samples + first);
        b = Values::load_unaligned(samples + first + 1);
    } else {
        a = T::gather(samples, at);
        b = T::gather(samples, T::bitAnd(T::add(i, T::splat(1)), mask));
    }
    return a + frac * (b - a);
}

// Whole groups of samples of one network, all but the line-3 writes (see ReverbNetwork.h).
template <class Arch, bool WholeFixed>
void readGroups(Steady& s, double* y, double* sweptOut, double* feedbackOut, Index frames) noexcept
{
    using T = TimeLanes<Arch>;
    using Values = typename T::Values;
    using Indices = typename T::Indices;
    constexpr Index G = T::width;
    const Index groups = frames / G;
    int32_t steps[8] = {}, phaseSteps[8] = {};
    for (Index k = 0; k < G; ++k) {
        steps[k] = static_cast<int32_t>(k);
        phaseSteps[k] = static_cast<int32_t>(static_cast<uint32_t>(k) * s.increment);
    }
    double* const buffer1 = s.buffer1;
    double* const buffer2 = s.buffer2;
    double* const buffer3 = s.buffer3;
    const double* const table = s.table;
    const Index size = s.size, mask = s.mask;
    const Indices masks = T::splat(static_cast<int32_t>(mask));
    const Indices sizes = T::splat(static_cast<int32_t>(size));
    const Indices laneSteps = T::load(steps);
    const Indices wholeA = T::splat(static_cast<int32_t>(s.wholeA)), wholeB = T::splat(static_cast<int32_t>(s.wholeB));
    const Indices phaseGroupStep = T::splat(static_cast<int32_t>(static_cast<uint32_t>(G) * s.increment));
    const Indices fractionBits = T::splat(0x3ffff), tableMask = T::splat(16383), one = T::splat(1);
    const Values limitedA(s.limitedA), limitedB(s.limitedB), centre(s.sweptCentreMs), toSamples(s.msToSamples),
        fixedGain(s.fixedGain), longest(s.longestSwept), shortest(1.0);
    Index r = s.r;
    uint32_t firstPhase = s.phase;
    const uint32_t lastPhaseStep = static_cast<uint32_t>(G - 1) * s.increment, groupPhaseStep = static_cast<uint32_t>(G) * s.increment;
    Indices phase = T::add(T::splat(static_cast<int32_t>(s.phase)), T::load(phaseSteps));
    for (Index group = 0; group < groups; ++group) {
        const Index n = group * G;
        const Indices at = T::bitAnd(T::add(T::splat(static_cast<int32_t>(r)), laneSteps), masks);
        const Values base = T::toDouble(T::add(at, sizes));
        Values m, o;
        if constexpr (WholeFixed) {
            const Index startA = (r + size - s.wholeA) & mask, startB = (r + size - s.wholeB) & mask;
            m = startA + G <= size ? Values::load_unaligned(buffer2 + startA)
                                   : T::gather(buffer2, T::bitAnd(T::sub(T::add(at, sizes), wholeA), masks));
            o = startB + G <= size ? Values::load_unaligned(buffer1 + startB)
                                   : T::gather(buffer1, T::bitAnd(T::sub(T::add(at, sizes), wholeB), masks));
        } else {
            m = interpolateLanes<Arch>(buffer2, size, masks, laneSteps, base - limitedA);
            o = interpolateLanes<Arch>(buffer1, size, masks, laneSteps, base - limitedB);
        }
        (o + m).store_unaligned(y + n);
        // The sweep's sine: table entry (phase >> 18), interpolated by the low 18 bits.
        // Over a group the entries move on by a few at most (the sweep is slow):
        // where they and the ones after them lie in one load short of the table's
        // end, they are taken from it.
        const Indices entry = T::shiftRight18(phase);
        const uint32_t firstEntry = firstPhase >> 18, lastEntry = (firstPhase + lastPhaseStep) >> 18;
        Values a, b;
        if (T::permutes && lastEntry >= firstEntry && lastEntry + 1 - firstEntry < static_cast<uint32_t>(G) &&
            firstEntry + G <= 16384u) {
            const Values near = Values::load_unaligned(table + firstEntry);
            const Indices offset = T::sub(entry, T::splat(static_cast<int32_t>(firstEntry)));
            a = T::permute(near, offset);
            b = T::permute(near, T::add(offset, one));
        } else {
            a = T::gather(table, entry);
            b = T::gather(table, T::bitAnd(T::add(entry, one), tableMask));
        }
        firstPhase += groupPhaseStep;
        const Values sweep = a + (b - a) * T::toDouble(T::bitAnd(phase, fractionBits)) * Values(1.0 / 262143.0);
        const Values sweptDelay = (sweep - Values(1.0) + centre) * toSamples;
        // DelayLine::limitBeforeWrite: min then max, as its compares fall.
        const Values delay = T::maxOf(T::minOf(longest, sweptDelay), shortest);
        const Values sweptValue = interpolateLanes<Arch>(buffer3, size, masks, laneSteps, base - delay);
        phase = T::add(phase, phaseGroupStep);
        const Values g = (sweptValue + m + o) * Values(-0.68);
        sweptValue.store_unaligned(sweptOut + n);
        g.store_unaligned(feedbackOut + n);
        const Values to2 = (g + m) * fixedGain;
        const Values to1 = (g + o) * fixedGain;
        if (r + G <= size) {
            to2.store_unaligned(buffer2 + r);
            to1.store_unaligned(buffer1 + r);
        } else {
            storeAcrossEnd<Arch>(buffer2, r, mask, to2);
            storeAcrossEnd<Arch>(buffer1, r, mask, to1);
        }
        r = (r + G) & mask;
    }
    s.phase += static_cast<uint32_t>(groups * G) * s.increment;
}

template <class Arch>
void readGroupsOf(Steady& s, double* y, double* sweptOut, double* feedbackOut, Index frames) noexcept
{
    if (s.wholeFixed)
        readGroups<Arch, true>(s, y, sweptOut, feedbackOut, frames);
    else
        readGroups<Arch, false>(s, y, sweptOut, feedbackOut, frames);
}

// The line-3 writes of the groups readGroups() ran, from their inputs.
template <class Arch>
void writeGroups(Steady& s, const double* x, const double* swept, const double* feedback, Index frames) noexcept
{
    using Values = typename TimeLanes<Arch>::Values;
    constexpr Index G = TimeLanes<Arch>::width;
    double* const buffer3 = s.buffer3;
    const Index size = s.size, mask = s.mask;
    Index r = s.r;
    for (Index n = 0; n + G <= frames; n += G) {
        const Values in = Values::load_unaligned(x + n);
        const Values to3 = (in * Values(0.9) + Values::load_unaligned(swept + n) + Values::load_unaligned(feedback + n)) *
                           Values(0.75) * Values(1.1);
        if (r + G <= size)
            to3.store_unaligned(buffer3 + r);
        else
            storeAcrossEnd<Arch>(buffer3, r, mask, to3);
        r = (r + G) & mask;
    }
    s.r = r;
}

template <class Arch>
constexpr Kernel kernelFor() noexcept
{
    return {TimeLanes<Arch>::width, &readGroupsOf<Arch>, &writeGroups<Arch>};
}

} // namespace ReverbNetwork

} // namespace Tarvel
