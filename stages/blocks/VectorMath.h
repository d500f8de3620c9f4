// cos and tanh over whole blocks, two samples at a time in SIMD lanes
// (xsimd batches; the build targets the x86-64 baseline, so SSE2 on every
// Linux and Windows machine and the same code path on both, no dispatch).
// Plain IEEE double arithmetic, no fused multiply-add: the lanes give the same
// bits wherever they run.
//
// Error bounds, checked over the whole input range by the block tests:
//   cosBlock:  |cosBlock(x) - cos(x)| <= 4e-16 for every double x. The lanes
//              reduce |x| <= 2^20 by pi/2 in two parts (exact to ~1e-20 there)
//              and evaluate the classic minimax sine and cosine kernels on
//              |r| <= pi/4 (each within 2^-58 of the function); larger, infinite
//              or NaN inputs go through std::cos.
//   tanhBlock: |tanhBlock(x) - tanh(x)| <= 4e-16 for every double x; the
//              relative error stays within a few units of the last place down to
//              the smallest inputs. tanh = m / (m + 2) with m = e^2|x| - 1 from
//              a degree-13 Taylor sum on |r| <= ln2 / 2 (remainder below 6e-18),
//              summed by Estrin's scheme;
//              +-1 from |x| = 20 on (the infinities too), NaN kept, all in
//              the lanes.
// Out of place or in place (y == x) both work.
#pragma once

#include "host/patchkit/Types.h"

#include <xsimd.hpp>

#include <cmath>
#include <cstdint>

namespace Tarvel {

namespace VectorMath {

using Lanes = xsimd::batch<double>;
using LaneBits = xsimd::batch<int64_t>;
constexpr Patchkit::Index laneCount = Lanes::size;

// Adding then subtracting 1.5 * 2^52 rounds to the nearest integer (for
// |v| < 2^51); the integer also stands in the low bits of the sum.
constexpr double roundingShifter = 6755399441055744.0;

inline LaneBits bitsOf(const Lanes& v) noexcept { return xsimd::bitwise_cast<LaneBits>(v); }
inline Lanes lanesOf(const LaneBits& b) noexcept { return xsimd::bitwise_cast<Lanes>(b); }

// cos for |x| <= cosLaneLimit in every lane.
constexpr double cosLaneLimit = 1048576.0; // 2^20: k * (pi/2 high part) stays exact

inline Lanes cosLanes(const Lanes& x) noexcept
{
    const Lanes shifter(roundingShifter);
    const Lanes shifted = x * Lanes(0.63661977236758134308) + shifter; // x * 2/pi
    const Lanes k = shifted - shifter;
    const LaneBits quadrant = bitsOf(shifted);
    // pi/2 in two parts: 33 bits (k times it is exact) and the rest.
    const Lanes r = (x - k * Lanes(1.57079632673412561417e+00)) - k * Lanes(6.07710050650619224932e-11);
    const Lanes z = r * r;
    const Lanes sine =
        r + r * z *
                (Lanes(-1.66666666666666324348e-01) +
                 z * (Lanes(8.33333333332248946124e-03) +
                      z * (Lanes(-1.98412698298579493134e-04) +
                           z * (Lanes(2.75573137070700676789e-06) +
                                z * (Lanes(-2.50507602534068634195e-08) + z * Lanes(1.58969099521155010221e-10))))));
    const Lanes cosine =
        Lanes(1.0) - (Lanes(0.5) * z -
                      z * z *
                          (Lanes(4.16666666666666019037e-02) +
                           z * (Lanes(-1.38888888888741095749e-03) +
                                z * (Lanes(2.48015872894767294178e-05) +
                                     z * (Lanes(-2.75573143513906633035e-07) +
                                          z * (Lanes(2.08757232129817482790e-09) + z * Lanes(-1.13596475577881948265e-11)))))));
    // Quadrant q: cos, -sin, -cos, sin.
    const LaneBits useSine = LaneBits(0) - (quadrant & LaneBits(1));
    const LaneBits picked = (bitsOf(sine) & useSine) | (bitsOf(cosine) & ~useSine);
    const LaneBits sign = ((quadrant + LaneBits(1)) & LaneBits(2)) << 62;
    return lanesOf(picked ^ sign);
}

// tanh for every x (NaN and the infinities too) in every lane.
inline Lanes tanhLanes(const Lanes& x) noexcept
{
    const Lanes magnitude = xsimd::abs(x);
    // min(20, NaN) is the NaN (SSE2's min gives its second operand when
    // either is NaN), which then runs through to the result.
    const Lanes y = xsimd::min(Lanes(20.0), magnitude) * Lanes(2.0);
    const Lanes shifter(roundingShifter);
    const Lanes shifted = y * Lanes(1.44269504088896338700e+00) + shifter; // y / ln2
    const Lanes k = shifted - shifter;
    const LaneBits kBits = bitsOf(shifted) - bitsOf(shifter);
    // ln2 in two parts: 32 bits (k times it is exact) and the rest.
    const Lanes r = (y - k * Lanes(6.93147180369123816490e-01)) - k * Lanes(1.90821492927058770002e-10);
    // e^r - 1 = r + r^2 q(r), q(r) = 1/2! + r/3! + ... + r^11/13!, by Estrin's
    // scheme (pairs, then powers r^2, r^4, r^8): a short chain of dependent
    // operations, so that the lanes are not held up by one long Horner sum.
    const Lanes r2 = r * r;
    const Lanes r4 = r2 * r2;
    const Lanes r8 = r4 * r4;
    const Lanes a0 = Lanes(1.0 / 2.0) + r * Lanes(1.0 / 6.0);
    const Lanes a1 = Lanes(1.0 / 24.0) + r * Lanes(1.0 / 120.0);
    const Lanes a2 = Lanes(1.0 / 720.0) + r * Lanes(1.0 / 5040.0);
    const Lanes a3 = Lanes(1.0 / 40320.0) + r * Lanes(1.0 / 362880.0);
    const Lanes a4 = Lanes(1.0 / 3628800.0) + r * Lanes(1.0 / 39916800.0);
    const Lanes a5 = Lanes(1.0 / 479001600.0) + r * Lanes(1.0 / 6227020800.0);
    const Lanes q = (a0 + a1 * r2) + (a2 + a3 * r2) * r4 + (a4 + a5 * r2) * r8;
    const Lanes expm1r = r + r2 * q;
    // e^y - 1 = 2^k (e^r - 1) + (2^k - 1), both exact scalings for k <= 58.
    const Lanes scale = lanesOf((kBits + LaneBits(1023)) << 52);
    const Lanes m = scale * expm1r + (scale - Lanes(1.0));
    const Lanes t = xsimd::select(magnitude >= Lanes(20.0), Lanes(1.0), m / (m + Lanes(2.0)));
    return t | (x & Lanes(-0.0)); // t >= +0: its sign bit is clear
}

// tanh for every x, NaN and the infinities included: no lane needs the C library.
inline void tanhEveryLane(const double* x, double* y, Patchkit::Index n) noexcept
{
    Patchkit::Index i = 0;
    for (; i + 2 * laneCount <= n; i += 2 * laneCount) {
        const Lanes fv = tanhLanes(Lanes::load_unaligned(x + i));
        const Lanes fw = tanhLanes(Lanes::load_unaligned(x + i + laneCount));
        fv.store_unaligned(y + i);
        fw.store_unaligned(y + i + laneCount);
    }
    for (; i + laneCount <= n; i += laneCount)
        tanhLanes(Lanes::load_unaligned(x + i)).store_unaligned(y + i);
    if (i < n) {
        alignas(16) double tail[laneCount] = {};
        for (Patchkit::Index k = 0; i + k < n; ++k)
            tail[k] = x[i + k];
        tanhLanes(Lanes::load_aligned(tail)).store_aligned(tail);
        for (Patchkit::Index k = 0; i < n; ++i, ++k)
            y[i] = tail[k];
    }
}

namespace detail {

template <typename LaneFunction, typename ScalarFunction>
inline void applyBlock(const double* x, double* y, Patchkit::Index n, LaneFunction lanes, ScalarFunction scalar,
                       double laneLimit) noexcept
{
    Patchkit::Index i = 0;
    // Two batches at a time: their independent chains fill each other's waits.
    for (; i + 2 * laneCount <= n; i += 2 * laneCount) {
        const Lanes v = Lanes::load_unaligned(x + i);
        const Lanes w = Lanes::load_unaligned(x + i + laneCount);
        if (xsimd::any(!(xsimd::abs(v) <= Lanes(laneLimit))) || xsimd::any(!(xsimd::abs(w) <= Lanes(laneLimit)))) {
            for (Patchkit::Index k = 0; k < 2 * laneCount; ++k)
                y[i + k] = scalar(x[i + k]);
            continue;
        }
        const Lanes fv = lanes(v);
        const Lanes fw = lanes(w);
        fv.store_unaligned(y + i);
        fw.store_unaligned(y + i + laneCount);
    }
    for (; i + laneCount <= n; i += laneCount) {
        const Lanes v = Lanes::load_unaligned(x + i);
        if (xsimd::any(!(xsimd::abs(v) <= Lanes(laneLimit)))) { // also NaN
            for (Patchkit::Index k = 0; k < laneCount; ++k)
                y[i + k] = scalar(x[i + k]);
            continue;
        }
        lanes(v).store_unaligned(y + i);
    }
    if (i < n) {
        alignas(16) double tail[laneCount] = {};
        for (Patchkit::Index k = 0; i + k < n; ++k)
            tail[k] = x[i + k];
        const Lanes v = Lanes::load_aligned(tail);
        if (xsimd::any(!(xsimd::abs(v) <= Lanes(laneLimit)))) {
            for (; i < n; ++i)
                y[i] = scalar(x[i]);
            return;
        }
        lanes(v).store_aligned(tail);
        for (Patchkit::Index k = 0; i < n; ++i, ++k)
            y[i] = tail[k];
    }
}

} // namespace detail

// |x[i]| <= limit for every sample (false for a NaN); double or float samples.
template <typename Sample>
inline bool allWithin(const Sample* x, Patchkit::Index n, Sample limit) noexcept
{
    using Batch = xsimd::batch<Sample>;
    constexpr Patchkit::Index width = Batch::size;
    const Batch bound(limit);
    auto inside = Batch(Sample(0)) <= bound; // all lanes true
    Patchkit::Index i = 0;
    for (; i + 2 * width <= n; i += 2 * width)
        inside = inside & (xsimd::abs(Batch::load_unaligned(x + i)) <= bound)
                 & (xsimd::abs(Batch::load_unaligned(x + i + width)) <= bound);
    for (; i + width <= n; i += width)
        inside = inside & (xsimd::abs(Batch::load_unaligned(x + i)) <= bound);
    bool clean = xsimd::all(inside);
    for (; i < n; ++i)
        clean &= std::fabs(x[i]) <= limit;
    return clean;
}

// The largest of start (>= 0) and |x[i]|; NaN samples are passed over. The
// largest of a set does not depend on the order it is looked at in, so this
// is the value of a sample-by-sample scan.
inline double peakMagnitude(const double* x, Patchkit::Index n, double start) noexcept
{
    // SSE2's max(a, b) is a > b ? a : b, so a NaN in a keeps b. Two running
    // peaks, so that neither waits for the other.
    Lanes peak(start), other(start);
    Patchkit::Index i = 0;
    for (; i + 2 * laneCount <= n; i += 2 * laneCount) {
        peak = xsimd::max(xsimd::abs(Lanes::load_unaligned(x + i)), peak);
        other = xsimd::max(xsimd::abs(Lanes::load_unaligned(x + i + laneCount)), other);
    }
    for (; i + laneCount <= n; i += laneCount)
        peak = xsimd::max(xsimd::abs(Lanes::load_unaligned(x + i)), peak);
    alignas(16) double lanes[2 * laneCount];
    peak.store_aligned(lanes);
    other.store_aligned(lanes + laneCount);
    double result = start;
    for (double v : lanes)
        result = v > result ? v : result;
    for (; i < n; ++i) {
        const double a = std::fabs(x[i]);
        result = a > result ? a : result;
    }
    return result;
}

// y[i] = x[i] where |x[i]| <= limit, else 0 (NaN included); plus 0 where asked,
// which turns -0 into +0 as a double sum with a silent signal would. y == x works.
inline void keepWithin(const float* x, float* y, Patchkit::Index n, float limit, bool plusZero) noexcept
{
    using FloatLanes = xsimd::batch<float>;
    constexpr Patchkit::Index width = FloatLanes::size;
    const FloatLanes bound(limit);
    const FloatLanes zero(plusZero ? 0.0f : -0.0f); // x + -0 is x, to the bit
    Patchkit::Index i = 0;
    for (; i + width <= n; i += width) {
        const FloatLanes v = FloatLanes::load_unaligned(x + i);
        (xsimd::select(xsimd::abs(v) <= bound, v, FloatLanes(0.0f)) + zero).store_unaligned(y + i);
    }
    for (; i < n; ++i)
        y[i] = (std::fabs(x[i]) <= limit ? x[i] : 0.0f) + (plusZero ? 0.0f : -0.0f);
}

inline void cosBlock(const double* x, double* y, Patchkit::Index n) noexcept
{
    detail::applyBlock(x, y, n, cosLanes, [](double v) { return std::cos(v); }, cosLaneLimit);
}

inline void tanhBlock(const double* x, double* y, Patchkit::Index n) noexcept { tanhEveryLane(x, y, n); }

} // namespace VectorMath

} // namespace Tarvel
