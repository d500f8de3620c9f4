// The reverb tone stage: two voicings a player can tell apart, switched without a click.
#include "reverb/ReverbTone.h"

#include "support/Render.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TarvelTest;
using Tarvel::ReverbTone;

namespace {

constexpr double rate = 48000.0;

// Members initialise in declaration order, so engine and tone exist before the renderer built on
// them; renderer has to stay last. The tone is prepared before setupObjects, and a test that sends
// no mode hears the bright voicing.
struct ToneFixture {
    ToneFixture() : renderer(tone, engine, {rate, 64})
    {
        installAndPrepare(tone, engine, {rate, 64});
        tone.setupObjects();
    }
    SignalVector run(const SignalVector& in, const Renderer::BlockHook& hook = {}) { return renderer.render({in}, 1, in.size(), hook)[0]; }

    TestEngine engine;
    ReverbTone tone;
    Renderer renderer;
};

// Power-weighted mean frequency of y[from, from + 2048) by a plain DFT.
double spectralCentroidHz(const SignalVector& y, size_t from)
{
    // The caller must supply at least from + 2048 samples. Bins run from 1 to 1023, so a constant
    // offset does not count, and they lie 48000 / 2048 = 23.4375 Hz apart. An all-zero stretch
    // leaves total at 0 and the result NaN.
    constexpr size_t n = 2048;
    double weighted = 0, total = 0;
    for (size_t k = 1; k < n / 2; ++k) {
        double re = 0, im = 0;
        for (size_t i = 0; i < n; ++i) {
            // The remainder keeps the angle within one turn without changing its sine or cosine: k
            // = 3, i = 1000 gives 3000 % 2048 = 952.
            const double w = 6.283185307179586 * static_cast<double>(k * i % n) / static_cast<double>(n);
            re += y[from + i] * std::cos(w);
            im -= y[from + i] * std::sin(w);
        }
        const double power = re * re + im * im;
        weighted += power * static_cast<double>(k) * rate / static_cast<double>(n);
        total += power;
    }
    return weighted / total;
}

double amplitudeBetween(const SignalVector& y, size_t from, size_t to)
{
    double peak = 0;
    for (size_t n = from; n < to; ++n)
        peak = std::max(peak, std::fabs(y[n]));
    return peak;
}

// For a sine of fixed frequency the largest step grows in proportion to its level, so the result
// shows loudness as well as clicks. The end index must not exceed y.size().
double largestStep(const SignalVector& y, size_t from, size_t to)
{
    double largest = 0;
    for (size_t n = from + 1; n < to; ++n)
        largest = std::max(largest, std::fabs(y[n] - y[n - 1]));
    return largest;
}

} // namespace

TEST(ReverbTone, BrightIsBrighterThanDarkOnWhiteNoise)
{
    const SignalVector noise = whiteNoise(8192, 11, 0.5);
    ToneFixture bright, dark;
    dark.tone.setReverbMode(1.0);
    const SignalVector b = bright.run(noise), d = dark.run(noise);
    // Starting at sample 4096 (85 ms) keeps the 30 ms voicing fade, 1440 samples, out of the
    // window.
    const double brightCentroid = spectralCentroidHz(b, 4096), darkCentroid = spectralCentroidHz(d, 4096);
    EXPECT_GT(brightCentroid, 9000.0);
    EXPECT_LT(darkCentroid, 5000.0);
    EXPECT_GT(brightCentroid, 2.0 * darkCentroid);
    // Different colour, similar loudness on a reverb tail's low mids.
    const SignalVector low = sine(300, rate, 8192, 0.5);
    ToneFixture brightLow, darkLow;
    darkLow.tone.setReverbMode(1.0);
    const double ratio = rms(darkLow.run(low), 4096) / rms(brightLow.run(low), 4096);
    EXPECT_GT(ratio, 1.0);
    EXPECT_LT(ratio, 1.5);
}

TEST(ReverbTone, SwitchingModeCrossfadesWithoutAClick)
{
    // A 3 kHz tone (where the voicings differ by ~8 dB) switched back and forth mid-stream.
    const SignalVector in = sine(3000, rate, 24000, 0.5);
    ToneFixture f;
    const SignalVector out = f.run(in, [&](SampleIndex first) {
        // The hook is given the first sample of a block, so these comparisons can only match
        // multiples of 64. The reversal at 12864 comes one block, 64 of 1440 fade samples, after
        // the switch before it.
        if (first == 6400)
            f.tone.setReverbMode(1.0);
        if (first == 12800)
            f.tone.setReverbMode(0.0);
        if (first == 12864) // reversed again before the fade ended
            f.tone.setReverbMode(1.0);
    });
    const double steadyBright = largestStep(out, 4000, 6400);
    const double steadyDark = largestStep(out, 20000, 24000);
    EXPECT_GT(steadyBright, 1.5 * steadyDark) << "the voicings differ at 3 kHz";
    EXPECT_LE(largestStep(out, 6400, 20000), steadyBright * 1.05) << "no step beyond the bright signal's own";
    // The fade takes 30 ms: half way the level lies between the two.
    const double mid = amplitudeBetween(out, 6400 + 720 - 48, 6400 + 720 + 48);
    // The window around mid spans 96 samples, six periods of the 3 kHz tone, so its peak reflects
    // the level and not the phase.
    EXPECT_LT(mid, amplitudeBetween(out, 4000, 6400));
    EXPECT_GT(mid, amplitudeBetween(out, 20000, 24000));
}

TEST(ReverbTone, NumberBoxesStoreAndReportTheModeValue)
{
    ToneFixture f;
    f.tone.setReverbMode(1.0);
    for (const char* box : {"Reverb/Reverb_mode/number_obj-6", "Reverb/Reverb_mode/number_obj-8", "Reverb/Reverb_mode/number_obj-175"}) {
        const auto reports = f.engine.messagesWith("valout", box);
        // An empty list must end the test here, because reports[0] is read next.
        ASSERT_EQ(reports.size(), 1u) << box;
        EXPECT_EQ(reports[0].value, 1.0) << box;
        EXPECT_EQ(f.engine.messagesWith("setup", box).size(), 1u) << box;
    }
    EXPECT_EQ(f.tone.mode(), 1.0);
    f.tone.receiveNumber(tagHash("valin"), tagHash("Reverb/Reverb_mode/number_obj-175"), 0, 0.0);
    // 2400 samples are 50 ms, longer than the 30 ms fade, so the weight can be compared with
    // exactly 0.
    f.run(constant(48000 / 20, 0.0));
    EXPECT_EQ(f.tone.darkWeight(), 0.0) << "a value sent to the box selects the voicing too";
}
