// One channel's signals for a tremolo variant run side by side with its twin:
// audio, modulator (-1..1) and depth (0..1) in, one output.
#pragma once

namespace Tarvel {

struct TremoloLane {
    const double* audio;
    const double* modulator;
    const double* depth;
    double* out;
};

} // namespace Tarvel
