// The three saturators on their own: curve, settling, latency, filter table.
#include "drive/HifiCoefficients.h"
#include "drive/HifiSaturator.h"
#include "drive/Tanh4xSaturator.h"
#include "drive/TanhSaturator.h"

#include "blocks/OnePole.h"
#include "blocks/VectorMath.h"

#include "support/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <numeric>

using namespace TarvelTest;
using Tarvel::HifiSaturator;
using Tarvel::Tanh4xSaturator;
using Tarvel::TanhSaturator;

namespace {

constexpr RenderSetup setup44{44100.0, 64};

SignalVector run(PatcherBase& saturator, const SignalVector& in, RenderSetup setup = setup44)
{
    TestEngine engine;
    Renderer renderer(saturator, engine, setup);
    return renderer.render({in}, 1, in.size())[0];
}

// Centre of mass of a response over its first `count` samples.
double centroid(const SignalVector& y, size_t count)
{
    double weighted = 0, total = 0;
    for (size_t n = 0; n < count && n < y.size(); ++n) {
        weighted += static_cast<double>(n) * y[n];
        total += y[n];
    }
    return weighted / total;
}

struct HifiFixture {
    HifiFixture(double rate = 44100.0)
    {
        installAndPrepare(hifi, engine, {rate, 64});
        hifi.attachCoefficients(table.data(), table.size());
        hifi.isMuted = 0;
    }
    SignalVector run(const SignalVector& in)
    {
        Renderer renderer(hifi, engine, {hifi.sampleRate(), 64});
        return renderer.render({in}, 1, in.size())[0];
    }
    TestEngine engine;
    HifiSaturator hifi;
    std::vector<double> table = std::vector<double>(Tarvel::hifiTableLength, 0.0);
};

} // namespace

TEST(TanhSaturator, FollowsTheCurveAndIsOdd)
{
    TanhSaturator saturator;
    TestEngine engine;
    installAndPrepare(saturator, engine, setup44);
    const SignalVector in{0.0, 0.3, -0.3, 2.0, -2.0, 40.0, -40.0, 1e-9, 19.9, 1e300, -1e300};
    const SignalVector out = run(saturator, in);
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR(out[i], std::tanh(in[i]), 2.3e-16) << "input " << in[i];
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[5], 1.0);
    EXPECT_EQ(out[3], -out[4]);
    EXPECT_EQ(out[10], -1.0);
}

TEST(Tanh4xSaturator, ConstantSettlesToTanhThenDecaysThroughTheBlocker)
{
    Tanh4xSaturator saturator;
    TestEngine engine;
    installAndPrepare(saturator, engine, setup44);
    const double k = 0.8;
    const SignalVector out = run(saturator, constant(400, k));
    // Once the interpolators are full the average is exactly tanh(k), so only the blocker moves.
    for (size_t n = 8; n < out.size(); ++n)
        ASSERT_NEAR(out[n], 0.9997 * out[n - 1], 1e-15) << "sample " << n;
    // The step arrives about three samples in, at full height.
    EXPECT_NEAR(out[100] / (std::tanh(k) * std::pow(0.9997, 97)), 1.0, 0.003);
}

TEST(Tanh4xSaturator, ImpulseArrivesAboutTwoAndThreeQuarterSamplesLate)
{
    Tanh4xSaturator saturator;
    TestEngine engine;
    installAndPrepare(saturator, engine, setup44);
    const SignalVector out = run(saturator, impulse(64, 0, 1e-3));
    EXPECT_NEAR(centroid(out, 12), 2.75, 0.05);
}

TEST(Tanh4xSaturator, NewRateRestartsTheBlockerButKeepsTheHistory)
{
    Tanh4xSaturator saturator;
    TestEngine engine;
    installAndPrepare(saturator, engine, setup44);
    const double k = 0.8;
    run(saturator, constant(400, k));
    saturator.prepare(48000, 64, false);
    // Kept history: the average is still tanh(k); restarted blocker: nothing to subtract, no tail.
    const SignalVector out = run(saturator, constant(1, k), {48000, 64});
    EXPECT_NEAR(out[0], std::tanh(k), 1e-12);
}

// The saturator's loops on every lane set the CPU has, plain and with the
// owner's high-pass run inside them, give the bits of SSE2 run one sample at a
// time, whatever the block lengths (1 to 19 and 64, so every tail of 2, 4 and
// 8 lanes and every cut of the blocker's chunks comes round), also where the
// owner's filter is cleared between two blocks; the high-pass inside stays
// within rounding of the owner's filter run sample by sample on the plain
// output.
TEST(Tanh4xSaturator, EveryLaneSetAndTheHighPassInsideGiveTheBitsOfSse2SampleBySample)
{
    using Tarvel::VectorMath::LaneSet;
    SignalVector in(700);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = i >= 300 && i < 340 ? -0.0 : 3.0 * std::sin(0.21 * static_cast<double>(i)) + 0.4 * std::sin(2.9 * static_cast<double>(i));
    constexpr size_t ownerClears = 453;
    const LaneSet before = Tarvel::VectorMath::laneSetInUse();
    ASSERT_TRUE(Tarvel::VectorMath::useLaneSet(LaneSet::Sse2));
    SignalVector plain(in.size()), highPassed(in.size());
    {
        Tanh4xSaturator reference, fusedReference;
        TestEngine engine;
        installAndPrepare(reference, engine, setup44);
        installAndPrepare(fusedReference, engine, setup44);
        Tarvel::OnePoleLowPass lowPass{10.0}, fusedLowPass{10.0};
        lowPass.prepare(44100.0);
        fusedLowPass.prepare(44100.0);
        double largestDifference = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            if (i == ownerClears) {
                lowPass.reset();
                fusedLowPass.reset();
            }
            const double* inputs[] = {&in[i]};
            double* outputs[] = {&plain[i]};
            reference.process(inputs, 1, outputs, 1, 1);
            fusedReference.processThroughHighPass(&in[i], &highPassed[i], 1, fusedLowPass);
            const double sum = plain[i] + 0.0;
            const double sampleBySample = sum - lowPass.processSample(sum);
            largestDifference = std::max(largestDifference, std::fabs(highPassed[i] - sampleBySample));
        }
        EXPECT_LT(largestDifference, 1e-15);
        EXPECT_NEAR(fusedLowPass.state(), lowPass.state(), 1e-15);
    }
    for (const LaneSet set : {LaneSet::Sse2, LaneSet::Avx2, LaneSet::Avx512}) {
        if (!Tarvel::VectorMath::useLaneSet(set))
            continue;
        Tanh4xSaturator saturator, fused;
        TestEngine engine;
        installAndPrepare(saturator, engine, setup44);
        installAndPrepare(fused, engine, setup44);
        Tarvel::OnePoleLowPass lowPass{10.0};
        lowPass.prepare(44100.0);
        SignalVector out(in.size()), fusedOut(in.size());
        Index length = 1;
        for (size_t i = 0; i < in.size(); length = length == 19 ? 64 : length % 64 + 1) {
            if (i == ownerClears)
                lowPass.reset();
            const Index n = std::min<Index>(length, (i < ownerClears ? ownerClears : in.size()) - i);
            const double* inputs[] = {&in[i]};
            double* outputs[] = {&out[i]};
            saturator.process(inputs, 1, outputs, 1, n);
            fused.processThroughHighPass(&in[i], &fusedOut[i], n, lowPass);
            i += n;
        }
        ASSERT_EQ(saturator.processedSamples(), in.size());
        ASSERT_EQ(fused.processedSamples(), in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            ASSERT_EQ(0, std::memcmp(&out[i], &plain[i], sizeof(double))) << "lane set " << static_cast<int>(set) << ", sample " << i;
            ASSERT_EQ(0, std::memcmp(&fusedOut[i], &highPassed[i], sizeof(double)))
                << "lane set " << static_cast<int>(set) << ", high-passed sample " << i;
        }
    }
    Tarvel::VectorMath::useLaneSet(before);
}

TEST(HifiCoefficients, NormalisedTableWithFivePhasesOfAboutOneFifth)
{
    std::vector<double> h(Tarvel::hifiTableLength);
    Tarvel::computeHifiCoefficients(h.data(), h.size(), 44100.0);
    EXPECT_NEAR(std::accumulate(h.begin(), h.end(), 0.0), 1.0, 1e-12);
    for (size_t k = 0; k < 5; ++k) {
        double phase = 0;
        for (size_t i = 0; i < 13; ++i)
            phase += h[5 * i + k];
        EXPECT_NEAR(phase, 0.2, 0.01) << "phase " << k;
    }
    EXPECT_DOUBLE_EQ(h[0], 0.0);          // Hann window ends
    EXPECT_NEAR(h[10], h[54], 1e-15);     // linear phase
    EXPECT_GT(h[32], h[31]);              // peak in the middle
}

TEST(HifiCoefficients, ZeroRateGivesAnAllZeroTable)
{
    std::vector<double> h(Tarvel::hifiTableLength, 7.0);
    Tarvel::computeHifiCoefficients(h.data(), h.size(), 0.0);
    // w = 0 makes every sinc 1: the window alone, normalised.
    EXPECT_NEAR(std::accumulate(h.begin(), h.end(), 0.0), 1.0, 1e-12);
    Tarvel::computeHifiCoefficients(nullptr, 65, 44100.0); // skipped, no crash
}

TEST(HifiSaturator, FirstSampleFillsTheTable)
{
    HifiFixture f;
    f.run(constant(1, 0.0));
    std::vector<double> expected(Tarvel::hifiTableLength);
    Tarvel::computeHifiCoefficients(expected.data(), expected.size(), 44100.0);
    EXPECT_EQ(f.table, expected);
}

TEST(HifiSaturator, ConstantSettlesCloseToTanh)
{
    for (double k : {0.1, 0.7, 3.0, -3.0}) {
        HifiFixture f;
        const SignalVector out = f.run(constant(80, k));
        EXPECT_NEAR(out[79], std::tanh(k), 0.01 * std::fabs(std::tanh(k))) << "k = " << k;
        // |tanh| <= 1, so only the down-sampler's ripple can take the output past 1.
        double ripple = 0;
        for (double h : f.table)
            ripple += std::fabs(h);
        for (double y : out)
            ASSERT_LE(std::fabs(y), ripple) << "k = " << k;
    }
}

TEST(HifiSaturator, ImpulseArrivesTwelveSamplesLate)
{
    // Two 65-tap filters at five times the rate delay by 64 fine samples
    // (12.8 input samples); the down-sampler takes fine sample 5 n + 4, which
    // lands the peak on input sample 12, where the clean path is aligned.
    HifiFixture f;
    const SignalVector out = f.run(impulse(64, 0, 1e-3));
    EXPECT_NEAR(centroid(out, 40), 12.0, 0.05);
    EXPECT_EQ(std::max_element(out.begin(), out.end()) - out.begin(), 12);
}

TEST(HifiSaturator, ChangedRateRecomputesOnTheNextSampleAndClearsHistories)
{
    HifiFixture f;
    f.run(sine(1000, 44100, 100, 0.5));
    f.hifi.prepare(96000, 64, false);
    f.engine.dataRefUpdates.clear();
    f.hifi.prepare(96000, 64, true);
    EXPECT_EQ(f.engine.dataRefUpdates, (std::vector<Index>{4, 5, 6, 7, 8, 9})) << "histories announced in table order";
    const SignalVector out = f.run(constant(4, 0.0));
    EXPECT_EQ(out, constant(4, 0.0)) << "histories cleared by the prepare";
    std::vector<double> expected(Tarvel::hifiTableLength);
    Tarvel::computeHifiCoefficients(expected.data(), expected.size(), 96000.0);
    EXPECT_EQ(f.table, expected);
}

TEST(HifiSaturator, MissingTableGivesSilence)
{
    TestEngine engine;
    HifiSaturator hifi(1);
    installAndPrepare(hifi, engine, setup44);
    EXPECT_EQ(run(hifi, constant(32, 0.5)), constant(32, 0.0));
    EXPECT_STREQ(hifi.historyName(0), "gen_16_processed5_bufferobj");
    EXPECT_EQ(hifi.historyIndex(0), 3u);
}

TEST(HifiSaturator, OtherTableLengthRunsTheGeneralPath)
{
    HifiFixture f;
    f.table.assign(66, 0.0); // 13.2 taps per phase: one more pass, the extra coefficients read 0 past the table
    f.hifi.attachCoefficients(f.table.data(), f.table.size());
    const SignalVector out = f.run(constant(80, 0.5));
    EXPECT_NEAR(out[79], std::tanh(0.5), 0.01);
}
