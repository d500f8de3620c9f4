// The running beat position moved on in one go gives the very bits that
// stepping it gives, or declines and leaves it as it was: tempos and sample
// rates of every kind, positions from the first beat to days into a song,
// carries left by another tempo, runs that cross into the next binade, an
// advance at the top of its binade, and the values it must refuse.
#include "engine/BeatPosition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using Patchkit::Index;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Beat {
    double position, carry;
};

Beat stepped(Beat b, double advance, Index n)
{
    for (Index i = 0; i < n; ++i)
        Tarvel::stepBeat(b.position, b.carry, advance);
    return b;
}

// Checks one start against stepping; true where the closed form was taken.
bool matchesStepping(const Beat& start, double advance, Index n)
{
    Beat fast = start;
    const bool taken = Tarvel::advanceBeat(fast.position, fast.carry, advance, n);
    const Beat expected = taken ? stepped(start, advance, n) : start;
    EXPECT_TRUE(sameBits(fast.position, expected.position) && sameBits(fast.carry, expected.carry))
        << std::hexfloat << "from " << start.position << " carry " << start.carry << ", advance " << advance << ", "
        << n << " steps " << (taken ? "in one go" : "declined") << ": " << fast.position << " / " << fast.carry
        << " against " << expected.position << " / " << expected.carry;
    return taken;
}

TEST(BeatPosition, MovedOnInOneGoAsSteppingItToTheBit)
{
    struct Regime {
        const char* what;
        double firstBeat, bpm, sampleRate;
        bool mustApply; // a song the closed form is for
    };
    const Regime regimes[] = {
        {"the first bar", 1.0, 120.0, 48000.0, true},
        {"the first beat", 0.001, 120.0, 48000.0, true},
        {"a slow song at 44.1 kHz", 3.25, 61.0, 44100.0, true},
        {"a fast one at 192 kHz", 200.0, 240.0, 192000.0, true},
        {"late in a long song", 5000.0, 97.0, 48000.0, true},
        {"days into a loop", 3.0e6, 133.0, 96000.0, true},
        {"a crawl at 8 kHz", 12.5, 20.0, 8000.0, true},
        {"just below a binade's end", 1024.0 - 1e-4, 140.0, 48000.0, true},
        {"a frantic tempo at a low rate", 7.0, 999.0, 8000.0, true},
    };
    const Index runs[] = {1, 2, 31, 32, 511, 2048, 48000, 1000003};
    std::mt19937_64 random(17);
    for (const Regime& r : regimes) {
        SCOPED_TRACE(r.what);
        const double advance = r.bpm * (1.0 / r.sampleRate / 60.0);
        // Carries as the LFO leaves them: none (a position just taken), after some steps at
        // this tempo, after steps at another tempo, after a random number of steps.
        std::vector<Beat> starts = {{r.firstBeat, 0.0},
                                    stepped({r.firstBeat, 0.0}, advance, 777),
                                    stepped({r.firstBeat, 0.0}, advance * 1.37, 100),
                                    stepped({r.firstBeat, 0.0}, advance * 0.5, 3)};
        for (int k = 0; k < 4; ++k)
            starts.push_back(stepped({r.firstBeat + static_cast<double>(random() % 1000) * 0.01, 0.0}, advance,
                                     static_cast<Index>(random() % 5000)));
        int taken = 0;
        for (const Beat& start : starts)
            for (Index n : runs)
                taken += matchesStepping(start, advance, n) ? 1 : 0;
        if (r.mustApply) {
            EXPECT_GT(taken, static_cast<int>(starts.size() * std::size(runs) * 3 / 4)) << "seldom taken in one go";
        }
    }
}

TEST(BeatPosition, AwkwardValuesAreSteppedOrDeclined)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double topOfBinade = std::nextafter(0x1p-14, 0.0); // the largest advance below 2^-14
    const Beat starts[] = {
        {0.5, 0.0},           // the first beat of a song
        {1e-4, 0.0},          // the first samples: declined below four times an advance of 2^-15 .. 2^-14
        {0x1p-12, 0.0},       // and taken from there
        {1.0, 0.0},
        {0x1p10, 0.0},        // on a binade's start
        {-3.0, 0.0},          // a count-in before the first beat: declined
        {0x1p40, 0.0},        // too far: declined
        {nan, 0.0},  {inf, 0.0},  {5.0, nan}, {5.0, inf},
        {5.0, 1e-300},        // a carry that is no multiple of the advance's last place
        {5.0, 0x1p-60},       // a carry well inside half a place
        {5.0, 0x1.8p-67},     // 1.5 last places of an advance of 2^-15 .. 2^-14: declined there
        {64.0, -0x1.000008p-46}, // beyond half a place: with an advance near its binade's top, declined
        {64.0, -0x1p-47},     // exactly half a place below
        {64.0, 0x1p-47},      // and above
    };
    const double advances[] = {topOfBinade, 0x1p-14 - 0x1p-46, 0x1p-14, 4.1666666666666665e-05, 1e-7, 0x1p-61, 0.1, 0.0, -1e-5, nan};
    for (const Beat& start : starts)
        for (double advance : advances)
            for (Index n : {Index{0}, Index{1}, Index{2}, Index{4096}, Index{300000}})
                matchesStepping(start, advance, n);
}

} // namespace
