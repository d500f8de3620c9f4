// The left and the right instance of a stage run side by side where both run
// in a piece; that must sound exactly as running them one after the other,
// through every change that makes one of them run alone, glide or fade.
#include "PatcherTestSupport.h"

#include <cmath>
#include <tuple>

namespace PatcherTests {
namespace {

const std::vector<size_t> varyingBlocks = {512, 1, 300, 7, 2048, 64, 33, 1000, 2};

// Renders in a block pattern, each change posted to arrive at its own sample inside its block.
Stereo renderSession(bool paired, const Stereo& in, const std::vector<TimedValue>& changes,
                     const std::vector<size_t>& pattern = varyingBlocks)
{
    PatcherHarness h(embeddedDefaultValues(), 2048, seededNoiseFloors(0.25, 0.75));
    h.patcher().setTwinStagesPaired(paired);
    h.set(Param::ChannelMode, 2);
    h.set(Param::Tails, 1);
    const size_t total = in.left.size();
    Stereo out{SignalVector(total), SignalVector(total)};
    size_t next = 0;
    for (size_t start = 0, k = 0; start < total; ++k) {
        const size_t n = std::min(pattern[k % pattern.size()], total - start);
        postChangesDue(h.engine, changes, next, start, n);
        const double* ins[] = {in.left.data() + start, in.right.data() + start};
        double* outs[] = {out.left.data() + start, out.right.data() + start};
        h.engine.process(ins, 2, outs, 2, static_cast<Index>(n));
        start += n;
    }
    return out;
}

// Plucked tones on both sides, 2 s.
Stereo sessionInput()
{
    constexpr size_t frames = 96000;
    Stereo in{SignalVector(frames), SignalVector(frames)};
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / PatcherHarness::sampleRate;
        const double envelope = std::exp(-4.0 * std::fmod(t, 0.5));
        in.left[i] = envelope * 0.5 * std::sin(6.283185307179586 * 220.0 * t);
        in.right[i] = envelope * 0.4 * std::sin(6.283185307179586 * 329.6 * t + 1.0);
    }
    return in;
}

// Every change that makes a twin run alone, glide or fade.
std::vector<TimedValue> sessionChanges()
{
    return {
        {3001, Param::Dwell, 95},            // both feedbacks glide, then hold
        {6007, Param::ReverbMode, 1},        // both tone stages cross-fade
        {9013, Param::Phase, 60},            // the sides' modulators apart
        {12011, Param::FxRoute, 1},          // tremolo into reverb: routing cross-fade
        {16003, Param::Intensity, 90},       // intensity ramps (above 75 %: the amplitude tremolo morphs)
        {19001, Param::Volume, 80},          // volume ramps
        {22017, Param::TremoloMode, 1},      // the amplitude tremolo
        {26011, Param::TremoloBypass, 0},    // tremolos fade out, then muted
        {31003, Param::Tails, 0},
        {33001, Param::ReverbBypass, 0},     // reverbs fade out, then muted
        {38009, Param::ReverbBypass, 1},     // back, from silence
        {41003, Param::TremoloBypass, 1},
        {44001, Param::FxRoute, 2},          // reverb into tremolo
        {47003, Param::ChannelMode, 1},      // both sides from input 1
        {52007, Param::Reverb, 20},          // level glides
        {55001, Param::TremoloMode, 0},
        {56003, Param::Intensity, 30},
        {58003, Param::Dwell, 10},
        {59003, Param::ChannelMode, 0},      // mono: the right routing muted, its return lines silenced
        {61001, Param::ChannelMode, 2},
        {64007, Param::GlobalMode, 0},       // Original: drive and noise floors
        {72001, Param::GlobalMode, 1},
        {76003, Param::FxRoute, 0},
        {80009, Param::ReverbMode, 0},
    };
}

void expectSameBits(const Stereo& a, const Stereo& b)
{
    for (const auto& [x, y, name] : {std::tuple{&a.left, &b.left, "left"}, std::tuple{&a.right, &b.right, "right"}}) {
        const auto c = TarvelTest::compareSignals(*x, *y);
        EXPECT_EQ(c.firstIndex, -1) << name << ": first difference at " << c.firstIndex << ", largest " << c.largest
                                    << " at " << c.largestIndex;
    }
}

TEST(TwinStages, SideBySideSoundsAsOneAfterTheOtherToTheBit)
{
    const Stereo in = sessionInput();
    const auto changes = sessionChanges();
    const Stereo together = renderSession(true, in, changes);
    const Stereo apart = renderSession(false, in, changes);
    expectSameBits(together, apart);
    // Both sides sound, so both chains ran.
    EXPECT_GT(peak(together.left, 0, 30000), 0.05);
    EXPECT_GT(peak(together.right, 0, 30000), 0.05);
}

// The same session in even blocks of 32 and in the varying pattern: the feedback glides
// of both Dwell changes among the rest must not depend on where the host cuts.
TEST(TwinStages, TheSessionSoundsTheSameWhateverTheBlockPattern)
{
    const Stereo in = sessionInput();
    const auto changes = sessionChanges();
    expectSameBits(renderSession(true, in, changes), renderSession(true, in, changes, {32}));
}

} // namespace
} // namespace PatcherTests
