// cos and tanh over whole blocks in SIMD lanes (xsimd batches), and the other
// block loops that run in the widest lanes (the LFO's waveform, the noise
// floors' band, the drive's clean-path taps). The build
// targets the x86-64 baseline, SSE2, on Linux and Windows alike; the block
// functions also come in AVX2 (4 lanes) and AVX-512F (8 lanes) units, and the
// widest one the CPU and its OS run is chosen once, when the library loads.
// Plain IEEE double arithmetic, no fused multiply-add, the same operations per
// lane on every instruction set: every choice gives the same bits.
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
//              a degree-11 minimax polynomial on |r| <= ln2 / 2 (relative
//              error below 2.1e-17), summed in pairs by Horner's rule in r^2;
//              +-1 from |x| = 20 on (the infinities too), NaN kept, all in
//              the lanes.
// Out of place or in place (y == x) both work.
#pragma once

#include "host/patchkit/Types.h"

#include "stages/blocks/VectorMathKernels.h"

#include <xsimd.hpp>

#include <cmath>
#include <cstdint>

namespace Tarvel {

namespace VectorMath {

// The baseline's lanes, for loops that stay on SSE2.
using Lanes = kernels::Lanes<xsimd::sse2>;
constexpr Patchkit::Index laneCount = Lanes::size;

// The instruction sets the block functions come in.
enum class LaneSet { Sse2, Avx2, Avx512 };

// Whether this CPU and its OS run a set (SSE2 always).
bool laneSetAvailable(LaneSet set) noexcept;
// The set the block functions run on: the widest available one, or at most
// the one the environment variable TARVEL_LANES names ("sse2", "avx2").
LaneSet laneSetInUse() noexcept;
// Tests and benchmarks: run the block functions on `set` from now on (false,
// and no change, where it is not available). Not while another thread runs them.
bool useLaneSet(LaneSet set) noexcept;

namespace detail {
extern const BlockKernels* kernelsInUse;
} // namespace detail

// |x[i]| <= limit for every sample (false for a NaN); double or float samples.
template <typename Sample>
inline bool allWithin(const Sample* x, Patchkit::Index n, Sample limit) noexcept
{
    using Batch = xsimd::batch<Sample, xsimd::sse2>;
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

// y[i] = (x[i] + offset) * gain, and the largest of start and |y[i]| as
// peakMagnitude gives it, in one pass.
inline double offsetScaledWithPeak(const double* x, double offset, double gain, double* y, Patchkit::Index n,
                                   double start) noexcept
{
    const Lanes shift(offset), scale(gain);
    Lanes peak(start);
    Patchkit::Index i = 0;
    for (; i + laneCount <= n; i += laneCount) {
        const Lanes v = (Lanes::load_unaligned(x + i) + shift) * scale;
        v.store_unaligned(y + i);
        peak = xsimd::max(xsimd::abs(v), peak);
    }
    alignas(16) double lanes[laneCount];
    peak.store_aligned(lanes);
    double result = start;
    for (double v : lanes)
        result = v > result ? v : result;
    for (; i < n; ++i) {
        y[i] = (x[i] + offset) * gain;
        const double a = std::fabs(y[i]);
        result = a > result ? a : result;
    }
    return result;
}

// y[i] = x[i] where |x[i]| <= limit, else 0 (NaN included); plus 0 where asked,
// which turns -0 into +0 as a double sum with a silent signal would. y == x
// works. One pass: where every sample is within and no zero is added, a copy.
inline void keepWithin(const float* x, float* y, Patchkit::Index n, float limit, bool plusZero) noexcept
{
    detail::kernelsInUse->keepWithin(x, y, n, limit, plusZero);
}

inline void cosBlock(const double* x, double* y, Patchkit::Index n) noexcept { detail::kernelsInUse->cosBlock(x, y, n); }

inline void tanhBlock(const double* x, double* y, Patchkit::Index n) noexcept { detail::kernelsInUse->tanhBlock(x, y, n); }

// y[i] = cos(gain * (frac(phase[i] + shift) + offset[i])) with frac(v) = v - trunc(v)
// (offset null: none added), to the bits of forming the argument sample by
// sample and calling cosBlock; an oscillator's waveform in one pass.
inline void cosOfCycleFraction(const double* phase, const double* offset, double shift, double gain, double* y,
                               Patchkit::Index n) noexcept
{
    detail::kernelsInUse->cosOfCycleFraction(phase, offset, shift, gain, y, n);
}

// y[i] = ((w[0] x[i] + w[1] x[i - 1]) - w[2] x[i - 2]) + w[3] x[i - 3] with
// x = newest: a cubic read at a fixed delay, as DelayLine sums it.
void fourTaps(const double* newest, double* y, Patchkit::Index n, const double* w) noexcept;

// The noise floors' band over count samples (a multiple of
// TimeChunks::chunkLength), as kernels::noiseBand gives it.
inline void noiseBand(uint64_t* generator, double* band, Patchkit::Index count, const NoiseBandTaps& t,
                      double* state) noexcept
{
    detail::kernelsInUse->noiseBand(generator, band, count, t, state);
}

} // namespace VectorMath

} // namespace Tarvel
