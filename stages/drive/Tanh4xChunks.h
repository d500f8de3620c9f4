// The time chunks the 4x saturator's DC blocker and its owner's high-pass
// run over (blocks/TimeChunks.h): plain data, shared by the saturator and
// its lane kernels.
#pragma once

#include "stages/blocks/TimeChunks.h"
#include "host/patchkit/Types.h"

namespace Tarvel {

namespace Tanh4xKernels {

using Patchkit::Index;
using TimeChunks::chunkLength;
using ChunkTaps = TimeChunks::Taps;

// The DC blocker's chunk under way: its inputs so far, the outputs before the
// chunk, and the latest outputs (a chunk starts again where the owner's
// low-pass was moved on by something else).
struct TimeChunk {
    double blockerIn[chunkLength] = {};
    Index filled = 0;          // samples of the chunk already out
    double lastAverage = 0;    // the blocker's previous input
    double blockerBefore = 0;
    double lowPassBefore = 0;
    double lastBlocked = 0;
    double lastLowPassed = 0;
};

} // namespace Tanh4xKernels

} // namespace Tarvel
