// What the plug-in remembers of past audio, through the CLAP ABI: reset and a
// new activation forget it (silence in gives exact silence out, at once) and
// keep the settings; the tail extension reports how long the reverb can ring
// at its current Dwell, and tells the host when that changes.
#include "PluginTestSupport.h"

#include <cmath>
#include <random>

namespace {

using TarvelHost::ParamChange;

constexpr uint32_t frames = 256;

class RememberedAudio : public PluginTests::PluginInstanceTest {
protected:
    void SetUp() override
    {
        if (!PluginTests::fileExists(TARVEL_CLAP))
            GTEST_SKIP() << TARVEL_CLAP << " is not built yet";
        load(TARVEL_CLAP);
    }

    clap_id id(const char* name) { return plugin().findParam(name)->id; }
    double normalised(const char* name, double plain)
    {
        const auto p = *plugin().findParam(name);
        return (plain - p.minValue) / (p.maxValue - p.minValue);
    }

    // Extended mode without noise, every stage in the path, the reverb long.
    std::vector<ParamChange> everythingRinging()
    {
        return {{id("Global Mode"), normalised("Global Mode", 1)},
                {id("Noise"), 0.0},
                {id("Drive"), normalised("Drive", 3)},
                {id("Tremolo Bypass"), 1.0},
                {id("Reverb Bypass"), 1.0},
                {id("FX Route"), normalised("FX Route", 1)},
                {id("Dwell"), 1.0},
                {id("Reverb "), 1.0},
                {id("Channel Mode"), normalised("Channel Mode", 2)}};
    }

    // Blocks of full-scale noise; the largest output sample.
    float playLoud(int blocks, const std::vector<ParamChange>& first = {})
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        PluginTests::StereoBlock in(frames), out(frames);
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b) {
            for (uint32_t i = 0; i < frames; ++i) {
                in.left[i] = sample(random);
                in.right[i] = sample(random);
            }
            plugin().process(in.channels(), 2, out.channels(), 2, frames, b == 0 ? first : std::vector<ParamChange>{});
            for (uint32_t i = 0; i < frames; ++i)
                peak = std::max({peak, std::fabs(out.left[i]), std::fabs(out.right[i])});
        }
        return peak;
    }

    // The largest output sample of silent blocks.
    float playSilence(int blocks, uint32_t blockFrames = frames)
    {
        PluginTests::StereoBlock in(blockFrames), out(blockFrames);
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b) {
            plugin().process(in.channels(), 2, out.channels(), 2, blockFrames);
            for (uint32_t i = 0; i < blockFrames; ++i)
                peak = std::max({peak, std::fabs(out.left[i]), std::fabs(out.right[i])});
        }
        return peak;
    }

    std::vector<double> allValues()
    {
        std::vector<double> values;
        for (const auto& p : plugin().params())
            values.push_back(plugin().value(p.id).value_or(-1.0));
        return values;
    }

    uint32_t tail() { return plugin().extension<clap_plugin_tail_t>(CLAP_EXT_TAIL)->get(plugin().plugin()); }
};

TEST_F(RememberedAudio, ResetForgetsPastAudioAndKeepsTheSettings)
{
    startAudio();
    ASSERT_GT(playLoud(200, everythingRinging()), 0.1f);
    const auto values = allValues();
    const auto state = plugin().saveState();
    ASSERT_GT(playSilence(1), 0.01f) << "the reverb rings on without a reset";

    ASSERT_GT(playLoud(20), 0.1f);
    plugin().plugin()->reset(plugin().plugin());
    EXPECT_EQ(playSilence(40), 0.0f) << "silence after reset";
    EXPECT_EQ(allValues(), values);
    EXPECT_EQ(plugin().saveState(), state) << "mode, parameters and preset kept";
}

TEST_F(RememberedAudio, ANewActivationStartsFromSilence)
{
    const struct {
        double rate;
        uint32_t maxFrames;
    } activations[] = {{48000.0, 512}, {48000.0, 64}, {96000.0, 512}, {44100.0, 2048}};
    startAudio();
    ASSERT_GT(playLoud(200, everythingRinging()), 0.1f);
    const auto values = allValues();
    for (const auto& a : activations) {
        SCOPED_TRACE(testing::Message() << a.rate << " Hz, " << a.maxFrames << " frames");
        ASSERT_GT(playLoud(20), 0.1f);
        plugin().stopProcessing();
        plugin().deactivate();
        ASSERT_TRUE(plugin().activate(a.rate, 1, a.maxFrames));
        EXPECT_GT(tail(), 0u) << "known before the first block";
        ASSERT_TRUE(plugin().startProcessing());
        EXPECT_EQ(playSilence(20, std::min<uint32_t>(a.maxFrames, frames)), 0.0f) << "the first blocks replay old audio";
        EXPECT_EQ(allValues(), values);
    }
}

TEST_F(RememberedAudio, TheTailCoversTheReverbAtItsDwell)
{
    startAudio();
    playSilence(4); // the starting values are in
    const double rate = 48000.0;
    const auto tailAtDwell = [&](double dwell) {
        plugin().process(nullptr, 0, nullptr, 0, frames, {{id("Dwell"), dwell}});
        return tail();
    };
    playLoud(2, everythingRinging());

    // Longer Dwell, longer tail; at most the time after which a tail left
    // ringing is muted (20 s).
    uint32_t previous = 0;
    for (double dwell : {0.0, 0.25, 0.5, 0.85, 1.0}) {
        const uint32_t samples = tailAtDwell(dwell);
        EXPECT_GT(samples, previous) << "Dwell " << dwell;
        EXPECT_LE(samples, uint32_t(20.0 * rate)) << "Dwell " << dwell;
        previous = samples;
    }

    // The reported tail covers the real one: after the reported time, the
    // output of loud input is below -90 dBFS (and it was not long before).
    for (double dwell : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(testing::Message() << "Dwell " << dwell);
        const uint32_t reported = tailAtDwell(dwell);
        playLoud(100);
        const int blocks = int(reported / frames) + 1;
        float late = 0.0f, lastStretch = 0.0f;
        for (int b = 0; b < blocks; ++b) {
            const float peak = playSilence(1);
            if (b >= blocks - int(0.3 * rate / frames))
                lastStretch = std::max(lastStretch, peak);
        }
        late = playSilence(int(rate / frames)); // the second after the reported tail
        EXPECT_LT(late, 3.2e-5f) << "rings past the reported tail of " << reported / rate << " s";
        EXPECT_GT(lastStretch, 1.0e-6f) << "the reported tail is far longer than the real one";
    }

    // Nothing rings with the reverb off and no tails: the tail is 0.
    const int changesBefore = plugin().record().tailChanges.load();
    plugin().process(nullptr, 0, nullptr, 0, frames, {{id("Tails"), 0.0}, {id("Reverb Bypass"), 0.0}});
    playSilence(10);
    EXPECT_EQ(tail(), 0u);
    EXPECT_GT(plugin().record().tailChanges.load(), changesBefore) << "the host heard of the change";
    plugin().process(nullptr, 0, nullptr, 0, frames, {{id("Reverb Bypass"), 1.0}});
    EXPECT_GT(tail(), 0u);
}

} // namespace
