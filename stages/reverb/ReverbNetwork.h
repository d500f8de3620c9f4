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

// Runs the first whole groups of `width` samples of x -> y (in place allowed)
// and moves the state on; returns the samples done (a multiple of width). The
// rest is the caller's. Only where readsBeforeGroups(state, width).
struct Kernel {
    Patchkit::Index width;
    Patchkit::Index (*run)(Steady& state, const double* x, double* y, Patchkit::Index frames) noexcept;
};

// The lanes for the block functions' instruction set.
const Kernel& kernelInUse() noexcept;

// Whether groups of `width` samples read only samples written before the group.
bool readsBeforeGroups(const Steady& state, Patchkit::Index width) noexcept;

} // namespace ReverbNetwork

} // namespace Tarvel
