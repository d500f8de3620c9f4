#include "HarmonicTremolo.h"

namespace Tarvel {

using namespace Patchkit;

HarmonicTremolo::HarmonicTremolo()
{
    isMuted = 1;
    registerSignals({&levelGain, &zeroBuffer, &dummyBuffer});
}

void HarmonicTremolo::setupObjects() noexcept { outputLevel.setHeld(outputLevelDb); }

// Runs on a rate or block-size change (or when forced): the filters and the
// level list start over.
void HarmonicTremolo::onPrepare(bool)
{
    highSplit.prepare(sr);
    lowSplit.prepare(sr);
    outputLevel.prepare(sr, maxBlockFrames);
}

void HarmonicTremolo::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames)
{
    beginBlock(frames);
    setEventTime(currentTime());
    const double* x = inputOr(inputs, numInputs, 0, zeroBuffer.data());
    const double* m = inputOr(inputs, numInputs, 1, zeroBuffer.data());
    const double* d = inputOr(inputs, numInputs, 2, zeroBuffer.data());
    double* out = outputOr(outputs, numOutputs, 0, dummyBuffer.data());
    const Index n = frames;

    // Both splits side by side in one loop; a held output level is one gain.
    const bool steadyLevel = outputLevel.isConstant();
    const double heldLevel = steadyLevel ? outputLevel.heldGain() : 0.0;
    if (!steadyLevel)
        outputLevel.renderDecibelsAsGain(levelGain, n);
    const double* level = levelGain.data();
    OnePoleLowPass::Runner high = highSplit.runner(), lowBand = lowSplit.runner();
    for (Index i = 0; i < n; ++i) {
        const double in = x[i];
        const double highPart = highBandGain * (in - high(in));
        const double lowPart = lowBandGain * lowBand(in);
        const double gainHigh = 1.0 - 0.5 * d[i] * (1.0 + m[i]);
        const double gainLow = 1.0 - 0.5 * d[i] * (1.0 - m[i]);
        out[i] = (lowPart * gainLow + highPart * gainHigh) * (steadyLevel ? heldLevel : level[i]);
    }
    highSplit.keep(high, true);
    lowSplit.keep(lowBand, true);

    sampleCounter += n;
    sampleOffset = 0;
}

} // namespace Tarvel
