#include "HarmonicTremolo.h"

namespace Tarvel {

using namespace Patchkit;

HarmonicTremolo::HarmonicTremolo()
{
    isMuted = 1;
    registerSignals({&highLowPassed, &lowPassed, &levelGain, &zeroBuffer, &dummyBuffer});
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

    highSplit.process(x, highLowPassed, n);
    lowSplit.process(x, lowPassed, n);
    outputLevel.renderDecibelsAsGain(levelGain, n);
    for (Index i = 0; i < n; ++i) {
        const double high = highBandGain * (x[i] - highLowPassed[i]);
        const double low = lowBandGain * lowPassed[i];
        const double gainHigh = 1.0 - 0.5 * d[i] * (1.0 + m[i]);
        const double gainLow = 1.0 - 0.5 * d[i] * (1.0 - m[i]);
        out[i] = (low * gainLow + high * gainHigh) * levelGain[i];
    }

    sampleCounter += n;
    sampleOffset = 0;
}

} // namespace Tarvel
