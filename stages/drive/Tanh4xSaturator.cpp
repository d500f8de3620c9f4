#include "drive/Tanh4xSaturator.h"

#include "blocks/VectorMath.h"

#include <algorithm>
#include <cmath>

namespace Tarvel {

namespace {

// Hermite segment of four points read newest first (p0 newest), evaluated
// from p1 (s = 0) back towards p2 (s = 1).
// The same sums on one sample (double) or on two in SIMD lanes.
template <typename T>
inline T readBack(T p0, T p1, T p2, T p3, T s, T s2, T s3) noexcept
{
    const T d1 = T(0.5) * (p2 - p0);
    const T d2 = p0 - T(2.5) * p1 + T(2.0) * p2 - T(0.5) * p3;
    const T d3 = T(1.5) * (p1 - p2) + T(0.5) * (p3 - p0);
    return d3 * s3 + d2 * s2 + d1 * s + p1;
}

// The four estimates of the instant 0.75 samples before x2, averaged: the
// streams and the quarter points read at sample n.
template <typename T, typename Load>
inline T averagedEstimate(Load load, const double* half, const double* threeQuarter, const double* full,
                          const double* quarter, Patchkit::Index n) noexcept
{
    const T halfEstimate = readBack(load(half + n + 3), load(half + n + 2), load(half + n + 1), load(half + n), T(0.25),
                                    T(0.0625), T(0.25 * 0.0625));
    const T threeQuarterEstimate = readBack(load(threeQuarter + n + 3), load(threeQuarter + n + 2),
                                            load(threeQuarter + n + 1), load(threeQuarter + n), T(0.5), T(0.25), T(0.5 * 0.25));
    const T fullEstimate = readBack(load(full + n + 3), load(full + n + 2), load(full + n + 1), load(full + n), T(0.75),
                                    T(0.5625), T(0.75 * 0.5625));
    return T(0.25) * (halfEstimate + load(quarter + n) + threeQuarterEstimate + fullEstimate);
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
    // Room for a block plus the history in front.
    for (Patchkit::SignalBuffer* b : {&extendedInput, &halfPoints, &threeQuarterPoints, &fullPoints, &quarterPoints})
        if (b->length() < maxBlockFrames + 3)
            b->resize(maxBlockFrames + 3);
}

void Tanh4xSaturator::process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                              Patchkit::Index numOutputs, Patchkit::Index frames)
{
    run(inputOr(inputs, numInputs, 0, zeroBuffer.data()), outputOr(outputs, numOutputs, 0, scratchBuffer.data()), frames,
        [](double sample) { return sample; });
}

void Tanh4xSaturator::processThroughHighPass(const double* in, double* out, Patchkit::Index frames, OnePoleLowPass& highPass)
{
    OnePoleLowPass::Runner lowPass = highPass.runner();
    run(in, out, frames, [&lowPass](double sample) {
        const double sum = sample + 0.0;
        return sum - lowPass(sum);
    });
    highPass.keep(lowPass, false);
}

template <typename Finish>
void Tanh4xSaturator::run(const double* in, double* out, Patchkit::Index frames, Finish finish)
{
    beginBlock(frames);

    // Each sequence with its history in front, so that every pass below reads
    // plain arrays and runs in SIMD lanes: x[k + 3] is in[k], the three
    // streams likewise, quarter[k + 1] is this block's k-th quarter point.
    double* x = extendedInput.data();
    double* half = halfPoints.data();
    double* threeQuarter = threeQuarterPoints.data();
    double* full = fullPoints.data();
    double* quarter = quarterPoints.data();
    const History3* histories[] = {&input, &halfStream, &threeQuarterStream, &fullStream};
    double* sequences[] = {x, half, threeQuarter, full};
    for (int k = 0; k < 4; ++k) {
        sequences[k][0] = histories[k]->v3;
        sequences[k][1] = histories[k]->v2;
        sequences[k][2] = histories[k]->v1;
    }
    quarter[0] = quarterValue;
    std::copy_n(in, frames, x + 3);

    // The Hermite segment from x2 (t = 0) to x1 (t = 1) at four points per sample.
    for (Patchkit::Index n = 0; n < frames; ++n) {
        const double x0 = x[n + 3], x1 = x[n + 2], x2 = x[n + 1], x3 = x[n];
        const double c1 = 0.5 * (x1 - x3);
        const double c2 = x3 - 2.5 * x2 + 2.0 * x1 - 0.5 * x0;
        const double c3 = 1.5 * (x2 - x1) + 0.5 * (x0 - x3);
        half[n + 3] = c3 * (0.5 * 0.25) + c2 * 0.25 + c1 * 0.5 + x2;
        threeQuarter[n + 3] = c3 * (0.75 * 0.5625) + c2 * 0.5625 + c1 * 0.75 + x2;
        quarter[n + 1] = c3 * (0.25 * 0.0625) + c2 * 0.0625 + c1 * 0.25 + x2;
        full[n + 3] = x1;
    }
    VectorMath::tanhBlock(half + 3, half + 3, frames);
    VectorMath::tanhBlock(threeQuarter + 3, threeQuarter + 3, frames);
    VectorMath::tanhBlock(full + 3, full + 3, frames);
    VectorMath::tanhBlock(quarter + 1, quarter + 1, frames);

    // Each stream read back to the instant 0.75 samples before x2, where the
    // previous step's quarter-point value also lies; the four averaged, then
    // the DC blocker. Two samples' estimates at a time in SIMD lanes, worked
    // out while the blocker's recurrence waits on its previous step.
    using VectorMath::Lanes;
    auto loadLanes = [](const double* p) { return Lanes::load_unaligned(p); };
    auto loadOne = [](const double* p) { return *p; };
    double lastIn = blockerIn, lastOut = blockerOut;
    auto block = [&](double average) {
        const double blocked = average - lastIn + blockerPole * lastOut;
        lastIn = average;
        lastOut = blocked;
        return blocked;
    };
    Patchkit::Index n = 0;
    for (; n + 2 <= frames; n += 2) {
        alignas(16) double average[2];
        averagedEstimate<Lanes>(loadLanes, half, threeQuarter, full, quarter, n).store_aligned(average);
        out[n] = finish(block(average[0]));
        out[n + 1] = finish(block(average[1]));
    }
    if (n < frames)
        out[n] = finish(block(averagedEstimate<double>(loadOne, half, threeQuarter, full, quarter, n)));
    blockerIn = lastIn;
    blockerOut = lastOut;

    History3* kept[] = {&input, &halfStream, &threeQuarterStream, &fullStream};
    for (int k = 0; k < 4; ++k)
        *kept[k] = {sequences[k][frames + 2], sequences[k][frames + 1], sequences[k][frames]};
    quarterValue = quarter[frames];
    sampleCount += frames;
}

} // namespace Tarvel
