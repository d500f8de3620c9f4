#include "drive/Tanh4xSaturator.h"

#include "blocks/VectorMath.h"
#include "drive/Tanh4xKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tarvel {

namespace Tanh4xKernels {
#if TARVEL_WIDE_LANES
// In their own units, built with the wide instruction sets.
extern const Table avx2Table;
extern const Table avx512Table;
#endif
} // namespace Tanh4xKernels

namespace {

constexpr Tanh4xKernels::Table sse2Table = Tanh4xKernels::tableFor<xsimd::sse2>();

// The loops on the instruction set the block functions run on.
const Tanh4xKernels::Table& kernelsInUse() noexcept
{
#if TARVEL_WIDE_LANES
    switch (VectorMath::laneSetInUse()) {
    case VectorMath::LaneSet::Avx512: return Tanh4xKernels::avx512Table;
    case VectorMath::LaneSet::Avx2: return Tanh4xKernels::avx2Table;
    default: break;
    }
#endif
    return sse2Table;
}

} // namespace

Tanh4xSaturator::Tanh4xSaturator()
{
    isMuted = 1;
    registerSignals({&zeroBuffer, &scratchBuffer});
    blockerTaps = TimeChunks::tapsFor(1.0, Tanh4xKernels::blockerPole);
}

void Tanh4xSaturator::clearHistory() noexcept
{
    input = {};
    halfStream = {};
    threeQuarterStream = {};
    fullStream = {};
    quarterValue = 0;
}

void Tanh4xSaturator::onPrepare(bool)
{
    chunk = {};
    // Room for a block plus the history in front.
    for (Patchkit::SignalBuffer* b : {&extendedInput, &halfPoints, &threeQuarterPoints, &fullPoints, &quarterPoints})
        if (b->length() < maxBlockFrames + 3)
            b->resize(maxBlockFrames + 3);
}

void Tanh4xSaturator::process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                              Patchkit::Index numOutputs, Patchkit::Index frames)
{
    run(inputOr(inputs, numInputs, 0, zeroBuffer.data()), outputOr(outputs, numOutputs, 0, scratchBuffer.data()), frames,
        nullptr);
}

void Tanh4xSaturator::processThroughHighPass(const double* in, double* out, Patchkit::Index frames, OnePoleLowPass& highPass)
{
    const OnePoleLowPass::Runner r = highPass.runner();
    const bool sameTaps = r.a == highPassA && r.oneMinusA == highPassOneMinusA;
    if (!sameTaps) {
        highPassTaps = TimeChunks::tapsFor(r.a, r.oneMinusA);
        highPassA = r.a;
        highPassOneMinusA = r.oneMinusA;
    }
    if (!sameTaps || !(r.y == chunk.lastLowPassed)) {
        // Not where this saturator left it: a chunk starts here, from it.
        chunk.blockerBefore = chunk.lastBlocked;
        chunk.lowPassBefore = r.y;
        chunk.filled = 0;
    }
    run(in, out, frames, &highPassTaps);
    highPass.keep({r.a, r.oneMinusA, chunk.lastLowPassed}, false);
}

void Tanh4xSaturator::run(const double* in, double* out, Patchkit::Index frames, const Tanh4xKernels::ChunkTaps* highPass)
{
    beginBlock(frames);

    // Each sequence with its history in front, so that every pass below reads
    // plain arrays and runs in SIMD lanes: x[k + 3] is in[k], the three
    // streams likewise, quarter[k + 1] is this block's k-th quarter point.
    double* x = extendedInput.data();
    double* half = halfPoints.data();
    double* threeQuarter = threeQuarterPoints.data();
    double* full = fullPoints.data();
    double* quarter = quarterPoints.data();
    History3* histories[] = {&input, &halfStream, &threeQuarterStream, &fullStream};
    double* sequences[] = {x, half, threeQuarter, full};
    for (int k = 0; k < 4; ++k) {
        sequences[k][0] = histories[k]->v3;
        sequences[k][1] = histories[k]->v2;
        sequences[k][2] = histories[k]->v1;
    }
    quarter[0] = quarterValue;
    if (in != x + 3)
        std::copy_n(in, frames, x + 3);

    const Tanh4xKernels::Table& kernels = kernelsInUse();
    const Tanh4xKernels::Sequences sequenceSet{x, half, threeQuarter, full, quarter};
    if (frames > 0) {
        kernels.saturatedPoints(sequenceSet, frames);
        kernels.readBack(sequenceSet, out, frames, chunk, blockerTaps, highPass);
        if (highPass == nullptr)
            chunk.lastLowPassed = std::numeric_limits<double>::quiet_NaN(); // no owner's filter followed
    }

    for (int k = 0; k < 4; ++k)
        *histories[k] = {sequences[k][frames + 2], sequences[k][frames + 1], sequences[k][frames]};
    quarterValue = quarter[frames];
    sampleCount += frames;
}

} // namespace Tarvel
