#include "stages/blocks/DisplayNumber.h"
#include "stages/blocks/HeldValueSignal.h"
#include "stages/blocks/NoiseSource.h"
#include "stages/blocks/SignalNumberBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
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

// The band is the white noise through the filters one sample after another,
// to within rounding, and the same again for the same seed.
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

    Xoshiro256Plus white;
    white.seed(3.0);
    OnePoleLowPass lp4000{4000.0}, lp2000a{2000.0}, lp2000b{2000.0}, lp2000c{2000.0};
    for (OnePoleLowPass* f : {&lp4000, &lp2000a, &lp2000b, &lp2000c})
        f->prepare(48000.0);
    double largest = 0;
    for (double v : x) {
        const double shaped = lp2000b.processSample(lp2000a.processSample(lp4000.processSample(white.nextBipolar())));
        largest = std::max(largest, std::fabs(v - (shaped - lp2000c.processSample(shaped))));
    }
    EXPECT_LT(largest, 1e-15);
}

// A source's bits do not depend on how its calls cut the samples: cut into
// lengths from 1 to 100 (the band is made ahead in chunks of eight, at most 64
// samples at once), it gives the bits of a source asked one sample at a time,
// with resets, prepares at another rate and new seeds at the same samples,
// through every way of adding the band.
TEST(BandLimitedNoise, GivesTheSameBitsWhateverTheCallLengths)
{
    BandLimitedNoise bySample[2], cut[2];
    for (int k = 0; k < 2; ++k) {
        bySample[k].seed(3.0 + 4.0 * k);
        cut[k].seed(3.0 + 4.0 * k);
        bySample[k].prepare(48000.0);
        cut[k].prepare(48000.0);
    }
    const Patchkit::Index lengths[] = {1, 2, 7, 31, 32, 32, 32, 33, 64, 65, 100};
    std::mt19937 script(17);
    std::vector<double> expected(100), actual(100), gate(100), gain(100), scratch(100);
    for (Patchkit::Index i = 0; i < 100; ++i) {
        gate[i] = 0.01 * static_cast<double>(i);
        gain[i] = 1.0 - 0.005 * static_cast<double>(i);
    }
    auto add = [&](BandLimitedNoise& source, double* out, Patchkit::Index n, int how) {
        if (how == 0)
            source.process(out, n);
        else if (how == 1)
            source.addHeld(out, 1.0, 3e-4, n);
        else if (how == 2)
            source.addHeld(out, 0.5, 0.02, n);
        else
            source.addGated(out, gate.data(), gain.data(), scratch.data(), n);
    };
    auto runBoth = [&](int k, Patchkit::Index n, int how) {
        for (Patchkit::Index i = 0; i < n; ++i)
            expected[i] = actual[i] = 0.25 * std::sin(0.1 * static_cast<double>(i));
        for (Patchkit::Index i = 0; i < n; ++i) {
            // One sample at a time, with the gate and gain of its place in the block.
            if (how == 3)
                bySample[k].addGated(&expected[i], &gate[i], &gain[i], &scratch[i], 1);
            else
                add(bySample[k], &expected[i], 1, how);
        }
        add(cut[k], actual.data(), n, how);
        return std::memcmp(expected.data(), actual.data(), n * sizeof(double)) == 0;
    };
    for (int step = 0; step < 4000; ++step) {
        const int action = static_cast<int>(script() % 20);
        const int k = static_cast<int>(script() % 2);
        const Patchkit::Index n = lengths[script() % std::size(lengths)];
        const int how = static_cast<int>(script() % 4);
        if (action < 17) {
            ASSERT_TRUE(runBoth(k, n, how)) << "step " << step;
        } else if (action == 17) {
            bySample[k].reset();
            cut[k].reset();
        } else if (action == 18) {
            const double rate = script() % 2 == 0 ? 44100.0 : 48000.0;
            bySample[k].prepare(rate);
            cut[k].prepare(rate);
        } else {
            const double seed = static_cast<double>(script() % 1000) * 0.5;
            bySample[k].seed(seed);
            cut[k].seed(seed);
        }
    }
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
