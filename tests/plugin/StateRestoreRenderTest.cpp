// A host saves the plug-in's state, loads the plug-in again and restores it:
// the same input then gives the same output, sample for sample.
#include "PluginTestSupport.h"

#include <cmath>
#include <cstring>

namespace {

using TarvelHost::ParamChange;

// Checks that a saved state fully determines the sound after a reload. One instance is given
// unusual settings, plays and saves its state; then renderRestored() twice opens the module anew,
// loads that state and plays the same input from fillInput(). The two renders are compared with
// each other, not with the first instance, whose audio history differs.
constexpr uint32_t frames = 256;
constexpr int blocks = 120; // about 0.6 s: tremolo cycles and a reverb build-up

// Ids are hashes of the exact names, so the blank at the end of "Reverb " belongs to it. 0.5 and
// 1.0 are exact in binary, which lets renderRestored() compare two of them with ==.
std::vector<ParamChange> nonDefaultSettings()
{
    using Patchkit::tagHash;
    // Normalised values: Extended, stereo, tremolo then reverb, both variants dark/amplitude.
    return {{tagHash("Global Mode"), 1.0, 0},   {tagHash("Channel Mode"), 1.0, 0}, {tagHash("FX Route"), 0.5, 0},
            {tagHash("Dwell"), 0.93, 0},        {tagHash("Phase"), 0.5, 0},        {tagHash("Speed"), 0.37, 0},
            {tagHash("Tremolo Mode"), 1.0, 0},  {tagHash("Reverb Mode"), 1.0, 0},  {tagHash("Dry"), 0.6, 0},
            {tagHash("Intensity"), 0.9, 0},     {tagHash("Reverb "), 0.8, 0}};
}

// Time is counted from block 0, so the waves run on across block borders and the input depends on
// the block number alone: block 2 starts at 512 / 48000 s. The left channel decays and is struck
// again every 0.3 s; the right one is steady.
void fillInput(PluginTests::StereoBlock& in, int block)
{
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(block * static_cast<int>(frames) + static_cast<int>(i)) / 48000.0;
        in.left[i] = static_cast<float>(0.4 * std::sin(2.0 * 3.141592653589793 * 196.0 * t) * std::exp(-3.0 * std::fmod(t, 0.3)));
        in.right[i] = static_cast<float>(0.3 * std::sin(2.0 * 3.141592653589793 * 293.7 * t));
    }
}

// A fresh instance from a freshly opened module, the state restored before activation.
std::vector<float> renderRestored(const std::vector<uint8_t>& state)
{
    auto loaded = PluginTests::loadFirstPlugin(TARVEL_CLAP);
    std::vector<float> out;
    // The empty result makes the caller's size check fail.
    if (loaded.instance == nullptr)
        return out;
    auto& plugin = *loaded.instance;
    EXPECT_TRUE(plugin.loadState(state));
    EXPECT_EQ(plugin.value(Patchkit::tagHash("FX Route")).value_or(-1), 0.5) << "the state did not arrive";
    EXPECT_EQ(plugin.value(Patchkit::tagHash("Channel Mode")).value_or(-1), 1.0);
    EXPECT_TRUE(plugin.activate(48000.0, 1, 512));
    EXPECT_TRUE(plugin.startProcessing());
    PluginTests::StereoBlock in(frames), o(frames);
    for (int b = 0; b < blocks; ++b) {
        fillInput(in, b);
        plugin.process(in.channels(), 2, o.channels(), 2, frames);
        // Each block adds 256 left samples, then 256 right ones; the block number in the failure
        // message relies on these 512 per block.
        out.insert(out.end(), o.left.begin(), o.left.end());
        out.insert(out.end(), o.right.begin(), o.right.end());
    }
    return out;
}

TEST(TarvelStateRestore, ARestoredStateRendersBitIdenticallyAfterReloading)
{
    if (!PluginTests::fileExists(TARVEL_CLAP))
        GTEST_SKIP() << TARVEL_CLAP << " is not built yet";
    std::vector<uint8_t> state;
    {
        // Local to this scope, so the first instance is gone before the state is restored; only
        // the bytes in `state` outlive it.
        auto loaded = PluginTests::loadFirstPlugin(TARVEL_CLAP);
        ASSERT_NE(loaded.instance, nullptr);
        auto& plugin = *loaded.instance;
        ASSERT_TRUE(plugin.activate(48000.0, 1, 512));
        ASSERT_TRUE(plugin.startProcessing());
        PluginTests::StereoBlock in(frames), out(frames);
        for (int b = 0; b < 20; ++b) {
            fillInput(in, b);
            // The settings arrive in the third block, after two with the defaults, and 17 more
            // blocks follow before the save.
            plugin.process(in.channels(), 2, out.channels(), 2, frames, b == 2 ? nonDefaultSettings() : std::vector<ParamChange>{});
        }
        const auto saved = plugin.saveState();
        ASSERT_TRUE(saved.has_value());
        state = *saved;
    }

    const std::vector<float> first = renderRestored(state);
    const std::vector<float> second = renderRestored(state);
    ASSERT_EQ(first.size(), static_cast<size_t>(blocks) * frames * 2);
    ASSERT_EQ(second.size(), first.size());
    // The size itself means that no difference was found.
    size_t firstDifference = first.size();
    for (size_t i = 0; i < first.size(); ++i) {
        // Compares bits, so 0.0 and -0.0 count as different.
        if (std::memcmp(&first[i], &second[i], sizeof(float)) != 0) {
            firstDifference = i;
            break;
        }
    }
    // The message is built only on failure, so the index is then within both vectors. Index 1300
    // would be reported as block 2.
    EXPECT_EQ(firstDifference, first.size()) << "block " << firstDifference / (2 * frames) << ": " << first[firstDifference]
                                             << " vs " << second[firstDifference];
    double energy = 0;
    for (float v : first)
        energy += static_cast<double>(v) * v;
    // Two silent renders would be identical as well.
    EXPECT_GT(energy, 1.0) << "the restored plug-in is silent";
}

} // namespace
