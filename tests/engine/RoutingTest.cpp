/*
 * Checks how the output routing mixes four inputs (dry, drive, tremolo, reverb) into four outputs
 * (main and the inputs of drive, tremolo and reverb). A table of control settings and expected
 * sums is run through the single-sample kernel, which then serves as the measure for the kernel
 * that works on runs of samples. The stage around them is rendered in blocks of 64 to show that a
 * change of a control becomes a linear crossfade from its own sample, and that a change made
 * during a crossfade waits for its end. The last test covers the stage's number box messages.
 */
#include "engine/OutputRouting.h"

#include "support/Render.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Tarvel;
using namespace TarvelTest;

namespace {

// Inputs chosen so that every sum is recognisable.
constexpr double dry = 1, drive = 10, tremolo = 100, reverb = 1000;

// The six controls stand in the order RoutingControls takes them, followed by the four expected
// outputs. As the inputs are 1, 10, 100 and 1000, a sum shows its parts: tremolo * 0.5 + reverb is
// 1050, dry * 0.5 + reverb is 1000.5.
struct RouteRow {
    const char* name;
    double A, T, R, F, L, G;
    double main, driveIn, tremoloIn, reverbIn;
};

// Settings between or beyond the switch positions (0.5, 2, 3) are here on purpose: they pin down
// which comparisons are exact. A tremolo switch of 0.5 or 2 matches no position and leaves main at
// 0, while tails of 0.5 count as on.
constexpr RouteRow routeRows[] = {
    {"both off, no tails", 0, 0, 0, 0, 0, 0.5, dry, 0, 0, 0},
    {"both off, tails", 0, 0, 0, 0, 1, 0.5, dry + reverb, 0, 0, 0},
    {"both off, tails 0.5 counts as on", 0, 0, 0, 0, 0.5, 0.5, dry + reverb, 0, 0, 0},
    {"tremolo alone", 0, 1, 0, 0, 0, 0.5, tremolo, 0, dry, 0},
    {"tremolo alone, drive", 2, 1, 0, 0, 0, 0.5, tremolo, dry, drive, 0},
    {"tremolo alone, tails, reverb first", 0, 1, 0, 2, 1, 0.5, tremolo, 0, dry + reverb, 0},
    {"tremolo alone, tails, parallel", 0, 1, 0, 0, 1, 0.5, tremolo + reverb, 0, dry, 0},
    {"tremolo alone, tails, tremolo first, drive", 2, 1, 0, 1, 1, 0.5, tremolo + reverb, dry, drive, 0},
    {"reverb alone", 0, 0, 1, 0, 0, 0.5, dry * 0.5 + reverb, 0, 0, dry},
    {"reverb alone, dry 0, drive", 2, 0, 1, 1, 0, 0, reverb, dry, 0, drive},
    {"reverb alone, drive mode 0.5 is a drive", 0.5, 0, 1, 0, 0, 1, drive + reverb, dry, 0, drive},
    {"both, parallel", 0, 1, 1, 0, 0, 0.5, tremolo + reverb, dry, dry, dry},
    {"both, tremolo then reverb, drive", 2, 1, 1, 1, 0, 0.5, tremolo * 0.5 + reverb, dry, drive, tremolo},
    {"both, reverb then tremolo", 0, 1, 1, 2, 1, 0.5, tremolo, dry, dry * 0.5 + reverb, dry},
    {"tremolo 0.5 falls into the last row", 0, 0.5, 0, 0, 0, 0.5, 0, 0, 0, 0},
    {"reverb 0.5 with tremolo on: last row", 2, 1, 0.5, 0, 1, 0.5, 0, 0, 0, 0},
    {"route 0.5 with both on: last row", 0, 1, 1, 0.5, 0, 0.5, 0, dry, 0, 0},
    {"route 3 with both on: last row", 2, 1, 1, 3, 1, 0.5, 0, dry, 0, 0},
    {"tremolo 2 (not a switch position): last row", 0, 2, 1, 0, 0, 0.5, 0, 0, 0, 0},
};

TEST(RoutingKernel, FollowsTheRoutingTableWithExactComparisons)
{
    for (const auto& row : routeRows) {
        const RoutingControls c{row.A, row.T, row.R, row.F, row.L, row.G};
        // The expected sums are exactly representable in a double, so the results are compared for
        // equality, without a tolerance.
        const RoutedSample o = routeSample(c, dry, drive, tremolo, reverb);
        EXPECT_EQ(o.main, row.main) << row.name;
        EXPECT_EQ(o.driveIn, row.driveIn) << row.name;
        EXPECT_EQ(o.tremoloIn, row.tremoloIn) << row.name;
        EXPECT_EQ(o.reverbIn, row.reverbIn) << row.name;
    }
}

TEST(RoutingKernel, RunsGiveTheTableSampleForSample)
{
    // The run covers samples 3 to 34 of 37, the end being exclusive, so it neither starts at the
    // buffers' beginning nor reaches their end.
    constexpr Patchkit::Index n = 37;
    std::vector<double> ins[4], outs[4];
    for (int c = 0; c < 4; ++c) {
        ins[c].resize(n);
        // -7 marks samples that were not written. The buffers are not refilled between rows, so a
        // write outside the run in one row also fails the rows after it.
        outs[c].assign(n, -7.0);
        for (Patchkit::Index i = 0; i < n; ++i)
            ins[c][i] = std::sin(0.37 * static_cast<double>(i + 1) * (c + 1)) * std::pow(10.0, c);
    }
    const double* in[] = {ins[0].data(), ins[1].data(), ins[2].data(), ins[3].data()};
    double* out[] = {outs[0].data(), outs[1].data(), outs[2].data(), outs[3].data()};
    for (const auto& row : routeRows) {
        const RoutingControls c{row.A, row.T, row.R, row.F, row.L, row.G};
        routeSamples(c, in, out, 3, n - 2);
        for (Patchkit::Index i = 0; i < n; ++i) {
            const bool inRun = i >= 3 && i < n - 2;
            // The single-sample kernel gives the expected values, and equality is exact: the run
            // kernel must round as it does, to the last bit.
            const RoutedSample o = routeSample(c, in[0][i], in[1][i], in[2][i], in[3][i]);
            const double expected[] = {o.main, o.driveIn, o.tremoloIn, o.reverbIn};
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(outs[k][i], inRun ? expected[k] : -7.0) << row.name << ", output " << k << ", sample " << i;
        }
    }
}

class RoutingStage : public ::testing::Test {
protected:
    static constexpr double rate = 48000.0;
    void SetUp() override { installAndPrepare(stage, engine, {rate, 64}); }
    TestEngine engine;
    OutputRouting stage{"p_obj-132"};
};

TEST_F(RoutingStage, ChangesCrossfadeFromTheirSampleAndMissingChannelsAreReplaced)
{
    EXPECT_EQ(stage.isMuted, 1); // the right channel's stage waits for the channel mode
    const Index fade = stage.fadeFrames();
    EXPECT_EQ(fade, 480u); // 10 ms
    // One block at rest, 24 samples up to the change, 480 of crossfade and one settled block: 632
    // samples.
    const size_t total = 64 + 24 + fade + 64;
    const std::vector<SignalVector> in = {constant(total, dry), constant(total, drive), constant(total, tremolo),
                                          constant(total, reverb)};
    Renderer renderer(stage, engine, {rate, 64});
    const auto out = renderer.render(in, 4, total, [&](SampleIndex first) {
        if (first == 64) {
            stage.setReverbOn(1.0, engine.now + 0.5); // 24 samples into the block
            stage.setDryGain(1.0, engine.now + 0.5);
        }
    });
    const size_t at = 64 + 24;
    EXPECT_EQ(out[0][0], dry);
    EXPECT_EQ(out[0][at - 1], dry);
    EXPECT_EQ(out[3][at - 1], 0.0);
    // Both changes in one linear crossfade from their sample: every output moves by 1/fade per sample.
    for (size_t k = 0; k < fade; ++k) {
        // The sample of the change already takes the first step: w is 1/480 at k = 0 and reaches 1
        // at k = 479. Main goes from 1 to 1001 and stands at 501 for k = 239.
        const double w = static_cast<double>(k + 1) / static_cast<double>(fade);
        ASSERT_NEAR(out[0][at + k], dry + w * reverb, 1e-9) << "sample " << k << " of the crossfade";
        ASSERT_NEAR(out[3][at + k], w * dry, 1e-12) << "sample " << k << " of the crossfade";
    }
    EXPECT_EQ(out[0][at + fade], dry + reverb);
    EXPECT_EQ(out[3][at + fade], dry);

    // No input and no output pointers: silence in, nothing written out.
    double mainOnly[64];
    // The array is left unset, so reading 0 below shows that the stage wrote the silence itself.
    double* outputs[1] = {mainOnly};
    stage.process(nullptr, 0, outputs, 1, 64);
    EXPECT_EQ(mainOnly[0], 0.0);
}

TEST_F(RoutingStage, AChangeDuringACrossfadeFollowsWhenItEnds)
{
    const Index fade = stage.fadeFrames();
    const size_t total = 3 * fade + 64;
    const std::vector<SignalVector> in = {constant(total, dry), constant(total, drive), constant(total, tremolo),
                                          constant(total, reverb)};
    Renderer renderer(stage, engine, {rate, 64});
    const auto out = renderer.render(in, 4, total, [&](SampleIndex first) {
        if (first == 64)
            stage.setTremoloOn(1.0, engine.now); // dry -> tremolo
        // The first crossfade covers samples 64 to 543. This change at 128 is held back until 544,
        // and its own crossfade ends at 1023.
        if (first == 128)
            stage.setTremoloOn(0.0, engine.now); // back, while the first crossfade runs
    });
    EXPECT_EQ(out[0][64 + fade - 1], tremolo); // the first crossfade completes
    // At this sample w is 241/480, one step past the middle, which gives about 50.3 where the mean
    // is 50.5; the tolerance of 1 allows for that.
    EXPECT_NEAR(out[0][64 + fade + fade / 2], (tremolo + dry) / 2, 1.0);
    EXPECT_EQ(out[0][64 + 2 * fade - 1], dry);
}

TEST_F(RoutingStage, NumberBoxStoresReportsAndFormats)
{
    const ObjectId box = tagHash("p_obj-132/number_obj-10");
    stage.receiveNumber(tagHash("valin"), box, 0.0, 2.5);
    stage.receiveNumber(tagHash("format"), box, 0.0, 0.0);
    // The same number is sent again after the format message: first it is reported as 2.5, then
    // rounded as 3. The format message itself adds no report, hence two in all.
    stage.receiveNumber(tagHash("valin"), box, 0.0, 2.5);
    const auto reports = engine.messagesWith("valout", "p_obj-132/number_obj-10");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].value, 2.5);
    EXPECT_EQ(reports[1].value, 3.0);
    EXPECT_STREQ(stage.tagName(box), "p_obj-132/number_obj-10");
    EXPECT_STREQ(stage.tagName(tagHash("format")), "format");
    // The stage resolves only tags it knows; the same box name under another object's prefix gives
    // null.
    EXPECT_EQ(stage.tagName(tagHash("p_obj-11/number_obj-10")), nullptr);
}

} // namespace
