/*
 * Checks ramps that turn lists of targets and times into samples, and the range mapping that can
 * supply their targets. A ramp is prepared with a sample rate, given segments at a sample counter
 * plus an offset, and then performed block by block. The caller advances the counter by each
 * block's length, which keeps events and output on one time base. ScaledRamp joins the two parts:
 * it maps the first list element and hands it to the ramp as its target.
 */
#include "stages/blocks/RampGenerator.h"
#include "stages/blocks/RangeMapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Tarvel;

namespace {

// Renders the frames in blocks, the last one shorter where they do not divide evenly: 600 frames
// make nine blocks of 64 and one of 24. The counter is left at the first sample after the output,
// so segments set next start right there.
std::vector<double> performBlocks(RampGenerator& ramp, Patchkit::SampleIndex& counter, size_t frames, size_t block = 64)
{
    std::vector<double> out(frames);
    for (size_t start = 0; start < frames; start += block) {
        const size_t n = std::min(block, frames - start);
        ramp.perform(out.data() + start, n, counter);
        counter += n;
    }
    return out;
}

TEST(RampGenerator, ReachesItsTargetAfterTheRampTime)
{
    RampGenerator ramp(10.0);
    ramp.prepare(44100.0);
    // A start other than 0 shows that ramp time runs from the counter passed in.
    Patchkit::SampleIndex counter = 1000;
    ramp.setRampSegments({1.0, 10.0}, counter, 0);
    const auto out = performBlocks(ramp, counter, 600);
    EXPECT_DOUBLE_EQ(out[0], 0.0);
    // Sample i holds i/441, so the first sample is still the start value and the target comes at
    // index 441, not 440.
    EXPECT_NEAR(out[220], 220.0 / 441.0, 1e-12);
    EXPECT_LT(out[440], 1.0);
    EXPECT_DOUBLE_EQ(out[441], 1.0); // 441 samples = 10 ms at 44100 Hz
    EXPECT_DOUBLE_EQ(out[599], 1.0);
    EXPECT_TRUE(ramp.isSteady());
}

TEST(RampGenerator, StartsAtTheEventOffsetAndHoldsBeforeIt)
{
    RampGenerator ramp(10.0, 0.5);
    ramp.prepare(1000.0); // 10 ms = 10 samples
    Patchkit::SampleIndex counter = 0;
    ramp.setRampSegments({1.5, 10.0}, counter, 5);
    // With blocks of 8 the ramp starts in the first and ends on the last sample of the second, so
    // it has to carry on across the boundary. Index 5 still holds 0.5, and each later sample adds
    // 0.1.
    const auto out = performBlocks(ramp, counter, 32, 8);
    for (int i = 0; i <= 5; ++i)
        EXPECT_DOUBLE_EQ(out[i], 0.5) << i;
    EXPECT_NEAR(out[6], 0.6, 1e-12);
    EXPECT_DOUBLE_EQ(out[15], 1.5);
}

TEST(RampGenerator, NewTargetCutsThePendingRampAtTheCurrentValue)
{
    RampGenerator ramp(10.0);
    ramp.prepare(1000.0);
    Patchkit::SampleIndex counter = 0;
    ramp.setRampSegments({1.0, 10.0}, counter, 0);
    auto first = performBlocks(ramp, counter, 4, 4); // 0, .1, .2, .3; value now .4
    EXPECT_NEAR(first[3], 0.3, 1e-12);
    // The new ramp leaves from 0.4 rather than from the old target 1.0, and falls by 0.1 per
    // sample to reach 0 after four.
    ramp.setRampSegments({0.0, 4.0}, counter, 0);
    const auto out = performBlocks(ramp, counter, 8, 8);
    EXPECT_NEAR(out[0], 0.4, 1e-12);
    EXPECT_NEAR(out[1], 0.3, 1e-12);
    EXPECT_DOUBLE_EQ(out[4], 0.0);
}

TEST(RampGenerator, PairsQueueOddTailUsesDefaultTimeAndZeroTimeIsOneSample)
{
    RampGenerator ramp(2.0);
    ramp.prepare(1000.0);
    Patchkit::SampleIndex counter = 0;
    ramp.setRampSegments({1.0, 0.0, 3.0}, counter, 0); // jump to 1 in one sample, then to 3 over 2 ms
    std::vector<double> out(8);
    // The result is true for the call in which the queue runs empty and false when it was empty
    // beforehand, so the end of a ramp is reported once.
    EXPECT_TRUE(ramp.perform(out.data(), 8, counter));
    EXPECT_DOUBLE_EQ(out[0], 0.0);
    EXPECT_DOUBLE_EQ(out[1], 1.0);
    EXPECT_DOUBLE_EQ(out[2], 2.0);
    EXPECT_DOUBLE_EQ(out[3], 3.0);
    EXPECT_FALSE(ramp.perform(out.data(), 8, counter + 8)); // already empty: nothing new to report
    ramp.setRampSegments({}, counter, 0);                    // an empty list changes nothing
    EXPECT_TRUE(ramp.isSteady());
}

struct MapRow {
    const char* name;
    double inLow, inHigh, outLow, outHigh, exponent, input, expected;
};

constexpr MapRow mapRows[] = {
    {"volume 1", 0, 1, 0, 1.413, 1.5, 1.0, 1.413},
    {"volume 0.5", 0, 1, 0, 1.413, 1.5, 0.5, 1.413 * 0.35355339059327373},
    {"volume 0", 0, 1, 0, 1.413, 1.5, 0.0, 0.0},
    {"negative side mirrored", 0, 1, 0, 1, 2.0, -0.5, -0.25},
    {"linear", 0, 0.75, 0, 6, 1.0, 0.375, 3.0},
    {"empty input range", 1, 1, 2, 5, 1.0, 7.0, 2.0},
    {"reverb feedback a=0", 0, 1, 0.4, 0.97, 0.3, 0.0, 0.4},
    {"reverb feedback a=1", 0, 1, 0.4, 0.97, 0.3, 1.0, 0.97},
};

TEST(RangeMapper, MapsWithExponent)
{
    for (const auto& row : mapRows) {
        RangeMapper m(row.inLow, row.inHigh, row.outLow, row.outHigh, row.exponent);
        EXPECT_NEAR(m.map(row.input), row.expected, 1e-12) << row.name;
    }
}

TEST(ScaledRamp, ScaleListToRampUsesFirstElementAsTargetAndSecondAsTime)
{
    RampGenerator ramp(10.0);
    ramp.prepare(1000.0);
    ScaledRamp volume(RangeMapper(0, 1, 0, 1.413, 1.5), 10.0);
    // The list has no second element, so the time falls back to the 10 ms given to ScaledRamp.
    volume.scaleListToRamp({1.0}, ramp, 0, 0);
    EXPECT_DOUBLE_EQ(volume.storedValue(), 1.413);
    EXPECT_DOUBLE_EQ(volume.storedRampMs(), 10.0);
    Patchkit::SampleIndex counter = 0;
    const auto out = performBlocks(ramp, counter, 16, 16);
    // The exponent shapes the target only; the way there is linear, so sample 5 of 10 is at half
    // of 1.413.
    EXPECT_NEAR(out[5], 1.413 * 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(out[10], 1.413);
}

} // namespace
