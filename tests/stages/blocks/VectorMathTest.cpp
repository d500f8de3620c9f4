// The block functions that replace std::cos and std::tanh in the hot loops:
// each stays within its stated bound of the C library over the whole input
// range (dense grids where the lanes reduce, random doubles, the awkward
// points and the values outside the lanes' range).
#include "stages/blocks/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <iostream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Tarvel::VectorMath::cosBlock;
using Tarvel::VectorMath::tanhBlock;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::vector<double> grid(double from, double to, int count)
{
    std::vector<double> x(count);
    for (int i = 0; i < count; ++i)
        x[i] = from + (to - from) * (static_cast<double>(i) / (count - 1));
    return x;
}

// Magnitudes spread evenly over the exponents from 2^lowExp to 2^highExp, both signs.
std::vector<double> exponentSweep(int lowExp, int highExp, int perOctave)
{
    std::vector<double> x;
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    for (int e = lowExp; e < highExp; ++e)
        for (int k = 0; k < perOctave; ++k) {
            const double v = std::ldexp(mantissa(random), e);
            x.push_back(v);
            x.push_back(-v);
        }
    return x;
}

std::vector<double> randomUniform(double limit, int count)
{
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> d(-limit, limit);
    std::vector<double> x(count);
    for (double& v : x)
        v = d(random);
    return x;
}

// Multiples of pi/2 and their neighbours, where the reduction leaves the smallest remainders.
std::vector<double> nearQuarterTurns(int count)
{
    std::vector<double> x;
    for (int k = -count; k <= count; ++k) {
        const double v = k * 1.5707963267948966;
        x.push_back(v);
        x.push_back(std::nextafter(v, inf));
        x.push_back(std::nextafter(v, -inf));
    }
    return x;
}

struct Case {
    const char* what;
    std::vector<double> inputs;
};

struct Function {
    const char* name;
    std::function<void(const double*, double*, Patchkit::Index)> block;
    double (*reference)(double);
    double absoluteBound;
    double relativeBound; // 0: not checked
    std::vector<Case> cases;
};

std::vector<double> specials()
{
    return {0.0, -0.0, 5e-324, -5e-324, 2.2250738585072014e-308, 1e-300, 1e-20, 1e-9, 0.5, 1.0, 19.999999999999996,
            20.0, 20.000000000000004, 1e6, 1048576.0, 1048576.0000000002, 1e7, 1e300, 1.7976931348623157e308,
            -1.7976931348623157e308, inf, -inf, nan};
}

double ulpsApart(double a, double b)
{
    return std::fabs(a - b) / std::numeric_limits<double>::epsilon() / std::max(std::fabs(b), 1e-300);
}

// The block functions and their inputs over the whole range.
std::vector<Function> wholeRangeCases()
{
    return {
        {"cosBlock", cosBlock, [](double v) { return std::cos(v); }, 4e-16, 0.0,
         {{"LFO range", grid(-4.0 * M_PI, 4.0 * M_PI, 400001)}, // lanes in one quadrant: one polynomial made
          {"lane range", randomUniform(1048576.0, 400000)},
          {"all magnitudes", exponentSweep(-1074, 1024, 64)},
          {"quarter turns", nearQuarterTurns(2000)},
          {"specials", specials()}}},
        {"tanhBlock", tanhBlock, [](double v) { return std::tanh(v); }, 4e-16, 4.0,
         {{"saturator range", grid(-25.0, 25.0, 400001)},
          {"all magnitudes", exponentSweep(-1074, 1024, 64)},
          {"specials", specials()}}},
    };
}

TEST(VectorMath, EveryBlockFunctionStaysWithinItsBoundOverTheWholeRange)
{
    const std::vector<Function> functions = wholeRangeCases();

    for (const Function& f : functions) {
        for (const Case& c : f.cases) {
            // Odd lengths and every offset of the tail go through the same path.
            for (const Patchkit::Index length : {c.inputs.size(), c.inputs.size() - 1}) {
                std::vector<double> out(length);
                f.block(c.inputs.data(), out.data(), length);
                double worstAbsolute = 0, worstRelative = 0;
                for (Patchkit::Index i = 0; i < length; ++i) {
                    const double x = c.inputs[i];
                    const double expected = f.reference(x);
                    if (std::isnan(expected)) {
                        ASSERT_TRUE(std::isnan(out[i])) << f.name << "(" << x << ")";
                        continue;
                    }
                    const double error = std::fabs(out[i] - expected);
                    worstAbsolute = std::max(worstAbsolute, error);
                    if (f.relativeBound > 0 && expected != 0.0)
                        worstRelative = std::max(worstRelative, ulpsApart(out[i], expected));
                    ASSERT_LE(error, f.absoluteBound) << f.name << "(" << x << ") = " << out[i] << ", expected " << expected;
                    if (f.relativeBound > 0) {
                        ASSERT_LE(ulpsApart(out[i], expected), f.relativeBound) << f.name << "(" << x << ")";
                    }
                    // The sign of an odd function's zero and of tiny results is kept.
                    if (expected == 0.0) {
                        ASSERT_EQ(std::signbit(out[i]), std::signbit(expected)) << f.name << "(" << x << ")";
                    }
                }
                std::ostringstream worst;
                worst << worstAbsolute << " abs, " << worstRelative << " ulp";
                RecordProperty(std::string(f.name) + " " + c.what, worst.str());
            }
        }
    }
}

// Block lengths the bit-identity tests cut their inputs into, in turn: every
// tail of 2, 4 and 8 lanes, and groups of 2 and 4 batches with and without one.
constexpr Patchkit::Index pieceLengths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                            32, 37, 64, 71, 96, 128, 133};

bool sameBits(double a, double b)
{
    uint64_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// Every instruction set the CPU runs gives the bits of SSE2 over the whole
// range, whatever the block lengths (cut into blocks of 1 to 19 samples, so
// every tail and offset of 2, 4 and 8 lanes comes round, and longer ones that
// fill groups of batches) and in place too. A
// set the CPU lacks is left out; SSE2 always runs.
#if defined(__GNUC__) && defined(__x86_64__)
// The wide sets are offered exactly where the CPU has them and the OS saves
// their registers, as GCC's own check (CPUID and XGETBV) finds.
TEST(VectorMath, WideLaneSetsAreAvailableWhereTheCpuAndItsOsRunThem)
{
    using Tarvel::VectorMath::LaneSet;
    __builtin_cpu_init();
    EXPECT_TRUE(Tarvel::VectorMath::laneSetAvailable(LaneSet::Sse2));
    EXPECT_EQ(Tarvel::VectorMath::laneSetAvailable(LaneSet::Avx2), __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(Tarvel::VectorMath::laneSetAvailable(LaneSet::Avx512), __builtin_cpu_supports("avx512f") != 0);
}
#endif

TEST(VectorMath, EveryLaneSetGivesTheBitsOfSse2WhateverTheBlockLengths)
{
    using Tarvel::VectorMath::LaneSet;
    struct Set {
        LaneSet set;
        const char* name;
    };
    constexpr Set sets[] = {{LaneSet::Sse2, "SSE2"}, {LaneSet::Avx2, "AVX2"}, {LaneSet::Avx512, "AVX-512F"}};
    const LaneSet before = Tarvel::VectorMath::laneSetInUse();
    std::string ran;
    for (const Set& s : sets)
        ran += std::string(s.name) + (Tarvel::VectorMath::laneSetAvailable(s.set) ? " " : " (not on this CPU) ");
    RecordProperty("lane sets", ran);
    std::cout << "[ lane sets ] " << ran << "\n";

    for (const Function& f : wholeRangeCases()) {
        for (const Case& c : f.cases) {
            const Patchkit::Index n = c.inputs.size();
            ASSERT_TRUE(Tarvel::VectorMath::useLaneSet(LaneSet::Sse2));
            std::vector<double> reference(n);
            f.block(c.inputs.data(), reference.data(), n);
            for (const Set& s : sets) {
                if (!Tarvel::VectorMath::useLaneSet(s.set))
                    continue;
                ASSERT_EQ(Tarvel::VectorMath::laneSetInUse(), s.set);
                std::vector<double> out(n), inPlace = c.inputs;
                std::size_t cut = 0;
                for (Patchkit::Index i = 0, length = 0; i < n; i += length) {
                    length = pieceLengths[cut++ % std::size(pieceLengths)];
                    const Patchkit::Index piece = std::min(length, n - i);
                    f.block(c.inputs.data() + i, out.data() + i, piece);
                    f.block(inPlace.data() + i, inPlace.data() + i, piece);
                }
                for (Patchkit::Index i = 0; i < n; ++i) {
                    ASSERT_TRUE(sameBits(out[i], reference[i]) && sameBits(inPlace[i], reference[i]))
                        << s.name << " " << f.name << " " << c.what << ": x = " << c.inputs[i] << " gives " << out[i]
                        << " (in place " << inPlace[i] << "), SSE2 " << reference[i];
                }
            }
        }
    }
    Tarvel::VectorMath::useLaneSet(before);
}

// The oscillator's waveform in one pass gives the bits of forming its argument
// sample by sample with the scalar fractional part and calling cosBlock: on
// every lane set, every block length, with and without an offset, over phases
// from the oscillator's own range to the awkward ones (whole and half numbers,
// 2^52 and beyond, the signed zeros, NaN, the infinities).
TEST(VectorMath, CycleFractionCosineGivesTheBitsOfTheSampleBySampleArgument)
{
    using Tarvel::VectorMath::LaneSet;
    std::vector<double> phase = grid(-2.5, 3.5, 20001);
    for (double v : randomUniform(1.0, 20000))
        phase.push_back(std::fabs(v));
    for (double whole : {0.0, 1.0, 2.0, 3.0, 1e6, 0x1p51, 0x1p52, 0x1p53, 1e300})
        for (double v : {whole, whole + 0.25, whole + 0.5, whole - 0.25, whole - 0.5, whole - 0.75, whole - 1.0})
            for (double signed_ : {v, -v})
                for (double near : {signed_, std::nextafter(signed_, inf), std::nextafter(signed_, -inf)})
                    phase.push_back(near);
    for (double v : {0.0, -0.0, 5e-324, -5e-324, 0x1p52 - 0.75, 0x1p52 + 1.0, inf, -inf, nan, -nan})
        phase.push_back(v);
    const Patchkit::Index n = phase.size();
    std::vector<double> offset(n);
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> d(0.0, 1.0);
    for (double& v : offset)
        v = d(random);

    auto fractionalPart = [](double v) { return v - std::trunc(v); };
    const LaneSet before = Tarvel::VectorMath::laneSetInUse();
    for (const double gain : {6.283185307179586, 0.0, -3.5, 1e7}) {
        for (const bool withOffset : {false, true}) {
            ASSERT_TRUE(Tarvel::VectorMath::useLaneSet(LaneSet::Sse2));
            std::vector<double> argument(n), expected(n);
            for (Patchkit::Index i = 0; i < n; ++i)
                argument[i] = gain * (withOffset ? fractionalPart(phase[i] + 0.75) + offset[i]
                                                 : fractionalPart(phase[i] + 0.75));
            cosBlock(argument.data(), expected.data(), n);
            for (const LaneSet set : {LaneSet::Sse2, LaneSet::Avx2, LaneSet::Avx512}) {
                if (!Tarvel::VectorMath::useLaneSet(set))
                    continue;
                std::vector<double> out(n);
                std::size_t cut = 0;
                for (Patchkit::Index i = 0, length = 0; i < n; i += length) {
                    length = pieceLengths[cut++ % std::size(pieceLengths)];
                    Tarvel::VectorMath::cosOfCycleFraction(phase.data() + i, withOffset ? offset.data() + i : nullptr,
                                                           0.75, gain, out.data() + i, std::min(length, n - i));
                }
                for (Patchkit::Index i = 0; i < n; ++i) {
                    ASSERT_TRUE(sameBits(out[i], expected[i]))
                        << "lane set " << static_cast<int>(set) << ", gain " << gain << ", offset " << withOffset
                        << ": phase " << phase[i] << " gives " << out[i] << ", expected " << expected[i];
                }
            }
        }
    }
    Tarvel::VectorMath::useLaneSet(before);
}

TEST(VectorMath, BlocksWorkInPlace)
{
    std::vector<double> x = grid(-3.0, 3.0, 101), expected(x.size());
    for (const auto& [block, reference] :
         {std::pair<void (*)(const double*, double*, Patchkit::Index), double (*)(double)>{cosBlock, std::cos},
          {tanhBlock, std::tanh}}) {
        std::vector<double> io = x;
        block(io.data(), io.data(), io.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(io[i], reference(x[i]), 4e-16);
    }
}

// The block peak is the sample-by-sample scan's: every length and place of
// the largest value, NaN samples passed over, the running value kept; also
// where it is taken while the block is offset and scaled.
TEST(VectorMath, PeakMagnitudeIsTheLargestMagnitudeNaNPassedOver)
{
    for (std::size_t n = 0; n <= 9; ++n) {
        for (std::size_t loudest = 0; loudest < n; ++loudest) {
            std::vector<double> x(n);
            for (std::size_t i = 0; i < n; ++i)
                x[i] = (i % 2 == 0 ? 0.25 : -0.3) * static_cast<double>(i % 3 + 1) / 4.0;
            x[loudest] = -0.9;
            if (n > 1)
                x[(loudest + 1) % n] = nan;
            for (double start : {0.0, 0.5, 2.0}) {
                double expected = start;
                for (double v : x)
                    expected = std::fabs(v) > expected ? std::fabs(v) : expected;
                EXPECT_EQ(Tarvel::VectorMath::peakMagnitude(x.data(), n, start), expected)
                    << "n " << n << ", loudest at " << loudest << ", start " << start;
                std::vector<double> y(n), scaled(n);
                double scaledPeak = start;
                for (std::size_t i = 0; i < n; ++i) {
                    scaled[i] = (x[i] + 0.05) * 1.7;
                    scaledPeak = std::fabs(scaled[i]) > scaledPeak ? std::fabs(scaled[i]) : scaledPeak;
                }
                EXPECT_EQ(Tarvel::VectorMath::offsetScaledWithPeak(x.data(), 0.05, 1.7, y.data(), n, start), scaledPeak)
                    << "n " << n << ", loudest at " << loudest << ", start " << start;
                EXPECT_EQ(0, std::memcmp(y.data(), scaled.data(), n * sizeof(double)));
            }
        }
    }
    EXPECT_EQ(Tarvel::VectorMath::peakMagnitude(nullptr, 0, 0.125), 0.125);
    const double specials[] = {nan, -inf, 1.0};
    EXPECT_EQ(Tarvel::VectorMath::peakMagnitude(specials, 3, 0.0), inf);
}

// The input guard of the 32-bit copy: every sample within the limit passes to
// the bit (the signed zeros and subnormals too), everything beyond it, the
// infinities and NaN become +0, and the added zero turns -0 into +0 only where
// asked; on every lane set, out of place and in place, for every piece length
// and alignment, so the lanes and the scalar tail agree.
TEST(VectorMath, KeepWithinPassesWhatIsWithinTheLimitOnEveryLaneSet)
{
    using Tarvel::VectorMath::LaneSet;
    constexpr float limit = 1.0e6f;
    const float finf = std::numeric_limits<float>::infinity(), fnan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f, -0.0f, 0.25f, -0.7f, 1e-45f, -1e-45f, 1.17e-38f, limit, -limit,
                            std::nextafter(limit, finf), -std::nextafter(limit, finf), 3.0e6f, -1e30f,
                            finf, -finf, fnan, -fnan, 0.999f, 12345.5f};
    std::vector<float> x;
    std::mt19937_64 random(11);
    std::uniform_int_distribution<size_t> pick(0, std::size(values) - 1);
    for (int i = 0; i < 3000; ++i)
        x.push_back(i % 5 == 0 ? values[pick(random)] : static_cast<float>(std::sin(0.01 * i)));
    auto bits = [](float v) {
        uint32_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    const LaneSet before = Tarvel::VectorMath::laneSetInUse();
    for (const bool plusZero : {false, true}) {
        std::vector<float> expected(x.size());
        for (size_t i = 0; i < x.size(); ++i)
            expected[i] = (std::fabs(x[i]) <= limit ? x[i] : 0.0f) + (plusZero ? 0.0f : -0.0f);
        for (const LaneSet set : {LaneSet::Sse2, LaneSet::Avx2, LaneSet::Avx512}) {
            if (!Tarvel::VectorMath::useLaneSet(set))
                continue;
            for (size_t offset : {0u, 1u, 3u}) {
                std::vector<float> out(x.size(), 7.0f), inPlace = x;
                std::size_t cut = offset;
                for (size_t i = offset, length = 0; i < x.size(); i += length) {
                    length = std::min<size_t>(pieceLengths[cut++ % std::size(pieceLengths)], x.size() - i);
                    Tarvel::VectorMath::keepWithin(x.data() + i, out.data() + i, length, limit, plusZero);
                    Tarvel::VectorMath::keepWithin(inPlace.data() + i, inPlace.data() + i, length, limit, plusZero);
                }
                for (size_t i = 0; i < x.size(); ++i) {
                    const uint32_t want = i < offset ? bits(7.0f) : bits(expected[i]);
                    const uint32_t wantInPlace = i < offset ? bits(x[i]) : bits(expected[i]);
                    ASSERT_TRUE(bits(out[i]) == want && bits(inPlace[i]) == wantInPlace)
                        << "lane set " << static_cast<int>(set) << ", plus zero " << plusZero << ", offset " << offset
                        << ": x = " << x[i] << " gives " << out[i] << " (in place " << inPlace[i] << "), expected "
                        << expected[i];
                }
            }
        }
    }
    Tarvel::VectorMath::useLaneSet(before);
}

} // namespace
