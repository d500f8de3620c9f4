// The reverb container: level, make-up gain, noise, mute, channel twins.
#include "reverb/Reverb.h"

#include "blocks/NoiseSource.h"
#include "blocks/OnePole.h"
#include "blocks/VectorMath.h"

#include "support/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <string>

using namespace TarvelTest;
using Tarvel::Reverb;

namespace {

constexpr double rate = 48000.0;
constexpr Index block = 64;

std::vector<double> cosineTable()
{
    std::vector<double> t(Tarvel::ReverbCore::sineTableLength);
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = std::cos(6.283185307179586 * static_cast<double>(i) / static_cast<double>(t.size()));
    return t;
}

// A container set up the way the top-level patcher does it (Extended mode:
// no noise), start-up clock scheduled.
struct ReverbFixture {
    explicit ReverbFixture(int channel = 0) : reverb(channel), renderer(reverb, engine, {rate, block})
    {
        installAndPrepare(reverb, engine, {rate, block});
        reverb.setupObjects();
        reverb.allocateBuffers();
        reverb.attachSineTable(table.data(), table.size());
        reverb.startupObjects();
        reverb.setDwell(0, 0.7);
        reverb.setDelayOffset(0, channel == 0 ? 0.0 : 2.0);
        reverb.setReverbLevel(0, 1.0);
    }
    SignalVector run(const SignalVector& in, const Renderer::BlockHook& hook = {}) { return renderer.render({in}, 1, in.size(), hook)[0]; }

    std::vector<double> table = cosineTable();
    TestEngine engine;
    Reverb reverb;
    Renderer renderer;
};

} // namespace

TEST(Reverb, LevelOneIsTheToneStageOutputWithThreeDecibelsMakeUp)
{
    ReverbFixture f;
    const SignalVector in = whiteNoise(9600, 5, 0.5);
    const SignalVector out = f.run(in);
    EXPECT_DOUBLE_EQ(f.reverb.makeupGain(), 1.4125375446227544);

    // The same chain from its parts: high-pass 340 Hz, core, tone stage.
    TestEngine engine;
    Tarvel::ReverbCore core;
    Tarvel::ReverbTone tone;
    installAndPrepare(core, engine, {rate, block});
    installAndPrepare(tone, engine, {rate, block});
    core.attachSineTable(f.table.data(), f.table.size());
    core.setDecay(0.7);
    Tarvel::OnePoleHighPass highPass(340.0);
    highPass.prepare(rate);
    SignalVector highPassed(in.size());
    highPass.process(in.data(), highPassed.data(), in.size());
    const SignalVector wet = Renderer(core, engine, {rate, block}).render({highPassed}, 1, in.size())[0];
    SignalVector expected = Renderer(tone, engine, {rate, block}).render({wet}, 1, in.size())[0];
    for (double& v : expected)
        v *= 1.4125375446227544;
    EXPECT_SIGNALS_NEAR(expected, out, 1e-12, "reverb_level1");
    EXPECT_GT(rms(out, 7200), 1e-3) << "the reverb sounds";
}

TEST(Reverb, LevelZeroAndTheStartUpGainSilence)
{
    {
        ReverbFixture f;
        f.reverb.setReverbLevel(0, 0.0);
        EXPECT_EQ(f.run(whiteNoise(9600, 6, 0.5)), constant(9600, 0.0));
    }
    {
        TestEngine engine;
        Reverb reverb;
        installAndPrepare(reverb, engine, {rate, block});
        reverb.allocateBuffers();
        reverb.setReverbLevel(0, 1.0);
        // No start-up yet: the make-up gain is 0.
        EXPECT_EQ(Renderer(reverb, engine, {rate, block}).render({whiteNoise(9600, 6, 0.5)}, 1, 9600)[0], constant(9600, 0.0));
    }
}

TEST(Reverb, NoiseOnlyInOriginalAtMinus45DecibelsRampedOverTenMilliseconds)
{
    ReverbFixture f;
    f.reverb.seedNoise(0.25);
    f.run(constant(640, 0.0));
    for (Index i = 0; i < block; ++i)
        ASSERT_EQ(f.reverb.lastCoreInput()[i], 0.0) << "Extended adds no noise";

    // The gate opens at the start of the next block: record the core input for 20 ms.
    const size_t length = 960;
    SignalVector coreInput;
    f.reverb.setHardwareMode(f.engine.now, 1.0);
    for (size_t start = 0; start < length; start += block) {
        f.run(constant(block, 0.0));
        coreInput.insert(coreInput.end(), f.reverb.lastCoreInput(), f.reverb.lastCoreInput() + block);
    }

    Tarvel::BandLimitedNoise reference;
    reference.seed(0.25);
    reference.prepare(rate);
    SignalVector expected(length);
    reference.process(expected.data(), length);
    const double level = std::pow(10.0, -45.0 / 20.0);
    for (size_t n = 0; n < length; ++n)
        expected[n] *= (n < 480 ? static_cast<double>(n) / 480.0 : 1.0) * level;
    EXPECT_SIGNALS_NEAR(expected, coreInput, 1e-15, "reverb_noise");
}

// With the gate open and the level held (Original once the ramp is done), the
// core receives the input above 340 Hz plus the band at -45 dB, to the bit of
// the high-pass run sample by sample and the band added after it.
TEST(Reverb, OpenNoiseFloorReachesTheCoreAsTheHighPassedInputPlusTheBandToTheBit)
{
    ReverbFixture f;
    f.reverb.seedNoise(0.25);
    f.reverb.setHardwareMode(f.engine.now, 1.0);
    const SignalVector in = whiteNoise(4800, 9, 0.5);
    SignalVector coreInput;
    for (size_t start = 0; start < in.size(); start += block) {
        f.run(SignalVector(in.begin() + static_cast<long>(start), in.begin() + static_cast<long>(start + block)));
        coreInput.insert(coreInput.end(), f.reverb.lastCoreInput(), f.reverb.lastCoreInput() + block);
    }
    Tarvel::OnePoleHighPass highPass{340.0};
    highPass.prepare(rate);
    Tarvel::BandLimitedNoise noise;
    noise.seed(0.25);
    noise.prepare(rate);
    SignalVector band(in.size());
    noise.process(band.data(), band.size());
    const double gain = std::pow(10.0, -45.0 * 0.05);
    for (size_t n = 0; n < in.size(); ++n) {
        const double above = highPass.processSample(in[n]);
        if (n < 1024) // the gate's 10 ms ramp
            continue;
        const double expected = above + band[n] * gain;
        ASSERT_EQ(0, std::memcmp(&expected, &coreInput[n], sizeof(double))) << "sample " << n << ": " << coreInput[n] << " vs " << expected;
    }
}

TEST(Reverb, MutedContainerHoldsItsState)
{
    // One container runs straight through; the other skips four blocks (the
    // parent does not call a muted container) and must carry on where it was.
    ReverbFixture straight, paused;
    const SignalVector in = whiteNoise(4096, 7, 0.5);
    const SignalVector head(in.begin(), in.begin() + 2048), tail(in.begin() + 2048, in.end());
    straight.run(head);
    paused.run(head);
    const SignalVector expected = straight.run(tail);
    // A fresh renderer restarts the engine clock: the container must not depend on it either.
    const SignalVector resumed = Renderer(paused.reverb, paused.engine, {rate, block}).render({tail}, 1, tail.size())[0];
    EXPECT_SIGNALS_NEAR(expected, resumed, 0.0, "reverb_mute");
    EXPECT_EQ(paused.reverb.processedSamples(), straight.reverb.processedSamples());
}

TEST(Reverb, ChannelsDifferByTheirNamesAndDelayOffset)
{
    ReverbFixture left(0), right(1);
    EXPECT_DOUBLE_EQ(left.reverb.reverbCore().delayOffset(), 0.0);
    EXPECT_DOUBLE_EQ(right.reverb.reverbCore().delayOffset(), 2.0);
    EXPECT_STREQ(right.reverb.tagName(tagHash("Reverb[1]/loadmess_obj-5")), "Reverb[1]/loadmess_obj-5");
    EXPECT_STREQ(left.reverb.tagName(tagHash("Reverb/Reverb_mode/number_obj-175")), "Reverb/Reverb_mode/number_obj-175");
    EXPECT_STREQ(right.reverb.reverbCore().lineName(0), "gen_12_delay_1");
    const SignalVector in = impulse(9600, 0, 1.0);
    EXPECT_NE(left.run(in), right.run(in));
}

TEST(Reverb, LevelChangeGlidesOverTenMilliseconds)
{
    // The level only scales the wet output, so a container switched from 0 to
    // 1 mid-tail must equal one held at 1, times a 10 ms linear rise.
    const SignalVector in = whiteNoise(19200, 8, 0.5);
    const size_t change = 12800; // a block boundary, with the tail ringing
    ReverbFixture held, switched;
    const SignalVector reference = held.run(in);
    switched.reverb.setReverbLevel(0, 0.0);
    const SignalVector out = switched.run(in, [&](SampleIndex first) {
        if (first == static_cast<SampleIndex>(change))
            switched.reverb.setReverbLevel(switched.engine.now, 1.0);
    });
    SignalVector expected = reference;
    for (size_t n = 0; n < expected.size(); ++n)
        expected[n] *= n < change ? 0.0 : std::min(1.0, static_cast<double>(n - change) / 480.0);
    ASSERT_GT(rms(reference, change, change + 480), 1e-3) << "the tail rings through the change";
    EXPECT_SIGNALS_NEAR(expected, out, 1e-12, "reverb_level_glide");
    EXPECT_DOUBLE_EQ(switched.reverb.reverbLevel(), 1.0);
}

namespace {

// The twin containers paired as the patcher runs them (and the first alone),
// set up as the fixture does, in blocks whose lengths cycle through `lengths`
// (cut where the Dwell moves, so that every render moves it at the same sample).
struct LaneSetRender {
    SignalVector first, second, alone;
};

LaneSetRender renderInBlocks(double sampleRate, const std::vector<Index>& lengths, const SignalVector& in)
{
    constexpr Index longest = 2048;
    const std::vector<std::pair<Index, double>> dwellMoves = {{9000, 0.15}, {9300, 0.95}, {17000, 0.4}};
    std::vector<double> table = cosineTable();
    TestEngine engine;
    Reverb first(0), second(1), alone(0);
    for (Reverb* r : {&first, &second, &alone}) {
        installAndPrepare(*r, engine, {sampleRate, longest});
        r->setupObjects();
        r->allocateBuffers();
        r->attachSineTable(table.data(), table.size());
        r->startupObjects();
        r->setDwell(0, 0.7);
        r->setDelayOffset(0, r == &second ? 2.0 : 0.0);
        r->setReverbLevel(0, 1.0);
    }
    LaneSetRender out{SignalVector(in.size()), SignalVector(in.size()), SignalVector(in.size())};
    size_t next = 0, move = 0;
    for (Index start = 0; start < in.size();) {
        Index n = std::min<Index>(lengths[next++ % lengths.size()], in.size() - start);
        if (move < dwellMoves.size() && start + n > dwellMoves[move].first)
            n = dwellMoves[move].first - start;
        const double now = static_cast<double>(start) * 1000.0 / sampleRate;
        engine.setTime(now);
        if (move < dwellMoves.size() && start == dwellMoves[move].first) {
            for (Reverb* r : {&first, &second, &alone})
                r->setDwell(now, dwellMoves[move].second);
            ++move;
            continue;
        }
        engine.deliverClocksUpTo(now + static_cast<double>(n) * 1000.0 / sampleRate);
        Reverb::processPair(first, second, &in[start], &in[start], &out.first[start], &out.second[start], n);
        const double* inputs[] = {&in[start]};
        double* outputs[] = {&out.alone[start]};
        alone.process(inputs, 1, outputs, 1, n);
        start += n;
    }
    return out;
}

} // namespace

// The delay network runs across time in the lanes of the widest set; every
// set gives the bits of the network run one sample at a time, whatever the
// blocks. Over three turns of the lines (8192 samples each) at 48 kHz (fixed
// delays of whole samples) and 44.1 kHz (fractional), with the Dwell gliding
// three times (across blocks and within them).
TEST(Reverb, EveryLaneSetAndBlockPatternGivesTheBitsOfTheNetworkSampleBySample)
{
    using Tarvel::VectorMath::LaneSet;
    const LaneSet before = Tarvel::VectorMath::laneSetInUse();
    const SignalVector in = whiteNoise(26000, 11, 0.5);
    const std::vector<std::vector<Index>> patterns = {
        {512}, {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 33, 64, 100, 511, 2048, 5, 1024}, {2048}};
    for (const double sampleRate : {48000.0, 44100.0}) {
        std::string ran;
        for (const std::vector<Index>& lengths : patterns) {
            Tarvel::ReverbCore::setAcrossTime(false);
            const LaneSetRender reference = renderInBlocks(sampleRate, lengths, in);
            Tarvel::ReverbCore::setAcrossTime(true);
            ASSERT_GT(rms(reference.first, 20000), 1e-3);
            for (const LaneSet set : {LaneSet::Sse2, LaneSet::Avx2, LaneSet::Avx512}) {
                if (!Tarvel::VectorMath::useLaneSet(set))
                    continue;
                if (lengths.size() == 1)
                    ran += std::to_string(static_cast<int>(set)) + " ";
                const LaneSetRender r = renderInBlocks(sampleRate, lengths, in);
                for (size_t i = 0; i < in.size(); ++i) {
                    ASSERT_EQ(0, std::memcmp(&r.first[i], &reference.first[i], sizeof(double)))
                        << sampleRate << " Hz, lane set " << static_cast<int>(set) << ", first, sample " << i;
                    ASSERT_EQ(0, std::memcmp(&r.second[i], &reference.second[i], sizeof(double)))
                        << sampleRate << " Hz, lane set " << static_cast<int>(set) << ", second, sample " << i;
                    ASSERT_EQ(0, std::memcmp(&r.alone[i], &reference.alone[i], sizeof(double)))
                        << sampleRate << " Hz, lane set " << static_cast<int>(set) << ", alone, sample " << i;
                }
            }
        }
        std::cout << "lane sets run at " << sampleRate << " Hz: " << ran << "\n";
    }
    Tarvel::VectorMath::useLaneSet(before);
}
