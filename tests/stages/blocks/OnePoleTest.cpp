/*
 * Checks the one-pole filters against their formula and against each other. A filter is built with
 * a cutoff and prepared with a sample rate before samples run. From a zero state, an input of 1
 * makes the low-pass return its coefficient, which is how the tests read it. State carries over
 * between calls, so a comparison needs two filters fed alike, or a reset.
 */
#include "stages/blocks/OnePole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Tarvel::OnePoleHighPass;
using Tarvel::OnePoleLowPass;

namespace {

struct CoefficientRow {
    const char* name;
    double cutoff;
    double sampleRate;
    double expected;
};

constexpr CoefficientRow coefficientRows[] = {
    {"4000 Hz at 44100", 4000.0, 44100.0, 0.4344199454321238},
    {"35 Hz at 48000", 35.0, 48000.0, 0.0045710102737136},
    {"below the lower limit", 0.0001, 48000.0, 0.00001},
    {"above the upper limit", 1e7, 44100.0, 0.99999},
    {"zero cutoff", 0.0, 44100.0, 0.00001},
};

TEST(OnePoleLowPass, CoefficientFollowsTheFormulaWithinItsLimits)
{
    for (const auto& row : coefficientRows) {
        OnePoleLowPass lp(row.cutoff);
        lp.prepare(row.sampleRate);
        const double first = lp.processSample(1.0); // y = a from a zero state
        const double exact = 1.0 - std::exp(-2.0 * M_PI * row.cutoff / row.sampleRate);
        // The limits apply to the coefficient, not to the cutoff: 0.0001 Hz at 48000 gives about
        // 1.3e-8, raised to 0.00001, and 1e7 Hz gives 1, lowered to 0.99999.
        const double expected = std::fmin(0.99999, std::fmax(0.00001, exact));
        EXPECT_NEAR(first, expected, 1e-15) << row.name;
        EXPECT_NEAR(first, row.expected, 1e-12) << row.name;
    }
}

TEST(OnePoleLowPass, BlockAndSampleProcessingAgreeAndCutoffChangesTakeEffect)
{
    std::vector<double> x(64);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.3 * static_cast<double>(i));
    OnePoleLowPass a(1000.0), b(1000.0);
    a.prepare(48000.0);
    b.prepare(48000.0);
    std::vector<double> y(64);
    a.process(x.data(), y.data(), 64);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_DOUBLE_EQ(y[i], b.processSample(x[i])) << i;

    // The new cutoff works with the rate from the earlier prepare. Without the reset, the state
    // left by the 64 samples would be mixed into the next output.
    a.setCutoff(5000.0);
    a.reset();
    EXPECT_EQ(a.state(), 0.0);
    EXPECT_NEAR(a.processSample(1.0), 1.0 - std::exp(-2.0 * M_PI * 5000.0 / 48000.0), 1e-15);
    EXPECT_EQ(a.cutoffHz(), 5000.0);
}

TEST(OnePoleHighPass, IsTheInputMinusTheLowPass)
{
    OnePoleHighPass hp(35.0);
    OnePoleLowPass lp(35.0);
    hp.prepare(44100.0);
    lp.prepare(44100.0);
    std::vector<double> x(100, 1.0), y(100);
    hp.process(x.data(), y.data(), 100);
    for (size_t i = 0; i < 100; ++i)
        EXPECT_DOUBLE_EQ(y[i], 1.0 - lp.processSample(1.0)) << i;
    // In place: a constant input decays towards 0.
    hp.process(x.data(), x.data(), 100);
    // The second run continues from the state of the first, so x[99] is the 200th output of one
    // decay and y[99] the 100th.
    EXPECT_LT(x[99], y[99]);
}

} // namespace
