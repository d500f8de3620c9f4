// First-order recurrences y = g x + c y over chunks of eight samples, for the
// loops whose filters would otherwise wait on every sample's multiply and add
// (the 4x saturator's DC blocker and the drive's high-pass, the noise floors'
// low-passes). In a chunk, g x is summed with its own past in three steps
// (y[j] += c y[j - 1], then c^2 y[j - 2], then c^4 y[j - 4], nothing from
// before the chunk's start), which gives the sum over d <= j of g c^d x[j - d];
// then c^(j + 1) times the output before the chunk is added. That is the
// recurrence to within rounding. Every lane set does the same operations in
// the same order on each lane (TimeChunkLanes.h), and a lane reads no input
// after its own sample: chunks counted from a fixed start give bits that do
// not depend on how the blocks around them fall.
#pragma once

#include "host/patchkit/Types.h"

namespace Tarvel {

namespace TimeChunks {

constexpr Patchkit::Index chunkLength = 8;

// A recurrence's gain g, its pole's powers c, c^2, c^4, and carry[j] = c^(j + 1).
struct Taps {
    double gain = 0, pole = 0, pole2 = 0, pole4 = 0;
    double carry[chunkLength] = {};
};

inline Taps tapsFor(double gain, double pole) noexcept
{
    Taps t;
    t.gain = gain;
    t.pole = pole;
    t.pole2 = pole * pole;
    t.pole4 = t.pole2 * t.pole2;
    double power = 1.0;
    for (double& carry : t.carry)
        carry = power *= pole;
    return t;
}

} // namespace TimeChunks

} // namespace Tarvel
