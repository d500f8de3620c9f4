#include "HarmonicTremolo.h"

#include "stages/blocks/ChannelLanes.h"

#include <algorithm>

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
    using Lanes = ChannelLanes<N>;
    using Value = typename Lanes::Value;
    // Both splits side by side in one loop, the twins' in the other lanes; a held output level is one gain.
    bool steadyLevel[N];
    bool allSteady = true;
    double heldLevel[N];
    const double* level[N];
    const double* audio[N];
    const double* modulator[N];
    const double* depth[N];
    double* out[N];
    OnePoleLowPass::Runner high[N], lowBand[N];
    for (std::size_t k = 0; k < N; ++k) {
        HarmonicTremolo& t = *stages[k];
        t.beginBlockNow(n);
        steadyLevel[k] = t.outputLevel.isConstant();
        allSteady = allSteady && steadyLevel[k];
        heldLevel[k] = steadyLevel[k] ? t.outputLevel.heldGain() : 0.0;
        if (!steadyLevel[k])
            t.outputLevel.renderDecibelsAsGain(t.levelGain, n);
        level[k] = t.levelGain.data();
        audio[k] = lanes[k].audio;
        modulator[k] = lanes[k].modulator;
        depth[k] = lanes[k].depth;
        out[k] = lanes[k].out;
        high[k] = t.highSplit.runner();
        lowBand[k] = t.lowSplit.runner();
    }
    // One level moving: the held ones read their gain from their own signal.
    for (std::size_t k = 0; k < N && !allSteady; ++k)
        if (steadyLevel[k])
            std::fill(stages[k]->levelGain.data(), stages[k]->levelGain.data() + n, heldLevel[k]);
    auto highLanes = joinRunners(high), lowLanes = joinRunners(lowBand);
    const Value held = Lanes::join(heldLevel);
    const Value one(1.0), half(0.5);
    for (Index i = 0; i < n; ++i) {
        const Value in = Lanes::load(audio, i);
        const Value d = Lanes::load(depth, i);
        const Value m = Lanes::load(modulator, i);
        const Value highPart = Value(highBandGain) * (in - highLanes(in));
        const Value lowPart = Value(lowBandGain) * lowLanes(in);
        const Value gainHigh = one - half * d * (one + m);
        const Value gainLow = one - half * d * (one - m);
        Lanes::store(out, i, (lowPart * gainLow + highPart * gainHigh) * (allSteady ? held : Lanes::load(level, i)));
    }
    for (std::size_t k = 0; k < N; ++k) {
        HarmonicTremolo& t = *stages[k];
        t.highSplit.keep(laneRunner<N>(highLanes, k), true);
        t.lowSplit.keep(laneRunner<N>(lowLanes, k), true);
        t.sampleCounter += n;
        t.sampleOffset = 0;
    }
}

template void HarmonicTremolo::processLanes<1>(HarmonicTremolo* const (&)[1], const TremoloLane (&)[1], Index) noexcept;
template void HarmonicTremolo::processLanes<2>(HarmonicTremolo* const (&)[2], const TremoloLane (&)[2], Index) noexcept;

} // namespace Tarvel
