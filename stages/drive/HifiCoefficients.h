// The "hifi" saturator's polyphase filter: a Hann-windowed sinc low-pass
// with its cut-off at 20 kHz for five times the sample rate, normalised to
// unity gain at 0 Hz. Coefficient j of phase k is h[5 i + k].
#pragma once

#include "host/patchkit/Types.h"

namespace Tarvel {

constexpr Patchkit::Index hifiOversampling = 5;
constexpr Patchkit::Index hifiTableLength = 65;        // 13 taps per phase
constexpr double hifiCutoffHz = 20000.0;

// Fills h[0 .. count-1] for the given input sample rate. A null table is
// skipped; a zero coefficient sum leaves an all-zero table.
void computeHifiCoefficients(double* h, Patchkit::Index count, double sampleRate) noexcept;

} // namespace Tarvel
