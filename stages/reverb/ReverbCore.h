// "p_obj-118" (one per reverb container): the reverb's delay network. Two
// fixed lines with their own feedback and one line whose read point a slow
// sine sweeps, all joined through a common negative feedback term:
//   m = line2(69 - b ms), o = line1(50 + b ms), y = o + m
//   B = line3(90 + b - 1 + sweep ms), G = -0.68 (B + m + o)
//   line2 <- 0.99 h (G + m), line3 <- 0.825 (0.9 x + B + G), line1 <- 0.99 h (G + o)
// with h = 0.4 + 0.57 a^0.3 from the decay amount a (the normalised Dwell) and
// b the channel's delay offset. Each line holds 100 ms in a power-of-two buffer.
// A new h is reached by a linear glide (the whole range in 10 ms, smaller
// changes sooner), so a Dwell change does not step the circulating tail (a click).
// The sweep reads the shared sine table ("PatchkitDefaultSinus", 16384
// entries) that the top-level patcher attaches; without it the sweep rests
// at its centre line.
#pragma once

#include "blocks/ChannelLanes.h"
#include "blocks/DelayLine.h"
#include "blocks/RangeMapper.h"
#include "reverb/ReverbNetwork.h"
#include "host/patchkit/DataRef.h"
#include "host/patchkit/PatcherBase.h"

#include <array>
#include <cstdint>

namespace Tarvel {

class ReverbCore : public Patchkit::PatcherBase {
public:
    static constexpr Patchkit::Index lineCount = 3;
    static constexpr Patchkit::Index sineTableLength = 16384;
    static constexpr double feedbackGlideMs = 10.0;
    // The steady network runs across time in chunks of this many samples (ReverbCoreLanes.h).
    static constexpr Patchkit::Index timeChunkFrames = 32;
    // Tests and benchmarks: false runs every network one sample at a time (the same bits).
    static void setAcrossTime(bool on) noexcept;

    // channel 0: "gen_11_delay_1".."3", channel 1: "gen_12_delay_1".."3"; indices 2, 3, 4 in both.
    explicit ReverbCore(int channel = 0);

    Patchkit::Index inputChannelCount() const override { return 1; }
    Patchkit::Index outputChannelCount() const override { return 1; }

    // Audio thread: input 0 (zeros when absent) -> output 0 (scratch when absent).
    void process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                 Patchkit::Index numOutputs, Patchkit::Index frames) override;
    // process() for N cores at once (the twin channels), with each sample's input
    // made by input(n) (the lanes' values, in order) and each output handed to
    // output(n, value) as soon as it is known (ReverbCoreLanes.h), so that a
    // caller's filters run in the same loop. Where every network holds its
    // feedback and runs on one index, their loops run side by side, each to the
    // bits it gets on its own; otherwise one after the other.
    template <std::size_t N, class Input, class Output>
    static void processLanesThrough(ReverbCore* const (&cores)[N], Patchkit::Index frames, Input&& input,
                                    Output&& output) noexcept;

    // Decay amount a, 0..1 (the normalised Dwell); from the next block the
    // feedback glides to it, the whole range in feedbackGlideMs (at once on the first block).
    void setDecay(double amount) noexcept;
    double decayAmount() const noexcept { return decay; }
    // Seconds for the tail of full-scale input to fall below -90 dBFS at the
    // current decay amount, with the reverb level and the volume at full
    // (worked out when the amount changes: hosts ask after every block).
    double tailSeconds() const noexcept { return tailAtDecay; }
    static double tailSecondsAt(double amount) noexcept;
    // Feedback gain h of the two fixed lines for the current decay amount.
    double feedbackGain() const noexcept { return feedbackTarget; }

    // Delay offset b in ms: 0 for the first channel, 2 for the second (set at start-up).
    void setDelayOffset(double ms) noexcept { delayOffsetMs = ms; }
    double delayOffset() const noexcept { return delayOffsetMs; }

    // The top-level patcher's sine table; fewer than 16384 entries count as none.
    void attachSineTable(const double* samples, Patchkit::Index count) noexcept;
    // The same for a table whose lowestEntry is known already (the same table for both cores).
    void attachSineTable(const double* samples, Patchkit::Index count, double lowest) noexcept;
    // What the sweep takes as a table's lowest entry: at most 0, -infinity when an entry is
    // not a modest number (NaN, say).
    static double lowestEntry(const double* samples, Patchkit::Index count) noexcept;

    // Zeroes the three lines (the tail) unless nothing was written since they were
    // last zero; the sweep and the feedback stay.
    void clearLines() noexcept;

    // Sizes the three lines for the current rate and announces them (indices 2, 3, 4).
    void allocateBuffers();

    Patchkit::Index lineRequest() const noexcept { return requestedSamples; }
    Patchkit::Index lineSize() const noexcept { return lines[0].size(); }
    const char* lineName(Patchkit::Index line) const noexcept;
    Patchkit::Index lineIndex(Patchkit::Index line) const noexcept { return 2 + line; }
    Patchkit::Index dataRefCount() const override { return lineCount; }
    Patchkit::DataRef* dataRef(Patchkit::Index index) override;
    void receiveDataRefUpdate(Patchkit::Index index, Patchkit::MillisecondTime time) override;

    Patchkit::SampleIndex processedSamples() const noexcept { return sampleCount; }

protected:
    void onPrepare(bool changed) override;

private:
    struct BlockPlan;
    using SteadyLane = ReverbNetwork::Steady;
    BlockPlan beginNetwork(Patchkit::Index frames) noexcept;
    bool steadyLane(const BlockPlan& plan, SteadyLane& lane) const noexcept;
    void endSteadyLane(const SteadyLane& lane) noexcept;
    void runNetwork(const BlockPlan& plan, const double* x, double* y) noexcept;
    template <std::size_t N, bool WholeFixed, class Input, class Output>
    static void runSteady(SteadyLane (&lanes)[N], Patchkit::Index from, Patchkit::Index to, Input& input,
                          Output& output) noexcept;
    template <std::size_t N, class Input, class Output>
    static void runSteadyLanes(SteadyLane (&lanes)[N], Patchkit::Index from, Patchkit::Index to, Input& input,
                               Output& output) noexcept;
    template <std::size_t N>
    static typename ChannelLanes<N>::Value sweepLanes(const double* const (&table)[N],
                                                      const uint32_t (&phase)[N]) noexcept;
    static double sweepAt(const double* table, uint32_t phase) noexcept;

    static bool acrossTime;

    int channelIndex;
    Patchkit::SignalBuffer zeroBuffer;
    Patchkit::SignalBuffer scratchBuffer;
    std::array<Patchkit::DataRef, lineCount> lineRefs;
    std::array<DelayLine, lineCount> lines; // line 1, line 2, line 3
    bool linesWritten = false;               // a block ran since the lines were last zero
    Patchkit::Index requestedSamples = 0;

    const double* sineTable = nullptr;
    double sineLow = 0;          // the table's lowest entry (-infinity for a NaN in it)
    uint32_t sweepPhase = 0;     // audio thread only
    uint32_t sweepIncrement = 0;

    // Dwell 0..1 onto 0.4..0.97 along t^0.3: most of the change in the first half of the knob.
    RangeMapper dwellToFeedback{0.0, 1.0, 0.4, 0.97, 0.3};
    double decay = 0;            // audio thread only: plain double
    double feedbackTarget = dwellToFeedback.map(0.0); // h for `decay`, mapped once per change
    double tailAtDecay = tailSecondsAt(0.0);          // tailSeconds for `decay`
    double feedbackNow = 0;      // h in force, gliding towards feedbackGain()
    bool feedbackPrimed = false; // false until the first block takes h as it is
    // The glide under way, fixed when its target was set and carried sample by
    // sample across blocks, so that its values never depend on the block cuts.
    double glideTarget = 0;
    double glideStep = 0;
    Patchkit::Index glideSamplesLeft = 0;
    double delayOffsetMs = 0;
    Patchkit::SampleIndex sampleCount = 0;
};

} // namespace Tarvel
