#include "drive/Tanh4xSaturator.h"

#include "blocks/VectorMath.h"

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
    registerSignals({&zeroBuffer, &scratchBuffer, &atQuarter, &atHalf, &atThreeQuarters, &atFull});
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

    // The Hermite segment from x2 (t = 0) to x1 (t = 1) at four points per sample.
    History3 x = input;
    for (Patchkit::Index n = 0; n < frames; ++n) {
        const double x0 = in[n];
        const double x1 = x.v1, x2 = x.v2, x3 = x.v3;
        const double c1 = 0.5 * (x1 - x3);
        const double c2 = x3 - 2.5 * x2 + 2.0 * x1 - 0.5 * x0;
        const double c3 = 1.5 * (x2 - x1) + 0.5 * (x0 - x3);
        atHalf[n] = c3 * (0.5 * 0.25) + c2 * 0.25 + c1 * 0.5 + x2;
        atThreeQuarters[n] = c3 * (0.75 * 0.5625) + c2 * 0.5625 + c1 * 0.75 + x2;
        atQuarter[n] = c3 * (0.25 * 0.0625) + c2 * 0.0625 + c1 * 0.25 + x2;
        atFull[n] = x1;
        x.push(x0);
    }
    input = x;

    for (Patchkit::SignalBuffer* points : {&atQuarter, &atHalf, &atThreeQuarters, &atFull})
        VectorMath::tanhBlock(points->data(), points->data(), frames);

    History3 halfHistory = halfStream, threeQuarterHistory = threeQuarterStream, fullHistory = fullStream;
    double quarter = quarterValue, lastIn = blockerIn, lastOut = blockerOut;
    for (Patchkit::Index n = 0; n < frames; ++n) {
        const double half = atHalf[n], threeQuarters = atThreeQuarters[n], full = atFull[n];
        // Each stream read back to the instant 0.75 samples before x2, where
        // the previous step's quarter-point value also lies.
        const double halfEstimate = readBack(half, halfHistory.v1, halfHistory.v2, halfHistory.v3, 0.25, 0.0625, 0.25 * 0.0625);
        const double threeQuarterEstimate =
            readBack(threeQuarters, threeQuarterHistory.v1, threeQuarterHistory.v2, threeQuarterHistory.v3, 0.5, 0.25, 0.5 * 0.25);
        const double fullEstimate = readBack(full, fullHistory.v1, fullHistory.v2, fullHistory.v3, 0.75, 0.5625, 0.75 * 0.5625);
        const double average = 0.25 * (halfEstimate + quarter + threeQuarterEstimate + fullEstimate);

        const double blocked = average - lastIn + blockerPole * lastOut;
        lastIn = average;
        lastOut = blocked;
        out[n] = blocked;

        quarter = atQuarter[n];
        halfHistory.push(half);
        threeQuarterHistory.push(threeQuarters);
        fullHistory.push(full);
    }
    halfStream = halfHistory;
    threeQuarterStream = threeQuarterHistory;
    fullStream = fullHistory;
    quarterValue = quarter;
    blockerIn = lastIn;
    blockerOut = lastOut;
    sampleCount += frames;
}

} // namespace Tarvel
