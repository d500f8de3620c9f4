// The lane kernels behind VectorMath's block functions, written once for every
// instruction set: each is a template on the xsimd architecture, and each
// translation unit that compiles them (VectorMath.cpp for SSE2,
// VectorMathAvx2.cpp, VectorMathAvx512.cpp) names its architecture, so a copy
// built with wide instructions carries that architecture in its symbol and can
// never stand in for the SSE2 one at link time. Include only from those units.
//
// Every lane does the same IEEE operations in the same order whatever the lane
// count (no fused multiply-add: the wide units are built without FMA and with
// contraction off), and a lane's result depends on its own input only, so every
// instruction set gives the same bits for every block length and offset.
#pragma once

#include "host/patchkit/Types.h"
#include "stages/blocks/TimeChunkLanes.h"

#include <xsimd.hpp>

#include <cmath>
#include <cstdint>

namespace Tarvel {

namespace VectorMath {

// The weights the noise band's chunks are made with, lane j of a chunk of
// eight: the band from each white sample (fromWhite[i][j], 0 for i > j) and
// from each stage's output before the chunk (fromState[k][j]); each stage's
// output after the chunk (lanes 0 to 3; the rest 0) likewise. NoiseSource.h
// works them out from the filters.
struct NoiseBandTaps {
    double fromWhite[TimeChunks::chunkLength][TimeChunks::chunkLength] = {};
    double fromState[4][TimeChunks::chunkLength] = {};
    double stateFromWhite[TimeChunks::chunkLength][TimeChunks::chunkLength] = {};
    double stateFromState[4][TimeChunks::chunkLength] = {};
};

namespace kernels {

template <class Arch>
using Lanes = xsimd::batch<double, Arch>;
template <class Arch>
using LaneBits = xsimd::batch<int64_t, Arch>;

// Adding then subtracting 1.5 * 2^52 rounds to the nearest integer (for
// |v| < 2^51); the integer also stands in the low bits of the sum.
constexpr double roundingShifter = 6755399441055744.0;
// cos for |x| <= cosLaneLimit in the lanes: k * (pi/2 high part) stays exact.
constexpr double cosLaneLimit = 1048576.0; // 2^20

template <class Arch>
inline LaneBits<Arch> bitsOf(const Lanes<Arch>& v) noexcept
{
    return xsimd::bitwise_cast<LaneBits<Arch>>(v);
}
template <class Arch>
inline Lanes<Arch> lanesOf(const LaneBits<Arch>& b) noexcept
{
    return xsimd::bitwise_cast<Lanes<Arch>>(b);
}

// cos for |x| <= cosLaneLimit in every lane (anything, but no trap, elsewhere).
template <class Arch>
inline Lanes<Arch> cosLanes(const Lanes<Arch>& x) noexcept
{
    using L = Lanes<Arch>;
    using B = LaneBits<Arch>;
    const L shifter(roundingShifter);
    const L shifted = x * L(0.63661977236758134308) + shifter; // x * 2/pi
    const L k = shifted - shifter;
    const B quadrant = bitsOf<Arch>(shifted);
    // pi/2 in two parts: 33 bits (k times it is exact) and the rest.
    const L r = (x - k * L(1.57079632673412561417e+00)) - k * L(6.07710050650619224932e-11);
    const L z = r * r;
    auto sine = [&] {
        return r + r * z *
                       (L(-1.66666666666666324348e-01) +
                        z * (L(8.33333333332248946124e-03) +
                             z * (L(-1.98412698298579493134e-04) +
                                  z * (L(2.75573137070700676789e-06) +
                                       z * (L(-2.50507602534068634195e-08) + z * L(1.58969099521155010221e-10))))));
    };
    auto cosine = [&] {
        return L(1.0) - (L(0.5) * z -
                         z * z *
                             (L(4.16666666666666019037e-02) +
                              z * (L(-1.38888888888741095749e-03) +
                                   z * (L(2.48015872894767294178e-05) +
                                        z * (L(-2.75573143513906633035e-07) +
                                             z * (L(2.08757232129817482790e-09) + z * L(-1.13596475577881948265e-11)))))));
    };
    // Quadrant q: cos, -sin, -cos, sin.
    const B sign = ((quadrant + B(1)) & B(2)) << 62;
    // Lanes that all take the same polynomial (a slow oscillator's piece, say)
    // make only that one: +1 for an even quadrant, -1 for an odd one.
    const L parity = lanesOf<Arch>((quadrant << 63) | bitsOf<Arch>(L(1.0)));
    if (xsimd::all(parity > L(0.0)))
        return lanesOf<Arch>(bitsOf<Arch>(cosine()) ^ sign);
    if (xsimd::all(parity < L(0.0)))
        return lanesOf<Arch>(bitsOf<Arch>(sine()) ^ sign);
    const B useSine = B(0) - (quadrant & B(1));
    const B picked = (bitsOf<Arch>(sine()) & useSine) | (bitsOf<Arch>(cosine()) & ~useSine);
    return lanesOf<Arch>(picked ^ sign);
}

// tanh for every x (NaN and the infinities too) in every lane.
template <class Arch>
inline Lanes<Arch> tanhLanes(const Lanes<Arch>& x) noexcept
{
    using L = Lanes<Arch>;
    using B = LaneBits<Arch>;
    const L magnitude = xsimd::abs(x);
    // min(20, NaN) is the NaN (min gives its second operand when either is
    // NaN, in SSE2, AVX and AVX-512 alike), which then runs through to the result.
    const L y = xsimd::min(L(20.0), magnitude) * L(2.0);
    const L shifter(roundingShifter);
    const L shifted = y * L(1.44269504088896338700e+00) + shifter; // y / ln2
    const L k = shifted - shifter;
    const B kBits = bitsOf<Arch>(shifted) - bitsOf<Arch>(shifter);
    // ln2 in two parts: 32 bits (k times it is exact) and the rest.
    const L r = (y - k * L(6.93147180369123816490e-01)) - k * L(1.90821492927058770002e-10);
    // e^r - 1 = r + r^2 q(r) with q of degree 9, the polynomial closest to
    // (e^r - 1 - r) / r^2 in relative error of e^r - 1 on |r| <= ln2 / 2
    // (within 2.1e-17; Remez), in pairs (c + c' r) summed by Horner's rule in
    // r^2: as few multiplies as Horner needs but half its chain of dependent
    // steps, so that the lanes are not held up by one long sum.
    const L r2 = r * r;
    const L a0 = L(0.5000000000000007) + r * L(0.16666666666666696);
    const L a1 = L(0.0416666666665625) + r * L(0.008333333333293249);
    const L a2 = L(0.0013888888936151168) + r * L(0.0001984126998684344);
    const L a3 = L(2.480149978749534e-05) + r * L(2.7557116971828936e-06);
    const L a4 = L(2.762821644246606e-07) + r * L(2.516134446324215e-08);
    const L q = a0 + r2 * (a1 + r2 * (a2 + r2 * (a3 + r2 * a4)));
    const L expm1r = r + r2 * q;
    // e^y - 1 = 2^k (e^r - 1) + (2^k - 1), both exact scalings for k <= 58.
    // From |x| = 20 on the quotient is 1 exactly (m + 2 rounds to m).
    const L scale = lanesOf<Arch>((kBits + B(1023)) << 52);
    const L m = scale * expm1r + (scale - L(1.0));
    const L t = m / (m + L(2.0));
    return t | (x & L(-0.0)); // t >= +0: its sign bit is clear
}

// Lanes of x outside the cos lanes' range (infinities, NaN) take std::cos, lane
// by lane, over what the lanes stored at y.
template <class Arch>
inline void cosOutsideTheLanes(const Lanes<Arch>& x, double* y) noexcept
{
    using L = Lanes<Arch>;
    if (!xsimd::any(!(xsimd::abs(x) <= L(cosLaneLimit))))
        return;
    double in[L::size];
    x.store_unaligned(in);
    for (std::size_t k = 0; k < L::size; ++k)
        if (!(std::fabs(in[k]) <= cosLaneLimit))
            y[k] = std::cos(in[k]);
}

// cos batches worked on side by side, so that their independent polynomial
// chains fill each other's waits: two of SSE2's and AVX2's, four of AVX-512's
// (32 registers; a 32-sample piece is then one group). tanh keeps two: its
// division's throughput bounds it, and four measured no faster.
template <class Arch>
constexpr Patchkit::Index cosBatchesInFlight = Lanes<Arch>::size >= 8 ? 4 : 2;
constexpr Patchkit::Index tanhBatchesInFlight = 2;

// y[i] = f(x[i]) through a lane function, `group` batches at a time, then
// patch(x lanes, y) for what the lanes do not cover; the tail in a zero-padded
// batch.
template <class Arch, Patchkit::Index group, typename LaneFunction, typename Patch>
inline void forEachBatch(const double* x, double* y, Patchkit::Index n, LaneFunction lanes, Patch patch) noexcept
{
    using L = Lanes<Arch>;
    constexpr Patchkit::Index width = L::size;
    Patchkit::Index i = 0;
    for (; i + group * width <= n; i += group * width) {
        L v[group], f[group];
        for (Patchkit::Index b = 0; b < group; ++b)
            v[b] = L::load_unaligned(x + i + b * width);
        for (Patchkit::Index b = 0; b < group; ++b)
            f[b] = lanes(v[b]);
        for (Patchkit::Index b = 0; b < group; ++b)
            f[b].store_unaligned(y + i + b * width);
        for (Patchkit::Index b = 0; b < group; ++b)
            patch(v[b], y + i + b * width);
    }
    for (; i + width <= n; i += width) {
        const L v = L::load_unaligned(x + i);
        lanes(v).store_unaligned(y + i);
        patch(v, y + i);
    }
    if (i < n) {
        double tail[width] = {};
        for (Patchkit::Index k = 0; i + k < n; ++k)
            tail[k] = x[i + k];
        const L v = L::load_unaligned(tail);
        lanes(v).store_unaligned(tail);
        patch(v, tail);
        for (Patchkit::Index k = 0; i < n; ++i, ++k)
            y[i] = tail[k];
    }
}

template <class Arch>
void cosBlock(const double* x, double* y, Patchkit::Index n) noexcept
{
    forEachBatch<Arch, cosBatchesInFlight<Arch>>(
        x, y, n, [](const Lanes<Arch>& v) { return cosLanes<Arch>(v); },
        [](const Lanes<Arch>& v, double* out) { cosOutsideTheLanes<Arch>(v, out); });
}

template <class Arch>
void tanhBlock(const double* x, double* y, Patchkit::Index n) noexcept
{
    forEachBatch<Arch, tanhBatchesInFlight>(
        x, y, n, [](const Lanes<Arch>& v) { return tanhLanes<Arch>(v); }, [](const Lanes<Arch>&, double*) {});
}

// v - trunc(v) in every lane, to the bits of the scalar formula: |v| rounded
// to an integer by the shifter (exact below 2^52), one less where that rounded
// up, the sign put back; from 2^52 on (and for NaN) every value is its own
// whole part.
template <class Arch>
inline Lanes<Arch> fractionalPartLanes(const Lanes<Arch>& v) noexcept
{
    using L = Lanes<Arch>;
    const L magnitude = xsimd::abs(v);
    const L shifter(4503599627370496.0); // 2^52
    const L nearest = (magnitude + shifter) - shifter;
    const L below = nearest - xsimd::select(nearest > magnitude, L(1.0), L(0.0));
    const L whole = xsimd::select(magnitude < shifter, below, magnitude);
    return v - (whole | (v & L(-0.0)));
}

// y[i] = cos(gain * (frac(phase[i] + shift) + offset[i])), frac(v) = v - trunc(v),
// with no offset added where offset is null; cos as cosBlock gives it.
template <class Arch>
void cosOfCycleFraction(const double* phase, const double* offset, double shift, double gain, double* y,
                        Patchkit::Index n) noexcept
{
    using L = Lanes<Arch>;
    constexpr Patchkit::Index width = L::size;
    const L shiftLanes(shift), gainLanes(gain);
    auto argument = [&](const double* p, const double* o) {
        const L f = fractionalPartLanes<Arch>(L::load_unaligned(p) + shiftLanes);
        return gainLanes * (o != nullptr ? f + L::load_unaligned(o) : f);
    };
    constexpr Patchkit::Index group = cosBatchesInFlight<Arch>;
    Patchkit::Index i = 0;
    for (; i + group * width <= n; i += group * width) {
        L v[group], c[group];
        for (Patchkit::Index b = 0; b < group; ++b)
            v[b] = argument(phase + i + b * width, offset != nullptr ? offset + i + b * width : nullptr);
        for (Patchkit::Index b = 0; b < group; ++b)
            c[b] = cosLanes<Arch>(v[b]);
        for (Patchkit::Index b = 0; b < group; ++b)
            c[b].store_unaligned(y + i + b * width);
        for (Patchkit::Index b = 0; b < group; ++b)
            cosOutsideTheLanes<Arch>(v[b], y + i + b * width);
    }
    for (; i + width <= n; i += width) {
        const L v = argument(phase + i, offset != nullptr ? offset + i : nullptr);
        cosLanes<Arch>(v).store_unaligned(y + i);
        cosOutsideTheLanes<Arch>(v, y + i);
    }
    for (; i < n; i += width) {
        double p[width] = {}, o[width] = {}, out[width];
        const Patchkit::Index count = n - i < width ? n - i : width;
        for (Patchkit::Index k = 0; k < count; ++k) {
            p[k] = phase[i + k];
            o[k] = offset != nullptr ? offset[i + k] : 0.0;
        }
        const L v = argument(p, offset != nullptr ? o : nullptr);
        cosLanes<Arch>(v).store_unaligned(out);
        cosOutsideTheLanes<Arch>(v, out);
        for (Patchkit::Index k = 0; k < count; ++k)
            y[i + k] = out[k];
    }
}

// y[i] = ((w[0] x[i] + w[1] x[i - 1]) - w[2] x[i - 2]) + w[3] x[i - 3] with
// x = newest: a cubic read at a fixed delay (DelayLine's taps and order).
template <class Arch>
void fourTaps(const double* newest, double* y, Patchkit::Index n, const double* w) noexcept
{
    auto weighted = [w](auto x0, auto x1, auto x2, auto x3) {
        using T = decltype(x0);
        return T(w[0]) * x0 + T(w[1]) * x1 - T(w[2]) * x2 + T(w[3]) * x3;
    };
    using L = Lanes<Arch>;
    constexpr Patchkit::Index width = L::size;
    Patchkit::Index i = 0;
    for (; i + width <= n; i += width) {
        const double* x = newest + i;
        weighted(L::load_unaligned(x), L::load_unaligned(x - 1), L::load_unaligned(x - 2), L::load_unaligned(x - 3))
            .store_unaligned(y + i);
    }
    for (; i < n; ++i) {
        const double* x = newest + i;
        y[i] = weighted(x[0], x[-1], x[-2], x[-3]);
    }
}

// xoshiro256+: the next value of the state s[0..3], and a value as white
// noise in [-1, 1) (its upper 53 bits scaled by 2^-52, less 1; converted as a
// signed number: the same value, fewer steps). Templates on the architecture,
// so each unit's copy carries its own name (Xoshiro256Plus runs the SSE2 one).
template <class Arch>
inline uint64_t xoshiro256PlusNext(uint64_t* s) noexcept
{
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
template <class Arch>
inline double bipolarOf(uint64_t value) noexcept
{
    return static_cast<double>(static_cast<int64_t>(value >> 11)) * 2.220446049250313e-16 - 1.0;
}

// The noise floors' band over whole chunks (count a multiple of eight): white
// noise from the generator's state (four words), through four one-pole
// low-passes in a row, the band = the third's output less the fourth's,
// worked out chunk by chunk from the chunk's white samples and the four
// stages' outputs before it (state, taken and handed on), through the
// weights in t (NoiseBandTaps). Only the four stage outputs carry from one
// chunk to the next, so the chunks do not wait on each sample, and the
// generator's steps run beside the filters' arithmetic.
template <class Arch>
void noiseBand(uint64_t* generator, double* band, Patchkit::Index count, const NoiseBandTaps& t, double* state) noexcept
{
    using C = TimeChunks::Lanes<Arch>;
    using L = typename C::L;
    constexpr int registers = C::count;
    constexpr Patchkit::Index width = L::size;
    constexpr Patchkit::Index chunk = TimeChunks::chunkLength;
    uint64_t g[4] = {generator[0], generator[1], generator[2], generator[3]};
    L s[registers];
    for (int r = 0; r < registers; ++r) {
        alignas(64) double lanes[width] = {};
        for (Patchkit::Index k = 0; k < width; ++k)
            if (r * width + k < 4)
                lanes[k] = state[r * width + k];
        s[r] = L::load_aligned(lanes);
    }
    for (Patchkit::Index n = 0; n < count; n += chunk) {
        double w[chunk];
        for (double& white : w)
            white = bipolarOf<Arch>(xoshiro256PlusNext<Arch>(g));
        L fromWhite[registers], stateFromWhite[registers];
        for (int r = 0; r < registers; ++r) {
            const Patchkit::Index at = r * width;
            L b = L::load_unaligned(t.fromWhite[0] + at) * L(w[0]);
            L u = L::load_unaligned(t.stateFromWhite[0] + at) * L(w[0]);
            for (Patchkit::Index i = 1; i < chunk; ++i) {
                b = b + L::load_unaligned(t.fromWhite[i] + at) * L(w[i]);
                u = u + L::load_unaligned(t.stateFromWhite[i] + at) * L(w[i]);
            }
            fromWhite[r] = b;
            stateFromWhite[r] = u;
        }
        const L s0 = C::template lane<0>(s), s1 = C::template lane<1>(s), s2 = C::template lane<2>(s),
                s3 = C::template lane<3>(s);
        for (int r = 0; r < registers; ++r) {
            const Patchkit::Index at = r * width;
            auto fromState = [&](const double (*m)[chunk]) {
                return (L::load_unaligned(m[0] + at) * s0 + L::load_unaligned(m[1] + at) * s1) +
                       (L::load_unaligned(m[2] + at) * s2 + L::load_unaligned(m[3] + at) * s3);
            };
            (fromWhite[r] + fromState(t.fromState)).store_unaligned(band + n + at);
            s[r] = stateFromWhite[r] + fromState(t.stateFromState);
        }
    }
    for (int k = 0; k < 4; ++k)
        generator[k] = g[k];
    alignas(64) double lanes[registers * width];
    for (int r = 0; r < registers; ++r)
        s[r].store_aligned(lanes + r * width);
    for (int k = 0; k < 4; ++k)
        state[k] = lanes[k];
}

// y[i] = x[i] where |x[i]| <= limit, else +0 (NaN included); plus 0 where
// asked, which turns -0 into +0. Bit operations and one addition per lane,
// the same on every instruction set. y == x works.
template <class Arch, bool plusZero>
void keepWithinLanes(const float* x, float* y, Patchkit::Index n, float limit) noexcept
{
    using F = xsimd::batch<float, Arch>;
    constexpr Patchkit::Index width = F::size;
    const F bound(limit);
    auto kept = [&bound](const F& v) {
        const F inside = xsimd::select(xsimd::abs(v) <= bound, v, F(0.0f));
        return plusZero ? inside + F(0.0f) : inside;
    };
    Patchkit::Index i = 0;
    for (; i + 2 * width <= n; i += 2 * width) {
        const F a = F::load_unaligned(x + i), b = F::load_unaligned(x + i + width);
        kept(a).store_unaligned(y + i);
        kept(b).store_unaligned(y + i + width);
    }
    for (; i + width <= n; i += width)
        kept(F::load_unaligned(x + i)).store_unaligned(y + i);
    for (; i < n; ++i) {
        const float inside = std::fabs(x[i]) <= limit ? x[i] : 0.0f;
        y[i] = plusZero ? inside + 0.0f : inside;
    }
}

template <class Arch>
void keepWithin(const float* x, float* y, Patchkit::Index n, float limit, bool plusZero) noexcept
{
    if (plusZero)
        keepWithinLanes<Arch, true>(x, y, n, limit);
    else
        keepWithinLanes<Arch, false>(x, y, n, limit);
}

} // namespace kernels

// The block functions of one instruction set.
struct BlockKernels {
    void (*cosBlock)(const double* x, double* y, Patchkit::Index n) noexcept;
    void (*tanhBlock)(const double* x, double* y, Patchkit::Index n) noexcept;
    void (*cosOfCycleFraction)(const double* phase, const double* offset, double shift, double gain, double* y,
                               Patchkit::Index n) noexcept;
    void (*noiseBand)(uint64_t* generator, double* band, Patchkit::Index count, const NoiseBandTaps& t,
                      double* state) noexcept;
    void (*fourTaps)(const double* newest, double* y, Patchkit::Index n, const double* w) noexcept;
    void (*keepWithin)(const float* x, float* y, Patchkit::Index n, float limit, bool plusZero) noexcept;
};

template <class Arch>
constexpr BlockKernels blockKernelsFor() noexcept
{
    return {&kernels::cosBlock<Arch>, &kernels::tanhBlock<Arch>, &kernels::cosOfCycleFraction<Arch>,
            &kernels::noiseBand<Arch>, &kernels::fourTaps<Arch>, &kernels::keepWithin<Arch>};
}

} // namespace VectorMath

} // namespace Tarvel
