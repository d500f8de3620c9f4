/*
 * Fills a table with a Hann-windowed sinc low-pass for the oversampled rate, then scales it to sum
 * to 1, so that a constant signal passes at unity gain.
 */
#include "drive/HifiCoefficients.h"

#include <cmath>

namespace Tarvel {

void computeHifiCoefficients(double* h, Patchkit::Index count, double sampleRate) noexcept
{
    if (h == nullptr || count == 0)
        return;
    constexpr double pi = 3.141592653589793;
    const double oversampledRate = static_cast<double>(hifiOversampling) * sampleRate;
    const double w = oversampledRate != 0.0 ? 2.0 * hifiCutoffHz / oversampledRate : 0.0;
    // Falls between two entries when count is even. For a count of 3 it is 1, the window is 0, 1,
    // 0 and so is the table.
    const double centre = static_cast<double>(count - 1) * 0.5;
    const double span = static_cast<double>(count - 1);

    double sum = 0.0;
    for (Patchkit::Index j = 0; j < count; ++j) {
        const double u = (static_cast<double>(j) - centre) * w;
        const double piU = pi * u;
        const double sinc = u == 0.0 ? 1.0 : (piU == 0.0 ? 0.0 : std::sin(piU) / piU);
        const double window = (1.0 - std::cos(span != 0.0 ? 2.0 * pi * static_cast<double>(j) / span : 0.0)) * 0.5;
        h[j] = window * sinc;
        sum += h[j];
    }
    // A single entry has window 0 and so sum 0; it stays 0 instead of being divided by zero.
    for (Patchkit::Index j = 0; j < count; ++j)
        h[j] = sum != 0.0 ? h[j] / sum : 0.0;
}

} // namespace Tarvel
