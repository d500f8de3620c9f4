/*
 * Renders known signals through the two tremolo stages offline and compares each result with a
 * formula worked out in the test. The stages take audio, modulator and depth as inputs 0, 1 and 2
 * and give one output. A stage is installed, prepared and has its objects set up before the first
 * render. The harmonic tests build a new stage for each case, while the amplitude tests share a
 * fixture whose stage and engine keep their state from one render call to the next.
 */
#include "stages/blocks/OnePole.h"
#include "stages/tremolo/AmplitudeTremolo.h"
#include "stages/tremolo/HarmonicTremolo.h"

#include "support/Render.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tarvel;
using namespace TarvelTest;

namespace {

constexpr double rate = 48000.0;
constexpr size_t frames = 4096;

// (1.2 LP250(x) g_low + 1.3 (x - LP600(x)) g_high) 10^(4/20) for a constant depth and modulator.
SignalVector harmonicReference(const SignalVector& x, double d, double m)
{
    // Both filters carry memory from sample to sample, so each band has its own and the loop must
    // run through x in order.
    OnePoleLowPass lp600(600.0), lp250(250.0);
    lp600.prepare(rate);
    lp250.prepare(rate);
    SignalVector y(x.size());
    const double level = std::pow(10.0, 4.0 / 20.0);
    for (size_t i = 0; i < x.size(); ++i) {
        const double high = 1.3 * (x[i] - lp600.processSample(x[i]));
        const double low = 1.2 * lp250.processSample(x[i]);
        // With d = 1 and m = 1 the low gain is 1 - 0.5 * 0 = 1 and the high gain 1 - 0.5 * 2 = 0;
        // m = -1 swaps them. With d = 0 both gains are 1 whatever m is.
        y[i] = (low * (1.0 - 0.5 * d * (1.0 - m)) + high * (1.0 - 0.5 * d * (1.0 + m))) * level;
    }
    return y;
}

struct HarmonicRow {
    const char* name;
    double depth, modulator;
};

constexpr HarmonicRow harmonicRows[] = {
    {"no depth, modulator up", 0.0, 1.0},
    {"no depth, modulator down", 0.0, -0.3},
    {"full depth, modulator 1: low band only", 1.0, 1.0},
    {"full depth, modulator -1: high band only", 1.0, -1.0},
};

TEST(HarmonicTremolo, MixesTheBandsByDepthAndModulator)
{
    const SignalVector x = whiteNoise(frames, 7, 0.5);
    for (const auto& row : harmonicRows) {
        // A new stage for each row starts with empty filters, as the reference does; memory left
        // from the row before would show up in the first samples.
        TestEngine engine;
        HarmonicTremolo stage;
        installAndPrepare(stage, engine, {rate, 256});
        stage.setupObjects();
        Renderer renderer(stage, engine, {rate, 256});
        const auto out = renderer.render({x, constant(frames, row.modulator), constant(frames, row.depth)}, 1, frames);
        EXPECT_SIGNALS_NEAR(harmonicReference(x, row.depth, row.modulator), out[0], 1e-12, row.name);
    }

    // Full depth with the modulator at 1: nothing above the low band's corner is left.
    TestEngine engine;
    HarmonicTremolo stage;
    installAndPrepare(stage, engine, {rate, 256});
    stage.setupObjects();
    Renderer renderer(stage, engine, {rate, 256});
    const auto treble = renderer.render({sine(8000.0, rate, frames), constant(frames, 1.0), constant(frames, 1.0)}, 1, frames);
    // A one-pole corner at 250 Hz passes about 250 / 8000 = 0.031 of this sine. Times 1.2, the
    // level 1.585 and a sine's rms of 0.707 that gives about 0.042. The first 2048 samples are
    // left out as start-up.
    EXPECT_LT(rms(treble[0], 2048), 0.05);
}

class AmplitudeTremoloTest : public ::testing::Test {
protected:
    static constexpr Index block = 64;
    void SetUp() override
    {
        installAndPrepare(stage, engine, {rate, block});
        stage.setupObjects();
    }
    TestEngine engine;
    AmplitudeTremolo stage{"Tremolo[1]/TremoloAmplitud"};
    // Holds references to stage and engine, so it is declared after them. Its sample position runs
    // on over several render calls.
    Renderer renderer{stage, engine, {rate, block}};
};

TEST_F(AmplitudeTremoloTest, NoDepthLeavesTheAudioUnchanged)
{
    const SignalVector x = whiteNoise(frames, 3);
    const auto out = renderer.render({x, sine(5.0, rate, frames), constant(frames, 0.0)}, 1, frames);
    // Tolerance 0 asks for exactly equal samples, so at depth 0 not even a rounding error is
    // allowed.
    EXPECT_SIGNALS_NEAR(x, out[0], 0.0, "depth 0");
}

TEST_F(AmplitudeTremoloTest, ThreeQuarterDepthSwingsBetweenZeroAndOne)
{
    const SignalVector m = sine(5.0, rate, frames);
    const auto out = renderer.render({constant(frames, 1.0), m, constant(frames, 0.75)}, 1, frames);
    SignalVector expected(frames);
    for (size_t i = 0; i < frames; ++i)
        expected[i] = (1.0 + m[i]) * 0.5;
    EXPECT_SIGNALS_NEAR(expected, out[0], 1e-15, "depth 0.75");
    EXPECT_EQ(stage.selectorControl(), 1.0); // a mean of exactly 0.75 does not morph
}

TEST_F(AmplitudeTremoloTest, FullDepthSettlesToTheSmoothedSquare)
{
    // 12000 samples are 250 ms, one whole cycle at 4 Hz, so both the high and the low half of the
    // square are compared.
    const size_t n = 48000 / 4;
    const SignalVector m = sine(4.0, rate, n);
    const auto out = renderer.render({constant(n, 1.0), m, constant(n, 1.0)}, 1, n);
    OnePoleLowPass lp150(150.0);
    lp150.prepare(rate);
    SignalVector square(n);
    for (size_t i = 0; i < n; ++i)
        square[i] = lp150.processSample(m[i] > 0.0 ? 1.0 : 0.0);
    EXPECT_EQ(stage.selectorControl(), 2.0);
    const auto diff = compareSignals(square, out[0], 1e-9, 4800); // from 100 ms on
    EXPECT_LT(diff.firstIndex, 0) << "first difference at " << diff.firstIndex << ", largest " << diff.largest;
}

TEST_F(AmplitudeTremoloTest, WaveformSwitchFollowsTheReportedMeanOneBlockLater)
{
    const std::string box = "Tremolo[1]/TremoloAmplitud/number~_obj-5";
    renderer.render({constant(block * 10, 1.0), constant(block * 10, 0.5), constant(block * 10, 0.7)}, 1, block * 10);
    EXPECT_EQ(stage.selectorControl(), 1.0);

    // The block whose mean crosses 0.75 reports it; the switch acts from the next block.
    renderer.render({constant(block, 1.0), constant(block, 0.5), constant(block, 0.8)}, 1, block);
    EXPECT_EQ(stage.selectorControl(), 1.0);
    // The engine still holds the reports of the earlier blocks, so the last one is the report of
    // the block just rendered.
    const auto reports = engine.messagesWith("monitor", box.c_str());
    ASSERT_FALSE(reports.empty());
    ASSERT_EQ(reports.back().values.size(), 1u);
    EXPECT_NEAR(reports.back().values[0], 0.8, 1e-12);
    renderer.render({constant(block, 1.0), constant(block, 0.5), constant(block, 0.8)}, 1, block);
    EXPECT_EQ(stage.selectorControl(), 2.0);

    EXPECT_STREQ(stage.tagName(tagHash(box.c_str())), box.c_str());
    EXPECT_STREQ(stage.tagName(tagHash("monitor")), "monitor");
}

TEST_F(AmplitudeTremoloTest, NumberBoxReportsTheDepthMeanInEitherMode)
{
    const ObjectId box = tagHash("Tremolo[1]/TremoloAmplitud/number~_obj-5");
    stage.receiveNumber(tagHash("mode"), box, 0.0, 1.0); // value mode
    stage.receiveNumber(tagHash("sig"), box, 0.0, 0.9);
    stage.receiveNumber(tagHash("mode"), tagHash("Tremolo/TremoloAmplitud/number~_obj-5"), 0.0, 2.0); // other channel: ignored
    // The report is still the input's mean, whatever the box outputs.
    renderer.render({constant(block, 1.0), constant(block, 0.0), constant(block, 0.2)}, 1, block);
    // The mean of the depth input is 0.2; a report taken from the number sent to the box would
    // read 0.9.
    EXPECT_NEAR(engine.messagesWith("monitor").back().values[0], 0.2, 1e-12);
}

} // namespace
