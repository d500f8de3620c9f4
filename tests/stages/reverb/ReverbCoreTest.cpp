// The reverb core's delay network on its own.
#include "reverb/ReverbCore.h"

#include "support/Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace TarvelTest;
using Tarvel::ReverbCore;

namespace {

std::vector<double> cosineTable()
{
    std::vector<double> t(ReverbCore::sineTableLength);
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = std::cos(6.283185307179586 * static_cast<double>(i) / static_cast<double>(t.size()));
    return t;
}

struct CoreFixture {
    explicit CoreFixture(double rate = 48000.0, int channel = 0) : core(channel), renderer(core, engine, {rate, 64})
    {
        installAndPrepare(core, engine, {rate, 64});
        core.attachSineTable(table.data(), table.size());
    }
    SignalVector run(const SignalVector& in) { return renderer.render({in}, 1, in.size())[0]; }

    std::vector<double> table = cosineTable();
    TestEngine engine;
    ReverbCore core;
    Renderer renderer;
};

size_t firstNonZero(const SignalVector& y)
{
    for (size_t n = 0; n < y.size(); ++n)
        if (std::fabs(y[n]) > 1e-12)
            return n;
    return y.size();
}

} // namespace

TEST(ReverbCore, SilenceStaysSilent)
{
    CoreFixture f;
    f.core.setDecay(1.0);
    const SignalVector out = f.run(constant(48000, 0.0));
    EXPECT_EQ(out, constant(48000, 0.0));
}

TEST(ReverbCore, DecayMapsOntoTheFeedbackGain)
{
    struct Row {
        double decay, gain;
    };
    constexpr Row rows[] = {{0.0, 0.4}, {1.0, 0.97}, {0.5, 0.4 + 0.57 * 0.8122523963562356}};
    ReverbCore core;
    for (const Row& row : rows) {
        core.setDecay(row.decay);
        EXPECT_NEAR(core.feedbackGain(), row.gain, 1e-12) << "decay " << row.decay;
    }
}

TEST(ReverbCore, LinesHoldOneHundredMillisecondsInPowerOfTwoBuffers)
{
    struct Row {
        double rate;
        Index request, size;
    };
    constexpr Row rows[] = {{44100, 4410, 8192}, {48000, 4800, 8192}, {96000, 9600, 16384}, {8000, 800, 1024}};
    for (const Row& row : rows) {
        CoreFixture f(row.rate);
        EXPECT_EQ(f.core.lineRequest(), row.request) << "rate " << row.rate;
        EXPECT_EQ(f.core.lineSize(), row.size) << "rate " << row.rate;
        EXPECT_EQ(f.engine.dataRefUpdates, (std::vector<Index>{2, 3, 4})) << "rate " << row.rate;
    }
    CoreFixture f(44100);
    f.core.prepare(96000, 64, false); // a new rate re-sizes
    EXPECT_EQ(f.core.lineSize(), 16384u);
    EXPECT_STREQ(f.core.lineName(0), "gen_11_delay_1");
    EXPECT_STREQ(ReverbCore(1).lineName(2), "gen_12_delay_3");
}

TEST(ReverbCore, DelayOffsetMovesTheFirstEchoByTwiceTheOffset)
{
    // An impulse enters the swept line (90 + b ms at the sweep's top), then
    // the 50 + b ms line: the first echo lies 140 + 2b ms after it.
    struct Row {
        double offsetMs, firstEchoMs;
    };
    constexpr Row rows[] = {{0.0, 140.0}, {2.0, 144.0}};
    for (const Row& row : rows) {
        CoreFixture f;
        f.core.setDecay(0.85);
        f.core.setDelayOffset(row.offsetMs);
        const SignalVector out = f.run(impulse(9600, 0, 1.0));
        EXPECT_NEAR(static_cast<double>(firstNonZero(out)) / 48.0, row.firstEchoMs, 0.2) << "offset " << row.offsetMs;
    }
}

TEST(ReverbCore, TailDecaysFasterWithLessDwell)
{
    double tail[2];
    const double decays[2] = {0.0, 1.0};
    for (int i = 0; i < 2; ++i) {
        CoreFixture f;
        f.core.setDecay(decays[i]);
        const SignalVector out = f.run(impulse(96000, 0, 1.0));
        tail[i] = rms(out, 72000, 96000) / rms(out, 0, 24000);
        EXPECT_TRUE(std::isfinite(tail[i]));
    }
    EXPECT_LT(tail[0] * 10.0, tail[1]);
    EXPECT_LT(tail[1], 1.0) << "full dwell still decays";
}

TEST(ReverbCore, WithoutSineTableTheSweepRests)
{
    TestEngine engine;
    ReverbCore core;
    installAndPrepare(core, engine, {48000, 64});
    Renderer renderer(core, engine, {48000, 64});
    const SignalVector out = renderer.render({impulse(9600, 0, 1.0)}, 1, 9600)[0];
    // s = 0: the swept line reads at 89 ms, so the first echo comes at 139 ms.
    EXPECT_NEAR(static_cast<double>(firstNonZero(out)) / 48.0, 139.0, 0.05);
}

namespace {
// Largest second difference: near zero for smooth signals, the size of the step at a click.
double largestSecondDifference(const SignalVector& s, size_t from, size_t to)
{
    double largest = 0.0;
    for (size_t n = std::max<size_t>(from, 2); n < to && n < s.size(); ++n)
        largest = std::max(largest, std::fabs(s[n] - 2.0 * s[n - 1] + s[n - 2]));
    return largest;
}
} // namespace

TEST(ReverbCore, DwellJumpGlidesInsteadOfStepping)
{
    // A full Dwell turn in one event while a tone rings through the network.
    // The changed feedback reaches the output one line length later; a step
    // there would be a click many times the tone's own curvature.
    const SignalVector tone = sine(220.0, 48000.0, 48000, 0.5);
    const size_t change = 24000, window = 24000 + 9600;
    struct Row {
        double from, to;
    };
    constexpr Row rows[] = {{0.0, 1.0}, {1.0, 0.0}};
    for (const Row& row : rows) {
        double steady = 0.0;
        for (double decay : {row.from, row.to}) {
            CoreFixture f;
            f.core.setDecay(decay);
            steady = std::max(steady, largestSecondDifference(f.run(tone), change, window));
        }
        CoreFixture f;
        f.core.setDecay(row.from);
        SignalVector out = f.run(SignalVector(tone.begin(), tone.begin() + change));
        f.core.setDecay(row.to);
        const SignalVector rest = f.run(SignalVector(tone.begin() + change, tone.end()));
        out.insert(out.end(), rest.begin(), rest.end());
        EXPECT_LT(largestSecondDifference(out, change, window), 2.0 * steady) << row.from << " -> " << row.to;
        EXPECT_DOUBLE_EQ(f.core.feedbackGain(), row.to == 1.0 ? 0.97 : 0.4);
    }
}
