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
    HarmonicTremolo* const self[] = {this};
    const TremoloLane lane[] = {{inputOr(inputs, numInputs, 0, zeroBuffer.data()), inputOr(inputs, numInputs, 1, zeroBuffer.data()),
                                 inputOr(inputs, numInputs, 2, zeroBuffer.data()), outputOr(outputs, numOutputs, 0, dummyBuffer.data())}};
    processLanes(self, lane, frames);
}

template <std::size_t N>
void HarmonicTremolo::processLanes(HarmonicTremolo* const (&stages)[N], const TremoloLane (&lanes)[N], Index n) noexcept
{
    // Both splits side by side in one loop (and the twins' beside them); a held output level is one gain.
    bool steadyLevel[N];
    double heldLevel[N];
    const double* level[N];
    OnePoleLowPass::Runner high[N], lowBand[N];
    for (std::size_t k = 0; k < N; ++k) {
        HarmonicTremolo& t = *stages[k];
        t.beginBlock(n);
        t.setEventTime(t.currentTime());
        steadyLevel[k] = t.outputLevel.isConstant();
        heldLevel[k] = steadyLevel[k] ? t.outputLevel.heldGain() : 0.0;
        if (!steadyLevel[k])
            t.outputLevel.renderDecibelsAsGain(t.levelGain, n);
        level[k] = t.levelGain.data();
        high[k] = t.highSplit.runner();
        lowBand[k] = t.lowSplit.runner();
    }
    for (Index i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < N; ++k) {
            const TremoloLane& l = lanes[k];
            const double in = l.audio[i];
            const double highPart = highBandGain * (in - high[k](in));
            const double lowPart = lowBandGain * lowBand[k](in);
            const double gainHigh = 1.0 - 0.5 * l.depth[i] * (1.0 + l.modulator[i]);
            const double gainLow = 1.0 - 0.5 * l.depth[i] * (1.0 - l.modulator[i]);
            l.out[i] = (lowPart * gainLow + highPart * gainHigh) * (steadyLevel[k] ? heldLevel[k] : level[k][i]);
        }
    }
    for (std::size_t k = 0; k < N; ++k) {
        HarmonicTremolo& t = *stages[k];
        t.highSplit.keep(high[k], true);
        t.lowSplit.keep(lowBand[k], true);
        t.sampleCounter += n;
        t.sampleOffset = 0;
    }
}

template void HarmonicTremolo::processLanes<1>(HarmonicTremolo* const (&)[1], const TremoloLane (&)[1], Index) noexcept;
template void HarmonicTremolo::processLanes<2>(HarmonicTremolo* const (&)[2], const TremoloLane (&)[2], Index) noexcept;

} // namespace Tarvel
