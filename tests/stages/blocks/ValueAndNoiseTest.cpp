#include "stages/blocks/DisplayNumber.h"
#include "stages/blocks/HeldValueSignal.h"
#include "stages/blocks/NoiseSource.h"
#include "stages/blocks/SignalNumberBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Tarvel;

namespace {

TEST(HeldValueSignal, ListsValuesFromTheirOffsetsThenHoldsTheLast)
{
    HeldValueSignal v(0.25);
    v.prepare(48000.0, 16);
    EXPECT_TRUE(v.isConstant());
    v.set(1.0, 4);
    v.set(2.0, 10);
    std::vector<double> out(16);
    v.render(out.data(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(out[i], i < 4 ? 0.25 : (i < 10 ? 1.0 : 2.0)) << i;
    EXPECT_TRUE(v.isConstant()); // the list is emptied by render
    v.render(out.data(), 16);
    EXPECT_DOUBLE_EQ(out[0], 2.0);

    v.set(-6.0, 100); // offsets beyond the buffer are clamped
    v.renderDecibelsAsGain(out.data(), 16);
    EXPECT_DOUBLE_EQ(out[0], std::pow(10.0, 0.1));
    v.renderDecibelsAsGain(out.data(), 16);
    EXPECT_NEAR(out[15], 0.5011872336272722, 1e-15);
}

TEST(Xoshiro256Plus, SeedsThroughSplitMixAndStaysInRange)
{
    Xoshiro256Plus rng;
    rng.seed(0.0);
    EXPECT_EQ(rng.randomState().s[0], 0xE220A8397B1DCDAFull); // SplitMix64's first output from state 0
    double lowest = 1, highest = -1, sum = 0;
    for (int i = 0; i < 100000; ++i) {
        const double x = rng.nextBipolar();
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
        sum += x;
    }
    EXPECT_GE(lowest, -1.0);
    EXPECT_LT(highest, 1.0);
    EXPECT_LT(lowest, -0.999);
    EXPECT_GT(highest, 0.999);
    EXPECT_NEAR(sum / 100000, 0.0, 0.01);
}

TEST(BandLimitedNoise, IsTheBandBetweenTheFiltersAndRepeatsForTheSameSeed)
{
    BandLimitedNoise a, b;
    a.seed(3.0);
    b.seed(3.0);
    a.prepare(48000.0);
    b.prepare(48000.0);
    std::vector<double> x(48000), y(48000);
    a.process(x.data(), x.size());
    b.process(y.data(), y.size());
    EXPECT_EQ(x, y);
    double mean = 0, power = 0;
    for (double v : x) {
        mean += v;
        power += v * v;
    }
    mean /= x.size();
    EXPECT_NEAR(mean, 0.0, 1e-3);                    // no DC: a band, not a low-pass
    EXPECT_GT(std::sqrt(power / x.size()), 0.01);    // but clearly audible energy
    EXPECT_LT(std::sqrt(power / x.size()), 0.5);
}

TEST(SignalNumberBox, MonitorsOrRampsAndReportsChangedMeansAtMostOncePerInterval)
{
    SignalNumberBox box;
    box.prepare(1000.0); // report interval 10 samples
    std::vector<double> in(4, 0.5), out(4);

    auto r = box.process(in.data(), out.data(), 4);
    EXPECT_TRUE(r.due);
    EXPECT_DOUBLE_EQ(r.mean, 0.5);
    EXPECT_DOUBLE_EQ(out[0], 0.0); // value mode: its own value
    EXPECT_EQ(r.at, 0u);
    in.assign(4, 0.8);
    EXPECT_FALSE(box.process(in.data(), out.data(), 4).due); // countdown running
    r = box.process(in.data(), out.data(), 4); // the first sample after the interval: 11
    EXPECT_TRUE(r.due);
    EXPECT_EQ(r.at, 3u);
    EXPECT_DOUBLE_EQ(r.mean, 0.8);
    box.process(in.data(), out.data(), 4);
    box.process(in.data(), out.data(), 4);
    box.process(in.data(), out.data(), 4);
    EXPECT_FALSE(box.process(in.data(), out.data(), 4).due); // unchanged input

    box.setModeMessage(2.0);
    box.process(in.data(), out.data(), 4);
    EXPECT_EQ(out, in);

    box.setModeMessage(1.0);
    box.setRampSamples(4);
    box.setValue(1.0);
    box.process(in.data(), out.data(), 4);
    EXPECT_DOUBLE_EQ(out[0], 0.25);
    EXPECT_DOUBLE_EQ(out[3], 1.0);
}

TEST(DisplayNumber, RoundsUnlessDecimalAndTogglesKeepZeroOrOne)
{
    DisplayNumber decimal;
    EXPECT_DOUBLE_EQ(decimal.set(2.5), 2.5);
    decimal.setFormat(0.0);
    EXPECT_DOUBLE_EQ(decimal.set(2.5), 3.0);
    decimal.setFormat(9.0);
    EXPECT_EQ(decimal.displayFormat(), 6);
    decimal.setFormat(-1.0);
    EXPECT_EQ(decimal.displayFormat(), 0);
    DisplayNumber toggle(0, DisplayNumber::Kind::Toggle);
    EXPECT_DOUBLE_EQ(toggle.set(0.3), 1.0);
    EXPECT_DOUBLE_EQ(toggle.set(0.0), 0.0);
}

} // namespace
