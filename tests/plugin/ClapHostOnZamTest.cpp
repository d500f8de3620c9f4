// The test host proven on a known-good CLAP plug-in (Debian's zam-plugins)
// before anyone trusts what it says about ours.
#include "PluginTestSupport.h"

#include <cmath>

namespace {

// Loads ZamVerb through the test host, sends one parameter change and an impulse in the first
// block, and then runs silence. The test passes if the output stays finite, carries some energy,
// and the parameter reads back near its target. Port layouts are read before activation, since
// their channel counts are passed to each process call.
const std::string zamVerb = std::string(TARVEL_ZAM_CLAP_DIR) + "/ZamVerb.clap";

TEST(ClapHostOnZam, LoadsSetsAParameterAndProcessesAudio)
{
    if (!PluginTests::fileExists(zamVerb))
        GTEST_SKIP() << zamVerb << " is missing: install Debian's zam-plugins to prove the test host";

    auto loaded = PluginTests::loadFirstPlugin(zamVerb);
    ASSERT_NE(loaded.instance, nullptr);
    auto& plugin = *loaded.instance;

    const auto params = plugin.params();
    ASSERT_FALSE(params.empty());
    const auto& param = params.front();
    EXPECT_LT(param.minValue, param.maxValue);

    auto* ports = plugin.extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE(ports, nullptr);
    clap_audio_port_info_t in{}, out{};
    ASSERT_TRUE(ports->get(plugin.plugin(), 0, true, &in));
    ASSERT_TRUE(ports->get(plugin.plugin(), 0, false, &out));
    // StereoBlock holds two channels, and the summing loop below knows just left and right.
    ASSERT_LE(in.channel_count, 2u);
    ASSERT_LE(out.channel_count, 2u);

    ASSERT_TRUE(plugin.activate(48000.0, 1, 256));
    ASSERT_TRUE(plugin.startProcessing());

    // A quarter of the way up the range: 0 to 100 gives 25.
    const double target = param.minValue + 0.25 * (param.maxValue - param.minValue);
    double energy = 0.0;
    // 40 blocks of 256 frames are 10240 samples, about 213 ms at 48 kHz, so a delayed reverb onset
    // still counts.
    for (int block = 0; block < 40; ++block) {
        PluginTests::StereoBlock input(256), output(256);
        if (block == 0)
            input.left[0] = input.right[0] = 1.0f; // an impulse into the reverb
        std::vector<TarvelHost::ParamChange> changes;
        if (block == 0)
            changes.push_back({param.id, target, 0});
        ASSERT_NE(
            plugin.process(input.channels(), in.channel_count, output.channels(), out.channel_count, 256, changes),
            CLAP_PROCESS_ERROR);
        for (uint32_t c = 0; c < out.channel_count; ++c)
            for (float s : c == 0 ? output.left : output.right) {
                ASSERT_TRUE(std::isfinite(s));
                energy += static_cast<double>(s) * s;
            }
    }
    EXPECT_GT(energy, 0.0) << "the reverb answered an impulse with silence";
    const auto value = plugin.value(param.id);
    ASSERT_TRUE(value.has_value());
    // The tolerance scales with the range: 0.1 for a range of 100.
    EXPECT_NEAR(*value, target, 1e-3 * (param.maxValue - param.minValue));
    EXPECT_TRUE(plugin.valueToText(param.id, *value).has_value());
}

} // namespace
