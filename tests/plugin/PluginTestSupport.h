// Shared helpers of the plug-in tests: loading modules through the test host,
// private user folders, stereo blocks.
#pragma once

#include "ClapHost.h"
#if !defined(_WIN32)
#include "TemporaryUserFolders.h"
#endif
#include "tests/support/AllocationCounter.h"
#include "host/patchkit/Types.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace PluginTests {

// Points HOME and XDG_CONFIG_HOME at a fresh temporary folder once per process,
// before any plug-in is loaded: the plug-in writes its default preset under the
// per-user application-data folder, which must never be a real user's.
inline void isolateUserFolders()
{
#if defined(_WIN32)
    // The Windows build's tests run under wine in a prefix inside the build
    // tree (the toolchain's emulator): its AppData is the per-user folder.
#else
    // Removed when the test program ends.
    static const TarvelHost::TemporaryUserFolders folders("tarvel-plugin-tests");
    ASSERT_TRUE(folders.ok()) << "no temporary folder for the user folders";
#endif
}

inline bool fileExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

struct Loaded {
    std::unique_ptr<TarvelHost::ClapLibrary> library;
    std::unique_ptr<TarvelHost::ClapInstance> instance;
};

// Loads the module and creates its first plug-in; fails the test with the host's message.
inline Loaded loadFirstPlugin(const std::string& path)
{
    isolateUserFolders();
    Loaded loaded;
    std::string error;
    loaded.library = TarvelHost::ClapLibrary::open(path, error);
    EXPECT_NE(loaded.library, nullptr) << error;
    if (loaded.library == nullptr)
        return loaded;
    const auto* descriptor = loaded.library->descriptor(0);
    EXPECT_NE(descriptor, nullptr);
    if (descriptor == nullptr)
        return loaded;
    loaded.instance = TarvelHost::ClapInstance::create(*loaded.library, descriptor->id, error);
    EXPECT_NE(loaded.instance, nullptr) << error;
    return loaded;
}

// Every host rule the instance broke (timers or fds registered too early, host
// functions called from the wrong thread), one per line; empty when none.
inline std::string brokenHostRules(TarvelHost::ClapInstance& instance)
{
    std::string lines;
    for (const auto& rule : instance.record().violations())
        lines += rule + "\n";
    return lines;
}

// gui.create with the plug-in's preferred window API, without a parent window
// (no display needed); the gui extension, or nullptr when creation failed.
inline const clap_plugin_gui_t* createEditor(TarvelHost::ClapInstance& instance)
{
    auto* gui = instance.extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
    const char* api = nullptr;
    bool floating = false;
    if (gui == nullptr || !gui->get_preferred_api(instance.plugin(), &api, &floating) ||
        !gui->create(instance.plugin(), api, floating))
        return nullptr;
    return gui;
}

// A test of one plug-in instance: load() in SetUp, then plugin() and startAudio().
// The instance must keep the host's rules throughout.
class PluginInstanceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (loaded.instance != nullptr) {
            EXPECT_EQ(brokenHostRules(*loaded.instance), "");
        }
    }

    void load(const std::string& path)
    {
        loaded = loadFirstPlugin(path);
        ASSERT_NE(loaded.instance, nullptr);
    }

    TarvelHost::ClapInstance& plugin() { return *loaded.instance; }

    void startAudio()
    {
        ASSERT_TRUE(plugin().activate(48000.0, 1, 512));
        ASSERT_TRUE(plugin().startProcessing());
    }

    // Heap allocations on this thread during 300 blocks of steady processing
    // (the transport playing, the blocks' host changes taken from `changes` in
    // turn), after 50 blocks and a main-thread pump of warm-up in which
    // first-use set-up may allocate.
    std::size_t allocationsWhileProcessing(uint32_t frames, float level,
                                           const std::vector<std::vector<TarvelHost::ParamChange>>& changes);

    Loaded loaded;
};

// Two planar channels of one block.
struct StereoBlock {
    explicit StereoBlock(uint32_t frames, float value = 0.0f)
        : left(frames, value), right(frames, value), pointers{left.data(), right.data()}
    {
    }
    float* const* channels() { return pointers; }
    std::vector<float> left, right;
    float* pointers[2];
};

inline std::size_t PluginInstanceTest::allocationsWhileProcessing(
    uint32_t frames, float level, const std::vector<std::vector<TarvelHost::ParamChange>>& changes)
{
    StereoBlock in(frames, level), out(frames);
    TarvelHost::TransportState transport;
    transport.playing = true;
    std::size_t next = 0;
    auto run = [&](int blocks) {
        for (int i = 0; i < blocks; ++i) {
            const auto clap = transport.toClap();
            plugin().process(in.channels(), 2, out.channels(), 2, frames, changes[next++ % changes.size()], &clap);
            transport.advance(frames, 48000.0);
        }
    };
    run(50);
    plugin().pumpFor(std::chrono::milliseconds(10));
    CountAllocations counter;
    run(300);
    return counter.count();
}

} // namespace PluginTests
