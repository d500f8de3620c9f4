// The block loop through the real engine: dry path, a constant delay per effect,
// channel modes, missing channels, empty blocks and bad input samples.
#include "PatcherTestSupport.h"

#include <cmath>
#include <limits>

namespace PatcherTests {
namespace {

using TarvelTest::compareSignals;
using TarvelTest::sine;
using TarvelTest::whiteNoise;

constexpr size_t kBlock = 512;

class PatcherProcess : public ::testing::Test {
protected:
    // Both footswitches off, tails off: only the dry signal is left.
    static void disengageBoth(PatcherHarness& h)
    {
        h.set(Param::TremoloBypass, 0);
        h.set(Param::ReverbBypass, 0);
        h.set(Param::Tails, 0);
    }
};

TEST_F(PatcherProcess, BothEffectsOffPassInputOneInTheSameBlock)
{
    PatcherHarness h;
    disengageBoth(h);
    h.renderSilence(1); // the footswitches' crossfade
    // Different seeds give unrelated noise, so an output that carried the second input could not
    // pass for the first.
    const auto in1 = whiteNoise(4 * kBlock, 3, 0.5);
    const auto in2 = whiteNoise(4 * kBlock, 4, 0.5);
    const Stereo out = h.render(in1, in2, in1.size());
    // An index of -1 means that no difference was found. The signals are compared without an
    // offset, so even one frame of delay on the dry path would fail.
    const auto left = compareSignals(in1, out.left);
    EXPECT_EQ(left.firstIndex, -1) << "first difference at " << left.firstIndex;
    // Mono->Mono: the second output carries the same signal.
    EXPECT_EQ(compareSignals(in1, out.right).firstIndex, -1);
}

TEST_F(PatcherProcess, TremoloAloneDelaysByTheReturnDelay)
{
    PatcherHarness h;
    h.set(Param::ReverbBypass, 0);
    h.set(Param::Tails, 0);
    h.set(Param::TremoloBypass, 1);
    // Lets the footswitch changes settle, so that the burst is the first thing the tremolo has to
    // show.
    h.renderSilence(4);
    // A burst: the tremolo's output follows the stages' constant delay later, whatever the block.
    constexpr size_t delay = Patchkit::patchmatic::returnDelayFrames;
    const auto burst = sine(1000.0, PatcherHarness::sampleRate, kBlock, 0.5);
    const Stereo out = h.render(burst, {}, 3 * kBlock);
    // Everything before the return delay must be silent, which also proves that no dry signal or
    // reverb is mixed in.
    EXPECT_LT(peak(out.left, 0, delay), 1e-9) << "the tremolo is heard before the delay";
    // A narrow window with a low threshold fixes the onset to within 8 frames. The next check asks
    // for a proper level over the rest of the block, so the delay has to be shorter than 512
    // frames.
    EXPECT_GT(peak(out.left, delay, delay + 8), 1e-4) << "nothing came out of the tremolo after the delay";
    EXPECT_GT(peak(out.left, delay, kBlock), 0.05);
}

TEST_F(PatcherProcess, ChannelModeZeroMakesBothOutputsTheProcessedFirstInput)
{
    PatcherHarness h;
    h.set(Param::ChannelMode, 0);
    const auto in1 = sine(220.0, PatcherHarness::sampleRate, 8 * kBlock, 0.4);
    // Noise unrelated to the first input, so a second output processed from it would differ from
    // the first.
    const auto in2 = whiteNoise(8 * kBlock, 9, 0.4);
    const Stereo out = h.render(in1, in2, in1.size());
    // Two silent outputs would also be equal, so the level is checked first.
    EXPECT_GT(peak(out.left), 0.01);
    const auto d = compareSignals(out.left, out.right);
    EXPECT_EQ(d.firstIndex, -1) << "outputs differ first at " << d.firstIndex << " by up to " << d.largest;
}

TEST_F(PatcherProcess, ChannelModeTwoKeepsTheChannelsIndependent)
{
    // Two runs that share one input and differ in the other.
    auto run = [](const SignalVector& in1, const SignalVector& in2) {
        // A new harness for each run gives the same starting state, so a difference between two
        // runs comes from the input that was changed.
        PatcherHarness h;
        h.set(Param::ChannelMode, 2);
        h.set(Param::Phase, 50);
        return h.render(in1, in2, in1.size());
    };
    const size_t n = 8 * kBlock;
    const auto a = sine(220.0, PatcherHarness::sampleRate, n, 0.4);
    const auto b = whiteNoise(n, 5, 0.4);
    const auto c = sine(330.0, PatcherHarness::sampleRate, n, 0.3);
    const Stereo ab = run(a, b);
    const Stereo ac = run(a, c);
    const Stereo cb = run(c, b);
    // The runs ab and ac share input 1, so their left outputs must agree, and ab and cb share
    // input 2, so their right outputs must agree.
    EXPECT_EQ(compareSignals(ab.left, ac.left).firstIndex, -1) << "the left output depends on input 2";
    EXPECT_EQ(compareSignals(ab.right, cb.right).firstIndex, -1) << "the right output depends on input 1";
    // The counter-check: a right output that ignored both inputs would pass the two comparisons
    // above.
    EXPECT_NE(compareSignals(ab.right, ac.right).firstIndex, -1) << "the right output ignores input 2";
    EXPECT_GT(peak(ab.right), 0.01);
}

TEST_F(PatcherProcess, MissingInputsProcessSilenceAndMissingOutputsAreTolerated)
{
    PatcherHarness h;
    // Filled with 1.0, so a buffer the engine failed to write would show a peak of 1 instead of
    // silence.
    std::vector<double> l(kBlock, 1.0), r(kBlock, 1.0);
    double* outs[] = {l.data(), r.data()};
    for (int block = 0; block < 8; ++block) {
        // A null channel array with a count of zero, as from a host with no input connected.
        h.engine.process(static_cast<const double* const*>(nullptr), 0, outs, 2, kBlock);
        EXPECT_LT(peak(l), 1e-12) << "block " << block;
        EXPECT_LT(peak(r), 1e-12) << "block " << block;
    }
    // Outputs missing: every stage still runs; nothing to see but no crash.
    const auto in = sine(440.0, PatcherHarness::sampleRate, kBlock);
    const double* ins[] = {in.data(), in.data()};
    // The array itself exists and the count is 2, but both channel pointers are null, so the
    // patcher has to check each one before writing.
    double* none[] = {nullptr, nullptr};
    h.patcher().process(ins, 2, none, 2, kBlock);
}

TEST_F(PatcherProcess, AnEmptyBlockChangesNothingButTheEventTime)
{
    const auto in = whiteNoise(6 * kBlock, 11, 0.5);
    // Two patchers with the same history except for one block of zero frames.
    PatcherHarness plain, withEmpty;
    const Stereo first = plain.render(in, in, in.size());
    const double* ins[] = {in.data(), in.data()};
    std::vector<double> scratch(kBlock);
    // Both outputs may share one buffer because a block of zero frames writes nothing.
    double* outs[] = {scratch.data(), scratch.data()};
    withEmpty.patcher().process(ins, 2, outs, 2, 0);
    const Stereo second = withEmpty.render(in, in, in.size());
    // Filters, delays and the LFO all shape the later output, so equal signals show that none of
    // them moved during the empty block.
    EXPECT_EQ(compareSignals(first.left, second.left).firstIndex, -1);
    EXPECT_EQ(compareSignals(first.right, second.right).firstIndex, -1);
}

TEST_F(PatcherProcess, BadInputSamplesDoNotLeaveTheOutputBroken)
{
    PatcherHarness h;
    h.set(Param::Tails, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    SignalVector bad = whiteNoise(kBlock, 2, 0.5);
    // NaN and the infinities could stay in a feedback path for good. The value 1e300 is finite,
    // but squaring it overflows a double.
    bad[3] = nan;
    bad[100] = inf;
    bad[200] = -inf;
    bad[300] = 1e300;
    const Stereo hit = h.render(bad, bad, kBlock);
    // A normal tone over eight more blocks, to see whether anything bad stayed behind in the
    // delays and filters.
    const Stereo after = h.render(sine(440.0, PatcherHarness::sampleRate, 8 * kBlock, 0.5), {}, 8 * kBlock);
    for (size_t i = 0; i < kBlock; ++i)
        ASSERT_TRUE(std::isfinite(hit.left[i]) && std::isfinite(hit.right[i])) << "sample " << i;
    for (size_t i = 0; i < after.left.size(); ++i)
        ASSERT_TRUE(std::isfinite(after.left[i]) && std::isfinite(after.right[i])) << "sample " << i;
    // A patcher that fell silent after the bad block would pass the finite checks, so the tone
    // must also be heard.
    EXPECT_GT(peak(after.left), 0.01);
}

TEST_F(PatcherProcess, TheDefaultPresetSoundsWithTremoloAndReverb)
{
    PatcherHarness h;
    const size_t second = 48000;
    const auto burst = sine(440.0, PatcherHarness::sampleRate, second / 4, 0.5);
    const Stereo out = h.render(burst, {}, 2 * second);
    // The burst ends at sample 12000 and the window covers 48000 to 60000, so what is measured
    // there comes 36000 samples, or 0.75 s, after the input stopped.
    EXPECT_GT(TarvelTest::rms(out.left, second, second + second / 4), 1e-3) << "no reverb tail after the input stopped";

    // The amplitude tremolo alone on a steady tone: the level swings with the LFO.
    h.set(Param::ReverbBypass, 0);
    h.set(Param::TremoloMode, 1);
    const Stereo steady = h.render(sine(440.0, PatcherHarness::sampleRate, second, 0.5), {}, second);
    double lo = 1e9, hi = 0;
    // The first half second is skipped so that the reverb and the mode change can die away. From
    // 24000 to 48000 there are 50 windows of 480 samples, each 10 ms long or 4.4 cycles of the 440
    // Hz tone.
    for (size_t start = second / 2; start + 480 <= second; start += 480) {
        const double r = TarvelTest::rms(steady.left, start, start + 480);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    // A ratio of 2 between the loudest and quietest window is about 6 dB, far more than the uneven
    // number of cycles in a window could cause.
    EXPECT_GT(hi, 2.0 * lo) << "the tremolo does not modulate (" << lo << " .. " << hi << ")";
}

TEST_F(PatcherProcess, TheTestToneIsSilentUntilItsGainIsSet)
{
    PatcherHarness h;
    disengageBoth(h);
    EXPECT_LT(peak(h.renderSilence(2).left), 1e-15);
    // Sent as a message to a named receiver because this gain is not one of the parameters. With
    // silence at the input, the peak of the output is the gain itself.
    h.patcher().receiveNumber(tagHash("testMsj"), 0, h.engine.currentTime(), 0.5);
    const Stereo out = h.renderSilence(2);
    EXPECT_NEAR(peak(out.left), 0.5, 1e-3);
    EXPECT_LT(peak(out.right), 1e-15) << "the test tone is in the first output only";
}

// Original mode with its noise floors seeded alike, drive engaged, footswitches and
// levels moving: the engine's blocks of 512 and a varying pattern (1 and 7 frames
// among them) give the same output bit for bit.
TEST_F(PatcherProcess, OriginalSoundsTheSameWhateverTheBlockPattern)
{
    // Must be sorted by sample, since the loop below walks it once. Positions such as 7001 and
    // 21013 are not multiples of 512, so the changes cut across the regular blocks.
    const std::vector<TimedValue> changes = {
        {0, Param::GlobalMode, 0},       {0, Param::FxRoute, 1},          {7001, Param::Speed, 90},
        {9000, Param::Intensity, 40},    {15000, Param::TremoloBypass, 0}, {21013, Param::TremoloBypass, 1},
        {26000, Param::ReverbBypass, 0}, {30500, Param::Dwell, 20},        {33001, Param::ReverbBypass, 1},
        {38000, Param::TremoloMode, 1},  {41234, Param::Volume, 90},
    };
    const size_t total = 48000;
    const auto in = sine(196.0, PatcherHarness::sampleRate, total, 0.5);
    auto renderWith = [&](const std::vector<size_t>& pattern) {
        // The largest block must be at least 2048 to fit the longest entry of the varying pattern.
        // Both renders use the same noise seeds, without which Original could not match bit for
        // bit.
        PatcherHarness h(embeddedDefaultValues(), 2048, seededNoiseFloors(0.25, 0.75));
        SignalVector out(total);
        size_t next = 0, k = 0;
        for (size_t start = 0; start < total;) {
            // Applies what is due at this sample, including the two changes at 0 before the first
            // block. Afterwards the next change lies beyond start, so the length computed below is
            // at least 1 and the loop moves on.
            while (next < changes.size() && changes[next].sample <= start) {
                h.set(changes[next].index, changes[next].value);
                ++next;
            }
            size_t n = std::min(pattern[k++ % pattern.size()], total - start);
            // With the fixed pattern, 13 blocks reach sample 6656. The next is cut from 512 to
            // 7001 - 6656 = 345 frames, so that Speed changes at exactly 7001 in both renders.
            if (next < changes.size())
                n = std::min(n, changes[next].sample - start); // a host's change starts a block
            const Stereo piece = h.render(slice(in, start, n), {}, n);
            std::copy(piece.left.begin(), piece.left.end(), out.begin() + static_cast<long>(start));
            start += n;
        }
        return out;
    };
    // Both renders are cut at the same changes, so they differ just in how the stretches between
    // them are divided.
    const SignalVector fixed = renderWith({512});
    const SignalVector varying = renderWith({512, 1, 300, 7, 2048, 64, 33, 1000, 2});
    const auto c = compareSignals(fixed, varying);
    EXPECT_EQ(c.firstIndex, -1) << "first difference at " << c.firstIndex << ", largest " << c.largest << " at "
                                << c.largestIndex;
}

} // namespace
} // namespace PatcherTests
