// A phase nobody reads moves on in one go to the very bits that step-by-step
// accumulation gives: random phases and increments of every size, the
// awkward ones (0, 1, just past 1, negative, subnormal, several cycles out,
// NaN) and long runs.
#include "engine/LfoPhase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

uint64_t bitsOf(double v)
{
    uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double stepped(double p, double increment, Patchkit::Index n)
{
    for (Patchkit::Index i = 0; i < n; ++i)
        Tarvel::stepPhase(p, increment);
    return p;
}

// Phases and increments of every size: the awkward ones, then random ones.
struct PhaseCases {
    std::vector<double> phases, increments;
};

PhaseCases phaseCases(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> exponent(-40, -2);
    PhaseCases c;
    c.phases = {0.0, 1.0, 1.0 + 1e-9, 0.5, std::nextafter(1.0, 0.0), -0.25, -1e-300, 5e-324,
                0x1p-1000, 1e-18, 0.999999, -0.0, 5.5, -3.25, 1e300,
                std::numeric_limits<double>::quiet_NaN()};
    c.increments = {0.0, 1e-300, 5e-324, 0x1p-900, 0x1p-60, 2.0833333333333333e-05, 1e-4, 0.1249, 0.3,
                    -1e-4, 1.0 / 48000.0, 6.12 / 44100.0};
    for (int k = 0; k < 400; ++k) {
        c.phases.push_back(unit(random));
        c.increments.push_back(unit(random) * std::ldexp(1.0, exponent(random)));
    }
    return c;
}

TEST(LfoPhase, AdvancingGivesTheBitsOfStepByStepAccumulation)
{
    std::mt19937_64 random(2026);
    const PhaseCases cases = phaseCases(random);
    const std::vector<double>& phases = cases.phases;
    const std::vector<double>& increments = cases.increments;
    std::uniform_int_distribution<Patchkit::Index> length(0, 3000);
    int checked = 0;
    for (const double p0 : phases)
        for (size_t j = 0; j < increments.size(); j += 1 + (checked % 7)) {
            const double increment = increments[j];
            const Patchkit::Index n = length(random);
            double advanced = p0;
            Tarvel::advancePhase(advanced, increment, n);
            ASSERT_EQ(bitsOf(advanced), bitsOf(stepped(p0, increment, n)))
                << "p " << p0 << ", increment " << increment << ", " << n << " steps";
            ++checked;
        }
    // Long runs: many cycles, every binade crossed again and again.
    for (const double increment : {3.4 / 48000.0, 0.91 / 96000.0, 133.0 / 60.0 / 44100.0}) {
        double advanced = 0.0, reference = 0.0;
        for (int block = 0; block < 2000; ++block) {
            const Patchkit::Index n = 1 + static_cast<Patchkit::Index>(block * 37 % 512);
            Tarvel::advancePhase(advanced, increment, n);
            reference = stepped(reference, increment, n);
            ASSERT_EQ(bitsOf(advanced), bitsOf(reference)) << "increment " << increment << ", block " << block;
        }
    }
}

// A listed phase gives, sample by sample, the bits that stepping gives, and
// ends where stepping ends: the same phases and increments, in blocks of
// every length up to two pieces, and long runs across many cycles.
TEST(LfoPhase, ListingGivesTheBitsOfEveryStep)
{
    std::mt19937_64 random(7);
    const PhaseCases cases = phaseCases(random);
    std::uniform_int_distribution<Patchkit::Index> length(0, 64);
    std::vector<double> listed(64), stepped(64);
    auto compare = [&](double& p, double& reference, double increment, Patchkit::Index n) {
        Tarvel::listPhase(p, increment, listed.data(), n);
        for (Patchkit::Index i = 0; i < n; ++i)
            stepped[i] = Tarvel::stepPhase(reference, increment);
        for (Patchkit::Index i = 0; i < n; ++i)
            if (bitsOf(listed[i]) != bitsOf(stepped[i]))
                return testing::AssertionFailure() << "sample " << i << " of " << n << ": " << listed[i] << " against " << stepped[i];
        if (bitsOf(p) != bitsOf(reference))
            return testing::AssertionFailure() << "ends at " << p << " against " << reference;
        return testing::AssertionSuccess();
    };
    for (const double p0 : cases.phases)
        for (size_t j = 0; j < cases.increments.size(); j += 3) {
            double p = p0, reference = p0;
            const double increment = cases.increments[j];
            ASSERT_TRUE(compare(p, reference, increment, length(random))) << "p " << p0 << ", increment " << increment;
        }
    for (const double increment : {3.4 / 48000.0, 0.91 / 96000.0, 133.0 / 60.0 / 44100.0, 0.1249, 0x1p-60}) {
        double p = 0.0, reference = 0.0;
        for (int block = 0; block < 20000; ++block)
            ASSERT_TRUE(compare(p, reference, increment, 1 + static_cast<Patchkit::Index>(block * 37 % 64)))
                << "increment " << increment << ", block " << block;
    }
}

// A deferred phase reads as the phase stepped sample by sample, whatever the
// runs it is deferred in, however often its increment changes (to a value of
// the other sign of zero too) and however long it goes unread (past the cap).
TEST(LfoPhase, DeferredPhaseReadsTheBitsOfStepping)
{
    std::mt19937_64 random(31);
    std::uniform_int_distribution<Patchkit::Index> length(0, 700);
    std::uniform_int_distribution<int> pick(0, 9);
    const double increments[] = {2.0833333333333333e-05, 6.12 / 44100.0, 0.0, -0.0, 0.3, 1.0 / 3.0 / 48000.0};
    for (int trial = 0; trial < 40; ++trial) {
        Tarvel::DeferredPhase deferred;
        double stepped = 0.0;
        double increment = increments[trial % 6];
        for (int op = 0; op < 300; ++op) {
            const int what = pick(random);
            if (what == 0) {
                increment = increments[static_cast<size_t>(pick(random)) % 6];
            } else if (what == 1) {
                ASSERT_EQ(bitsOf(deferred.current()), bitsOf(stepped)) << "trial " << trial << ", step " << op;
            } else {
                const Patchkit::Index n = what == 2 ? Tarvel::DeferredPhase::maxSteps + 904 : length(random);
                deferred.defer(increment, n);
                for (Patchkit::Index i = 0; i < n; ++i)
                    Tarvel::stepPhase(stepped, increment);
            }
        }
        ASSERT_EQ(bitsOf(deferred.current()), bitsOf(stepped)) << "trial " << trial;
    }
}

} // namespace
