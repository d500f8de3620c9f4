// The host's main-thread services through the CLAP ABI: a host that learns the
// plug-in's extensions only after init returns gets no timer or fd before
// that, and JUCE's timers still run, with host timers and with none.
#include "PluginTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

#if defined(_WIN32)
// JUCE's messages travel through a hidden top-level window. Wine without a
// display makes no top-level windows; JUCE then posts to no window at all,
// which puts a message into the posting thread's own queue, so what its timer
// thread posts never reaches the main thread. A Windows desktop always has one.
bool desktopMakesTopLevelWindows()
{
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr)
        return false;
    DestroyWindow(window);
    return true;
}
#endif

using TarvelHost::ClapInstance;

struct HostKind {
    bool offersTimers;
};

constexpr HostKind hostKinds[] = {{true}, {false}};

class HostServices : public ::testing::TestWithParam<HostKind> {
protected:
    std::unique_ptr<ClapInstance> create(const std::string& module)
    {
        PluginTests::isolateUserFolders();
        std::string error;
        library = TarvelHost::ClapLibrary::open(module, error);
        EXPECT_NE(library, nullptr) << error;
        if (library == nullptr)
            return nullptr;
        auto instance = ClapInstance::create(*library, "Kovalt.Tarvel plugin", error, GetParam().offersTimers);
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }

    std::unique_ptr<TarvelHost::ClapLibrary> library;
};

TEST_P(HostServices, NothingIsRegisteredBeforeTheHostKnowsTheExtensions)
{
    for (const char* module : {TARVEL_PROBE_CLAP, TARVEL_CLAP}) {
        SCOPED_TRACE(module);
        if (!PluginTests::fileExists(module))
            continue;
        auto plugin = create(module); // fails on a registration inside init
        ASSERT_NE(plugin, nullptr);
        EXPECT_TRUE(plugin->timers().empty()) << "nothing registered inside init";
        EXPECT_GT(plugin->record().callbackRequests.load(), 0) << "asks for a main-thread moment instead";

        plugin->pumpMainThread();
        EXPECT_EQ(plugin->timers().size(), GetParam().offersTimers ? 1u : 0u)
            << "the timer is registered at the first main-thread callback";
        plugin->pumpFor(std::chrono::milliseconds(30));
        EXPECT_EQ(plugin->timers().size(), GetParam().offersTimers ? 1u : 0u) << "and only once";
        EXPECT_EQ(PluginTests::brokenHostRules(*plugin), "");
        plugin.reset();
        library.reset();
    }
}

TEST_P(HostServices, ActivationAloneStartsTheMainThreadPump)
{
    auto plugin = create(TARVEL_PROBE_CLAP);
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->activate(48000.0, 1, 256));
    EXPECT_EQ(plugin->timers().size(), GetParam().offersTimers ? 1u : 0u);
    EXPECT_EQ(PluginTests::brokenHostRules(*plugin), "");
}

// The editor keeps its size in its settings file, which JUCE saves from a timer
// three seconds after the change: the new size must reach the disk while the
// editor is still open (closing it would save at once).
TEST_P(HostServices, JuceTimersRunWhileTheEditorIsOpen)
{
    if (!PluginTests::fileExists(TARVEL_CLAP))
        GTEST_SKIP() << TARVEL_CLAP << " is not built yet";
#if defined(_WIN32)
    if (!desktopMakesTopLevelWindows())
        GTEST_SKIP() << "no desktop to hold JUCE's message window (wine without a display)";
#endif
    auto plugin = create(TARVEL_CLAP);
    ASSERT_NE(plugin, nullptr);
#if defined(_WIN32)
    const char* appData = std::getenv("APPDATA"); // the wine prefix's application data
#else
    const char* appData = std::getenv("XDG_CONFIG_HOME"); // the temporary one
#endif
    ASSERT_NE(appData, nullptr);
    const auto settings = std::filesystem::path(appData) / "Kovalt" / "Tarvel" / "Settings" / "Tarvel.settings";
    std::filesystem::remove(settings);
    const auto savedRatio = [&] {
        std::ifstream file(settings);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        return text.find("name=\"sizeRatio\" val=\"1.5\"") != std::string::npos;
    };

    auto* gui = PluginTests::createEditor(*plugin);
    ASSERT_NE(gui, nullptr);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(gui->get_size(plugin->plugin(), &width, &height));
    ASSERT_TRUE(gui->set_size(plugin->plugin(), width * 3 / 2, height * 3 / 2));
    plugin->pumpFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(savedRatio()) << "saved before JUCE's save delay";
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!savedRatio() && std::chrono::steady_clock::now() < limit)
        plugin->pumpFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(savedRatio()) << "no JUCE timer ran in ten seconds";
    gui->destroy(plugin->plugin());
    EXPECT_EQ(PluginTests::brokenHostRules(*plugin), "");
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostServices, ::testing::ValuesIn(hostKinds),
                         [](const ::testing::TestParamInfo<HostKind>& info) {
                             return std::string(info.param.offersTimers ? "WithTimers" : "WithoutTimers");
                         });

} // namespace
