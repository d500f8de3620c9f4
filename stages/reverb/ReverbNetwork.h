// The reverb's delay network across time: every line of it is read at least
// ~50 ms back, so the network's next several samples depend only on samples
// written before them and are worked out side by side in SIMD lanes, one
// sample per lane (ReverbNetworkKernels.h). The loop runs in the widest lanes
// the block functions run on (VectorMath::laneSetInUse); every lane does the
// IEEE operations of the sample-by-sample loop in its order, so every lane set
// gives the bits of that loop.
#pragma once

#include "host/patchkit/Types.h"

#include <cstdint>

namespace Tarvel {

class DelayLine;

namespace ReverbNetwork {

// One network's state for a steady stretch: the three lines of one size on
// one shared index, each written before, the sine table there, h held.
struct Steady { // filled by ReverbCore::steadyLane(), so no initial values (nothing to clear per block)
    double* buffer1;
    double* buffer2;
    double* buffer3;
    Patchkit::Index size, mask, r;
    double limitedA, limitedB;
    Patchkit::Index wholeA, wholeB;
    bool wholeFixed;        // the fixed delays are whole samples (48 kHz, say)
    const DelayLine* swept; // line 3, for the limit of its swept delay
    double longestSwept;    // line 3's longest delay, as its limit takes it
    double shortestSwept;   // no swept delay can come below this (from the table's lowest entry)
    double sweptCentreMs, msToSamples, fixedGain;
    const double* table;
    uint32_t phase, increment;
};

// A stretch of whole groups of `width` samples in two passes: read() makes
// each sample's output y and its writes to lines 1 and 2, and hands on its
// swept read and feedback term; write() then makes the line-3 writes from
// the inputs x and moves the index on. A stretch reads no line where it
// writes (readsBeforeGroups(state, its length)), so the caller can make the
// inputs between the two. Frames a multiple of width.
struct Kernel {
    Patchkit::Index width;
    void (*read)(Steady& state, double* y, double* swept, double* feedback, Patchkit::Index frames) noexcept;
    void (*write)(Steady& state, const double* x, const double* swept, const double* feedback,
                  Patchkit::Index frames) noexcept;
};

// The lanes for the block functions' instruction set.
const Kernel& kernelInUse() noexcept;

// Whether stretches of `frames` samples read only samples written before them.
bool readsBeforeGroups(const Steady& state, Patchkit::Index frames) noexcept;

} // namespace ReverbNetwork

} // namespace Tarvel
