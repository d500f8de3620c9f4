/*
 * Drives a tremolo container with audio on the first input and a modulator on the second, and
 * judges variant choice, gains, ramps and noise mostly from the single output. Both variants start
 * muted and the volume ramps up from 0, so a test that listens has to send a mode and a volume
 * first. Rendering moves the engine's clock on; changes made between renders are therefore stamped
 * with engine.now, those before the first render with 0.
 */
#include "stages/blocks/NoiseSource.h"
#include "stages/tremolo/TremoloContainer.h"

#include "host/patchkit/PatcherState.h"

#include "support/Render.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tarvel;
using namespace TarvelTest;

namespace {

constexpr double rate = 48000.0;
constexpr Index block = 64;

// GoogleTest builds a new fixture for each test, so no ramp, mute or noise state carries over. The
// renderer is declared last because it is initialised from the engine and the container.
class TremoloContainerTest : public ::testing::Test {
protected:
    void SetUp() override { setUpContainer(tremolo, engine); }

    static void setUpContainer(TremoloContainer& t, TestEngine& e)
    {
        installAndPrepare(t, e, {rate, block});
        t.setupObjects();
        t.seedNoise(1.0);
    }

    TestEngine engine;
    TremoloContainer tremolo{"Tremolo[1]"};
    Renderer renderer{tremolo, engine, {rate, block}};
};

TEST_F(TremoloContainerTest, TwinChildrenAnswerUnderTheirChannelsNames)
{
    EXPECT_STREQ(tremolo.amplitude().numberBoxPath(), "Tremolo[1]/TremoloAmplitud/number~_obj-5");
    EXPECT_STREQ(tremolo.tagName(tagHash("Tremolo[1]/TremoloAmplitud/number~_obj-5")), "Tremolo[1]/TremoloAmplitud/number~_obj-5");
    EXPECT_EQ(tremolo.parameterCount(), 0u);
    EXPECT_EQ(tremolo.harmonic().isMuted, 1); // both silent until Tremolo Mode arrives
    EXPECT_EQ(tremolo.amplitude().isMuted, 1);
}

TEST_F(TremoloContainerTest, StateNestsTheChildrenAndMissingChannelsAreReplaced)
{
    PatcherState state;
    tremolo.getState(state);
    ASSERT_TRUE(state.containsValue("__sps"));
    EXPECT_TRUE(state.subState("__sps").containsValue("TremoloArmonico"));
    EXPECT_TRUE(state.subState("__sps").containsValue("TremoloAmplitud"));

    tremolo.setTremoloMode(1.0, 0.0);
    tremolo.setVolume(1.0, 0.0);
    // Besides covering absent channels, this block carries the volume ramp 64 of its 480 samples
    // upward, so the next block does not start from zero gain.
    tremolo.process(nullptr, 0, nullptr, 0, block); // silence in, scratch out
    double out[block];
    // Only the first element is 1; the other 63 are zero-initialised, which makes this an impulse.
    // With the input back at zero, a non-zero out[1] is the container's response to the sample
    // before it.
    const double audio[block] = {1.0};
    const double* onlyAudio[1] = {audio};
    double* outputs[1] = {out};
    tremolo.process(onlyAudio, 1, outputs, 1, block); // no modulator: it reads zeros
    for (double v : out)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_NE(out[1], 0.0);
}

TEST_F(TremoloContainerTest, ModeSelectsTheVariant)
{
    // Full depth, modulator held at 1: the harmonic tremolo silences the treble,
    // the amplitude tremolo lets it through.
    const size_t n = 9600;
    const SignalVector treble = sine(6000.0, rate, n, 0.5);
    tremolo.setIntensity(1.0, 0.0);
    tremolo.setVolume(1.0, 0.0);

    tremolo.setTremoloMode(0.0, 0.0);
    EXPECT_EQ(tremolo.harmonic().isMuted, 0);
    EXPECT_EQ(tremolo.amplitude().isMuted, 1);
    // Measuring from sample 4800 (100 ms) leaves the 10 ms volume and intensity ramps out of the
    // level.
    const double harmonicLevel = rms(renderer.render({treble, constant(n, 1.0)}, 1, n)[0], 4800);

    tremolo.setTremoloMode(1.0, engine.now);
    EXPECT_EQ(tremolo.harmonic().isMuted, 1);
    EXPECT_EQ(tremolo.amplitude().isMuted, 0);
    const double amplitudeLevel = rms(renderer.render({treble, constant(n, 1.0)}, 1, n)[0], 4800);

    // The peak is about 1.41, which as the RMS of a sine is about 1.0; the limit of 0.9 leaves
    // some room below it.
    EXPECT_GT(amplitudeLevel, 0.9); // 0.5 x 2 (make-up) x 1.413 (volume), as RMS
    EXPECT_LT(harmonicLevel, 0.1 * amplitudeLevel); // only the low band's leak is left
}

struct MakeUpRow {
    const char* name;
    double intensity;
    double gainDb;
};

// The gain climbs 8 dB per unit of intensity, so 0.375 gives 3 dB, and stops at 6 dB from 0.75 on:
// full intensity gives 6, not 8.
constexpr MakeUpRow makeUpRows[] = {
    {"intensity 0", 0.0, 0.0},
    {"intensity 37.5 %", 0.375, 3.0},
    {"intensity 75 %", 0.75, 6.0},
    {"intensity 100 %", 1.0, 6.0},
};

TEST(TremoloContainerMakeUp, GainRisesWithIntensityToSixDecibels)
{
    // Amplitude variant with the modulator at 1 passes the audio at unit gain
    // for any depth, so the output ratio is the make-up gain alone.
    const size_t n = 14400;
    const SignalVector x = sine(1000.0, rate, n);
    // Each call builds its own engine and container, so the renders start from the same state and
    // differ in intensity alone. The volume gain and the high-pass then cancel when an output is
    // compared with the reference.
    auto renderAt = [&](double intensity) {
        TestEngine engine;
        TremoloContainer t;
        installAndPrepare(t, engine, {rate, block});
        t.setupObjects();
        t.setTremoloMode(1.0, 0.0);
        t.setVolume(1.0, 0.0);
        t.setIntensity(intensity, 0.0);
        Renderer renderer(t, engine, {rate, block});
        return renderer.render({x, constant(n, 1.0)}, 1, n)[0];
    };
    const SignalVector reference = renderAt(0.0);
    for (const auto& row : makeUpRows) {
        // The stride of 97 is two 48-sample periods of the 1 kHz tone plus one, so each check
        // lands one sample later in the cycle, and the 50 checks visit every phase.
        const SignalVector out = renderAt(row.intensity);
        // From 200 ms on, when the 35 Hz high-pass has forgotten the first 10 ms ramp.
        for (size_t i = 9600; i < n; i += 97)
            ASSERT_NEAR(out[i], reference[i] * std::pow(10.0, row.gainDb / 20.0), 1e-9) << row.name << " at " << i;
    }
}

TEST_F(TremoloContainerTest, VolumeAndIntensityRampsReachTheirTargetsInTenMilliseconds)
{
    tremolo.setTremoloMode(1.0, 0.0);
    tremolo.setIntensity(0.6, 0.0);
    tremolo.setVolume(1.0, 0.0); // to 1.413 over 480 samples
    const SignalVector x = sine(1000.0, rate, 16);
    for (int k = 1; k <= 40; ++k) {
        renderer.render({x, constant(16, 1.0)}, 1, 16);
        // After ten passes 160 of 480 samples are done, a third: volume 0.471 and intensity 0.2.
        // From pass 30 on the minimum holds the expectation at the target, which checks that
        // neither ramp overshoots.
        const double done = std::min(1.0, k * 16 / 480.0);
        ASSERT_NEAR(tremolo.volumeLevel(), 1.413 * done, 1e-12) << "after " << k * 16 << " samples";
        ASSERT_NEAR(tremolo.intensityLevel(), 0.6 * done, 1e-12) << "after " << k * 16 << " samples";
    }
    EXPECT_EQ(tremolo.intensityLevel(), 0.6);
    EXPECT_EQ(tremolo.volumeLevel(), 1.413);

    // Volume 0 is silence once its ramp has run.
    tremolo.setVolume(0.0, engine.now);
    // The render is two ramps long and the RMS skips the first half. Comparing with exactly 0
    // demands that the ramp ends on zero, not merely near it.
    const auto out = renderer.render({sine(1000.0, rate, 960), constant(960, 1.0)}, 1, 960);
    EXPECT_EQ(rms(out[0], 480), 0.0);
}

TEST_F(TremoloContainerTest, NoiseAtMinusSeventyDecibelsOnlyWithTheGateOpen)
{
    tremolo.setTremoloMode(1.0, 0.0);
    tremolo.setVolume(1.0, 0.0);
    const size_t n = 48000;
    const auto closed = renderer.render({constant(n, 0.0), constant(n, 1.0)}, 1, n);
    EXPECT_EQ(rms(closed[0]), 0.0);

    tremolo.setNoiseGate(1.0, engine.now);
    const auto open = renderer.render({constant(n, 0.0), constant(n, 1.0)}, 1, n);

    BandLimitedNoise band;
    // The container was seeded with 1.0, so the comparison is between RMS levels over a long
    // stretch, within 10 %, and not sample by sample.
    band.seed(2.0);
    band.prepare(rate);
    SignalVector reference(n);
    band.process(reference.data(), n);
    // The factor is about 0.000316 x 1.413 = 0.000447. No make-up gain enters, since the intensity
    // was never raised from 0.
    const double expected = rms(reference) * std::pow(10.0, -70.0 / 20.0) * 1.413;
    EXPECT_NEAR(rms(open[0], 4800), expected, expected * 0.1);
}

} // namespace
