// The module's export, factory and descriptor, through dlopen and clap_entry.
// Run on the probe module (same entry and wrapper) and, once built, on Tarvel.clap.
#include "PluginTestSupport.h"

#include <cstring>

namespace {

using TarvelHost::ClapInstance;
using TarvelHost::ClapLibrary;

struct ModuleCase {
    const char* label;
    const char* path;
};
// Both rows go through the same tests; the paths are macros fixed at build time.
const ModuleCase modules[] = {{"probe", TARVEL_PROBE_CLAP}, {"Tarvel", TARVEL_CLAP}};

class ClapEntry : public ::testing::TestWithParam<ModuleCase> {
protected:
    void SetUp() override
    {
        // Comes before the module is opened, so that code it runs while loading already meets the
        // isolated folders.
        PluginTests::isolateUserFolders();
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so the bodies may
        // use library without a null check.
        if (!PluginTests::fileExists(GetParam().path))
            GTEST_SKIP() << GetParam().path << " is not built yet";
        std::string error;
        library = ClapLibrary::open(GetParam().path, error);
        ASSERT_NE(library, nullptr) << error;
    }
    // Outlives the locals of a test body, so an instance made there is destroyed before the
    // library it came from.
    std::unique_ptr<ClapLibrary> library;
};

TEST_P(ClapEntry, EntryAnswersOnlyThePluginFactory)
{
    const auto& entry = library->entry();
    EXPECT_EQ(entry.clap_version.major, 1u);
    EXPECT_EQ(entry.clap_version.minor, 2u);
    EXPECT_EQ(entry.clap_version.revision, 0u);
    EXPECT_NE(entry.get_factory("clap.plugin-factory"), nullptr);
    // Only the exact id counts: the bare prefix "clap" and the empty string get null like the
    // foreign factories.
    for (const char* other : {"clap.preset-discovery-factory/2", "clap.plugin-invalidation-factory/1", "", "clap"})
        EXPECT_EQ(entry.get_factory(other), nullptr) << other;
    EXPECT_EQ(entry.get_factory(nullptr), nullptr);

    // init and deinit may come in several pairs and with any path.
    EXPECT_TRUE(entry.init("/no/such/place.clap"));
    EXPECT_TRUE(entry.init(""));
    // Counting the library's own init as 1, the two above make 3, these three calls bring it to 0,
    // and the init below returns it to 1 for the library's own deinit.
    entry.deinit();
    entry.deinit();
    entry.deinit();                           // one more than asked: harmless
    EXPECT_TRUE(entry.init(GetParam().path)); // balances the extra deinit before the library's own
    EXPECT_NE(entry.get_factory("clap.plugin-factory"), nullptr);
}

TEST_P(ClapEntry, OneDescriptorWithTheProductFields)
{
    ASSERT_EQ(library->pluginCount(), 1u);
    // One past the end gives null.
    EXPECT_EQ(library->descriptor(1), nullptr);
    const auto* d = library->descriptor(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->clap_version.major, 1u);
    EXPECT_STREQ(d->id, "Kovalt.Tarvel plugin");
    EXPECT_STREQ(d->name, "Tarvel");
    EXPECT_STREQ(d->vendor, "Kovalt");
    EXPECT_STREQ(d->version, "0.1.0");
    EXPECT_STREQ(d->description, "Tremolo and reverb guitar pedal emulator");
    // An unused address is an empty string, not null, which EXPECT_STREQ would reject.
    EXPECT_STREQ(d->manual_url, "");
    EXPECT_STREQ(d->support_url, "");
    ASSERT_NE(d->url, nullptr);
    ASSERT_NE(d->features, nullptr);
    EXPECT_STREQ(d->features[0], "audio-effect");
    // The list ends with a null pointer, so this also proves that there is exactly one feature.
    EXPECT_EQ(d->features[1], nullptr);
}

TEST_P(ClapEntry, AnotherIdPrintsTheWarningAndCreatesNothing)
{
    std::string error;
    testing::internal::CaptureStdout();
    auto instance = ClapInstance::create(*library, "Kovalt.Other plugin", error);
    // Ends the capture before the checks, so their failure messages reach the real output.
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(instance, nullptr);
    // Compares the whole output, so further printing fails the test too.
    EXPECT_EQ(printed, "Warning: CLAP asked for plugin_id 'Kovalt.Other plugin' and JuceCLAPWrapper ID is "
                       "'Kovalt.Tarvel plugin'\n");
}

TEST_P(ClapEntry, TheIdCreatesAnInstanceWithItsExtensions)
{
    std::string error;
    auto instance = ClapInstance::create(*library, "Kovalt.Tarvel plugin", error);
    ASSERT_NE(instance, nullptr) << error;
    EXPECT_STREQ(instance->plugin()->desc->id, "Kovalt.Tarvel plugin");
    // Track info and port activation are asked for under both their final and draft ids, since a
    // host may know just one of them.
    for (const char* id : {"clap.state", "clap.render", "clap.track-info/1", "clap.track-info.draft/1", "clap.latency",
                           "clap.audio-ports", "clap.audio-ports-activation/2", "clap.audio-ports-activation/draft-2",
                           "clap.params", "clap.note-ports", "clap.timer-support", "clap.gui", "clap.tail"})
        EXPECT_NE(instance->extension<void>(id), nullptr) << id;
    EXPECT_EQ(instance->extension<void>("clap.voice-info"), nullptr);
    EXPECT_EQ(instance->extension<void>(nullptr), nullptr);
    // Runs pending main-thread work first, so a timer registered from there is counted below.
    instance->pumpMainThread();
    EXPECT_FALSE(instance->timers().empty()) << "no timer to drive JUCE's messages";
}

// The label becomes part of the test name, so labels must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Modules, ClapEntry, ::testing::ValuesIn(modules),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
