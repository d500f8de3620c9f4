// Test signals and the signal comparator shared by the test suites.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace TarvelTest {

using SignalVector = std::vector<double>;

// The phase is computed from the index and not added up, so long signals do not drift. phaseCycles
// counts whole turns: 0.25 starts at the positive peak.
inline SignalVector sine(double hz, double sampleRate, size_t n, double amplitude = 1.0, double phaseCycles = 0.0)
{
    SignalVector s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = amplitude * std::sin(6.283185307179586 * (phaseCycles + hz * static_cast<double>(i) / sampleRate));
    return s;
}

inline SignalVector impulse(size_t n, size_t at = 0, double amplitude = 1.0)
{
    SignalVector s(n, 0.0);
    // An index past the end leaves the signal silent.
    if (at < n)
        s[at] = amplitude;
    return s;
}

inline SignalVector constant(size_t n, double value) { return SignalVector(n, value); }

// Deterministic white noise in [-amplitude, amplitude) (a 64-bit LCG, so
// test signals do not depend on the library's generators).
inline SignalVector whiteNoise(size_t n, uint64_t seed = 1, double amplitude = 1.0)
{
    SignalVector s(n);
    // One step of the generator mixes the seed before the first sample is drawn. Unsigned overflow
    // wraps at 2^64, which is the modulus this generator needs.
    uint64_t x = seed * 6364136223846793005ull + 1442695040888963407ull;
    for (size_t i = 0; i < n; ++i) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        // The shift keeps the top 53 bits, and dividing by 2^52 brings them into [0, 2). With only
        // the top bit of x set, the shifted value is 2^52, which gives 1 - 1 = 0.
        s[i] = amplitude * (static_cast<double>(x >> 11) * (1.0 / 4503599627370496.0) - 1.0);
    }
    return s;
}

// Covers [from, to) with `to` cut to the signal's length; an empty range gives 0 instead of
// dividing by zero.
inline double rms(const SignalVector& s, size_t from = 0, size_t to = SIZE_MAX)
{
    to = to < s.size() ? to : s.size();
    if (to <= from)
        return 0.0;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += s[i] * s[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// expected and actual belong to firstIndex, largest to largestIndex, and these may be different
// samples.
struct SignalDifference {
    long firstIndex = -1; // -1: equal within the tolerance
    double expected = 0, actual = 0;
    double largest = 0;
    size_t largestIndex = 0;
};

// First sample where |a - b| > tolerance, and the largest difference overall.
inline SignalDifference compareSignals(const SignalVector& expected, const SignalVector& actual, double tolerance = 0.0,
                                       size_t from = 0)
{
    SignalDifference d;
    const size_t n = expected.size() < actual.size() ? expected.size() : actual.size();
    for (size_t i = from; i < n; ++i) {
        const double diff = std::fabs(expected[i] - actual[i]);
        // A NaN replaces the largest difference and then stays, because no number compares greater
        // than NaN.
        if (diff > d.largest || std::isnan(diff)) {
            d.largest = diff;
            d.largestIndex = i;
        }
        // Written as a negated <= so that a NaN counts as a difference; diff > tolerance would let
        // it pass.
        if (d.firstIndex < 0 && !(diff <= tolerance)) {
            d.firstIndex = static_cast<long>(i);
            d.expected = expected[i];
            d.actual = actual[i];
        }
    }
    // Signals of unequal length differ even when their common part agrees: lengths 5 and 3 report
    // index 3, with expected and actual left at 0.
    if (expected.size() != actual.size() && d.firstIndex < 0)
        d.firstIndex = static_cast<long>(n);
    return d;
}

// Writes a mono 32-bit float WAV for a person to listen to; returns the path.
inline std::string dumpWav(const std::string& name, const SignalVector& s, double sampleRate)
{
    const std::string path = ::testing::TempDir() + name + ".wav";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return {};
    auto put32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto put16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const uint32_t bytes = static_cast<uint32_t>(s.size() * 4);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data header make 36. 100 samples give 436.
    put32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(16);
    // Format 3 is IEEE float, followed by one channel, the rate, the bytes per second (192000 at
    // 48000 Hz), 4 bytes per frame and 32 bits per sample.
    put16(3);
    put16(1);
    put32(static_cast<uint32_t>(sampleRate));
    put32(static_cast<uint32_t>(sampleRate) * 4);
    put16(4);
    put16(32);
    std::fwrite("data", 1, 4, f);
    put32(bytes);
    for (double v : s) {
        // Samples are not clipped, so a peak above 1 stays visible in the file.
        const float x = static_cast<float>(v);
        std::fwrite(&x, 4, 1, f);
    }
    std::fclose(f);
    return path;
}

// Fails with the first differing sample and the largest difference; dumps
// both signals as WAV files named after the case.
#define EXPECT_SIGNALS_NEAR(wanted, got, tolerance, caseName)                                                     \
    do {                                                                                                           \
        const auto diff_ = ::TarvelTest::compareSignals((wanted), (got), (tolerance));                             \
        if (diff_.firstIndex >= 0) {                                                                               \
            ::TarvelTest::dumpWav(std::string(caseName) + "_expected", (wanted), 48000);                           \
            ::TarvelTest::dumpWav(std::string(caseName) + "_actual", (got), 48000);                                \
        }                                                                                                          \
        EXPECT_LT(diff_.firstIndex, 0) << (caseName) << ": first difference at sample " << diff_.firstIndex         \
                                       << " (expected " << diff_.expected << ", got " << diff_.actual              \
                                       << "), largest " << diff_.largest << " at " << diff_.largestIndex;          \
    } while (0)

} // namespace TarvelTest
