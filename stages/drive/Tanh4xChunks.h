// The time chunks the 4x saturator's DC blocker and its owner's high-pass
// run over (Tanh4xKernels.h): plain data, shared by the saturator and its
// lane kernels.
#pragma once

#include "host/patchkit/Types.h"

namespace Tarvel {

namespace Tanh4xKernels {

using Patchkit::Index;

// The DC blocker and the owner's one-pole low-pass (y = a x + (1 - a) y, whose
// complement follows the blocker where asked) are first-order recurrences: a
// loop sample by sample would wait on every step's multiply and add. They run
// over chunks of eight samples instead, counted from the blocker's start. In a
// chunk, g x is summed with its own past in three steps (y[j] += c y[j - 1],
// then c^2 y[j - 2], then c^4 y[j - 4], nothing before the chunk's start),
// which gives sum over d <= j of g c^d x[j - d]; then c^(j + 1) times the
// output before the chunk is added. Every lane set does the same operations in
// the same order on each lane, and a lane reads no input after its own sample,
// so a block that ends inside a chunk gives the bits the whole chunk gives:
// the output does not depend on how the blocks fall.
constexpr Index chunkLength = 8;

// A recurrence's gain g, its pole's powers c, c^2, c^4, and carry[j] = c^(j + 1)
// (Tanh4xSaturator fills them).
struct ChunkTaps {
    double gain, pole, pole2, pole4;
    double carry[chunkLength];
};

// The chunk under way: the blocker's inputs so far, the outputs before the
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
