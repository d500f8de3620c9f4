#include "drive/Tanh4xSaturator.h"

#include "blocks/Tanh.h"

#include <cmath>

namespace Tarvel {

namespace {

// Hermite segment of four points read newest first (p0 newest), evaluated
// from p1 (s = 0) back towards p2 (s = 1).
inline double readBack(double p0, double p1, double p2, double p3, double s, double s2, double s3) noexcept
{
    const double d1 = 0.5 * (p2 - p0);
    const double d2 = p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3;
    const double d3 = 1.5 * (p1 - p2) + 0.5 * (p3 - p0);
    return d3 * s3 + d2 * s2 + d1 * s + p1;
}

constexpr double blockerPole = 0.9997;

} // namespace

Tanh4xSaturator::Tanh4xSaturator()
{
    isMuted = 1;
    registerSignals({&zeroBuffer, &scratchBuffer});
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
    blockerIn = 0;
    blockerOut = 0;
}

void Tanh4xSaturator::process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                              Patchkit::Index numOutputs, Patchkit::Index frames)
{
    beginBlock(frames);
    const double* in = inputOr(inputs, numInputs, 0, zeroBuffer.data());
    double* out = outputOr(outputs, numOutputs, 0, scratchBuffer.data());

    for (Patchkit::Index n = 0; n < frames; ++n) {
        const double x0 = in[n];
        const double x1 = input.v1, x2 = input.v2, x3 = input.v3;

        // Hermite segment from x2 (t = 0) to x1 (t = 1).
        const double c1 = 0.5 * (x1 - x3);
        const double c2 = x3 - 2.5 * x2 + 2.0 * x1 - 0.5 * x0;
        const double c3 = 1.5 * (x2 - x1) + 0.5 * (x0 - x3);
        const double atHalf = c3 * (0.5 * 0.25) + c2 * 0.25 + c1 * 0.5 + x2;
        const double atThreeQuarters = c3 * (0.75 * 0.5625) + c2 * 0.5625 + c1 * 0.75 + x2;
        const double atQuarter = c3 * (0.25 * 0.0625) + c2 * 0.0625 + c1 * 0.25 + x2;

        const double half = tanhViaExp(atHalf);
        const double threeQuarters = tanhViaExp(atThreeQuarters);
        const double full = tanhViaExp(x1);

        // Each stream read back to the instant 0.75 samples before x2, where
        // the previous step's quarter-point value also lies.
        const double halfEstimate = readBack(half, halfStream.v1, halfStream.v2, halfStream.v3, 0.25, 0.0625, 0.25 * 0.0625);
        const double threeQuarterEstimate =
            readBack(threeQuarters, threeQuarterStream.v1, threeQuarterStream.v2, threeQuarterStream.v3, 0.5, 0.25, 0.5 * 0.25);
        const double fullEstimate = readBack(full, fullStream.v1, fullStream.v2, fullStream.v3, 0.75, 0.5625, 0.75 * 0.5625);
        const double average = 0.25 * (halfEstimate + quarterValue + threeQuarterEstimate + fullEstimate);

        const double blocked = average - blockerIn + blockerPole * blockerOut;
        blockerIn = average;
        blockerOut = blocked;
        out[n] = blocked;

        quarterValue = tanhViaExp(atQuarter);
        input.push(x0);
        halfStream.push(half);
        threeQuarterStream.push(threeQuarters);
        fullStream.push(full);
    }
    sampleCount += frames;
}

} // namespace Tarvel
