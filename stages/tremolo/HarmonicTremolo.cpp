/*
 * Steps two band filters and two opposed gains one sample at a time. process() wraps its buffers
 * as a single lane for processLanes, which builds a Stepper and lets steps() run the block. The
 * constructor opens the block and gathers filter states, levels and signal pointers; finish()
 * returns the states and advances the counter. The output level is one constant gain unless some
 * lane's level is moving.
 */
#include "HarmonicTremolo.h"

#include <algorithm>

namespace Tarvel {

using namespace Patchkit;

HarmonicTremolo::HarmonicTremolo()
{
    isMuted = 1;
    registerSignals({&levelGain, &zeroBuffer, &dummyBuffer});
}

// Until this runs the level is the member's initial 0 dB; 4 dB is a gain of about 1.58.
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
    // A missing depth reads as zeros: both band gains are then 1 and nothing swings.
    const TremoloLane lane[] = {{inputOr(inputs, numInputs, 0, zeroBuffer.data()), inputOr(inputs, numInputs, 1, zeroBuffer.data()),
                                 inputOr(inputs, numInputs, 2, zeroBuffer.data()), outputOr(outputs, numOutputs, 0, dummyBuffer.data())}};
    processLanes(self, lane, frames);
}

template <std::size_t N>
void HarmonicTremolo::processLanes(HarmonicTremolo* const (&stages)[N], const TremoloLane (&lanes)[N], Index n) noexcept
{
    double* out[N];
    for (std::size_t k = 0; k < N; ++k)
        out[k] = lanes[k].out;
    // With false, depth is read for each sample. steps() calls finish() itself; a second call here
    // would count the block twice.
    Stepper<N>(stages, lanes, n).template steps<false>([&](Index i, typename ChannelLanes<N>::Value v) {
        ChannelLanes<N>::store(out, i, v);
    });
}

// Both splits side by side, the twins' in the other lanes; a held output level is one gain.
template <std::size_t N>
HarmonicTremolo::Stepper<N>::Stepper(HarmonicTremolo* const (&stages)[N], const TremoloLane (&lanes)[N], Index n) noexcept
    : frames(n)
{
    bool steadyLevel[N];
    double heldLevel[N];
    OnePoleLowPass::Runner highs[N], lows[N];
    for (std::size_t k = 0; k < N; ++k) {
        HarmonicTremolo& t = *stages[k];
        tremolos[k] = &t;
        t.beginBlockNow(n);
        steadyLevel[k] = t.outputLevel.isConstant();
        allSteady = allSteady && steadyLevel[k];
        heldLevel[k] = steadyLevel[k] ? t.outputLevel.heldGain() : 0.0;
        if (!steadyLevel[k])
            t.outputLevel.renderDecibelsAsGain(t.levelGain, n);
        // Needed for held lanes too: once one lane moves, at() reads the signal of each lane. With
        // lane 0 held at 4 dB and lane 1 moving, lane 0's buffer is filled with about 1.58.
        level[k] = t.levelGain.data();
        audio[k] = lanes[k].audio;
        modulator[k] = lanes[k].modulator;
        depth[k] = lanes[k].depth;
        highs[k] = t.highSplit.runner();
        lows[k] = t.lowSplit.runner();
    }
    // One level moving: the held ones read their gain from their own signal.
    for (std::size_t k = 0; k < N && !allSteady; ++k)
        if (steadyLevel[k])
            std::fill(stages[k]->levelGain.data(), stages[k]->levelGain.data() + n, heldLevel[k]);
    // halfDepth is still zero here: a caller stepping with HeldDepth must call holdDepth first, or
    // both band gains stay at 1.
    held = Lanes::join(heldLevel);
    high = joinRunners(highs);
    low = joinRunners(lows);
}

template <std::size_t N>
void HarmonicTremolo::Stepper<N>::finish() noexcept
{
    // Reads this object's own runners, which is why steps() copies its local stepper back before
    // calling.
    for (std::size_t k = 0; k < N; ++k) {
        HarmonicTremolo& t = *tremolos[k];
        t.highSplit.keep(laneRunner<N>(high, k), true);
        t.lowSplit.keep(laneRunner<N>(low, k), true);
        t.sampleCounter += frames;
        t.sampleOffset = 0;
    }
}

// Emits the constructor and finish() for one and two lanes; at() and steps() are member templates,
// instantiated where they are called.
template class HarmonicTremolo::Stepper<1>;
template class HarmonicTremolo::Stepper<2>;

template void HarmonicTremolo::processLanes<1>(HarmonicTremolo* const (&)[1], const TremoloLane (&)[1], Index) noexcept;
template void HarmonicTremolo::processLanes<2>(HarmonicTremolo* const (&)[2], const TremoloLane (&)[2], Index) noexcept;

} // namespace Tarvel
