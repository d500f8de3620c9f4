/*
 * Shapes each block sample by sample through tanhViaExp, with member buffers standing in for
 * absent channels so the loop needs no branches.
 */
#include "drive/TanhSaturator.h"

#include "blocks/Tanh.h"

#include <cmath>

namespace Tarvel {

TanhSaturator::TanhSaturator()
{
    isMuted = 1;
    registerSignals({&zeroBuffer, &scratchBuffer});
}

void TanhSaturator::process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                            Patchkit::Index numOutputs, Patchkit::Index frames)
{
    beginBlock(frames);
    const double* in = inputOr(inputs, numInputs, 0, zeroBuffer.data());
    double* out = outputOr(outputs, numOutputs, 0, scratchBuffer.data());
    for (Patchkit::Index i = 0; i < frames; ++i)
        out[i] = tanhViaExp(in[i]);
    // Blocks skipped while muted add nothing, so this counts processed samples, not elapsed time.
    sampleCount += frames;
}

} // namespace Tarvel
