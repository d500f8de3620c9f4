// The default preset as a new patcher receives it: the file in a temporary
// user folder, read through the hook the processor installs.
#include "DefaultPresetHook.h"
#include "PlatformFolders.h"
#include "patchmatic.h"
#include "presets/DefaultPreset.h"
#include "presets/PresetFolders.h"

#include "tests/support/HostileFiles.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <string>

namespace {

using namespace Patchkit;

// Each test works in its own temporary folder, which stands in for the user's application data, so
// no real preset is read or changed.
class DefaultPresetHook : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before the override is set, since TearDown() needs the earlier folder to put it
        // back.
        previous = Tarvel::Platform::userApplicationDataFolder();
        // createTempFile() only picks an unused name; the folder itself is made by the next call.
        root = juce::File::createTempFile("tarvel-default-preset");
        root.createDirectory();
        Tarvel::Platform::setUserApplicationDataOverride(root);
        Tarvel::installDefaultPresetSource();
    }
    void TearDown() override
    {
        // The source is process-wide, so it is cleared to keep it from serving patchers that later
        // tests create.
        Tarvel::setDefaultPresetSource({});
        Tarvel::Platform::setUserApplicationDataOverride(previous);
        root.deleteRecursively();
    }

    // SetUp() does not create this folder: the first-run test leaves that to the hook, and
    // writeDefault() creates it for the tests that bring their own file.
    juce::File presets() const { return root.getChildFile("Kovalt").getChildFile("Tarvel").getChildFile("Presets"); }
    juce::File defaultFile() const { return presets().getChildFile("Default.tarvelpreset"); }
    void writeDefault(const std::string& text) const
    {
        presets().createDirectory();
        // A failed ASSERT returns from this helper only; the calling test goes on and is reported
        // as failed.
        ASSERT_TRUE(defaultFile().replaceWithData(text.data(), text.size()));
    }

    // A patcher initialised from the installed source, before its start-up.
    struct Started {
        // Declared before the patcher, so it is destroyed after the patcher that was given its
        // address.
        TarvelTest::TestEngine engine;
        patchmatic patcher;
        Started()
        {
            patcher.setEngineAndPatcher(&engine, nullptr);
            // The preset values can be read after this call, but the setters are only scheduled
            // with the engine. Tests can therefore look at the values as read, before startUp()
            // brings them into range.
            patcher.initialize();
        }
        double value(Index i) const { return patcher.parameterValue(i); }
        // Runs the start-up setters.
        void startUp()
        {
            for (const auto& call : engine.scheduledParameters)
                patcher.setParameter(call.index, call.value, call.time);
        }
    };

    juce::File previous, root;
};

TEST_F(DefaultPresetHook, FirstRunWritesTheEmbeddedTextAndStartsFromIt)
{
    Started p;
    ASSERT_TRUE(defaultFile().existsAsFile());
    juce::MemoryBlock bytes;
    ASSERT_TRUE(defaultFile().loadFileAsData(bytes));
    const std::string written(static_cast<const char*>(bytes.getData()), bytes.getSize());
    std::string expected;
    // The file is expected with CR LF line ends, so each LF of the embedded text gets a CR in
    // front before the two are compared byte for byte.
    for (char c : Tarvel::Presets::embeddedDefaultPresetText()) {
        if (c == '\n')
            expected += '\r';
        expected += c;
    }
    EXPECT_EQ(written, expected);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 23);

    const std::pair<Index, double> rows[] = {
        {Param::Intensity, 80}, {Param::Speed, 50}, {Param::Volume, 50}, {Param::Dwell, 70}, {Param::Reverb, 50},
        {Param::GlobalMode, 1}, {Param::Tails, 0}, {Param::Drive, 0}, {Param::Dry, 100}, {Param::TapTempo, 110},
        {Param::TremoloBypass, 1}, {Param::ReverbBypass, 1}, {Param::Tap, 0},
    };
    for (const auto& [index, value] : rows)
        EXPECT_EQ(p.value(index), value) << kParameterTable[index].id;
}

TEST_F(DefaultPresetHook, AnExistingFileIsReadAndNeverOverwritten)
{
    // The keys in the file differ from the parameter ids: "Combo Analog" fills Drive and "Slider
    // Decay" fills Dwell. Each line tries one rule of the reader, such as 2.9 cut to 2 for a
    // combo.
    const std::string text = "Slider Speed: 12.5\nCombo Analog: 2.9\nSlider Decay: 300\n Slider Gain: 99\nSlider Volume:7\n";
    writeDefault(text);
    Started p;
    EXPECT_EQ(p.value(Param::Speed), 12.5);
    EXPECT_EQ(p.value(Param::Drive), 2.0) << "combo values are integers";
    EXPECT_EQ(p.value(Param::Dwell), 300.0) << "stored as read";
    EXPECT_EQ(p.value(Param::Gain), 0.0) << "a line with a blank before its key is skipped";
    EXPECT_EQ(p.value(Param::Volume), 0.0) << "a key without its blank is not recognised";
    EXPECT_EQ(p.value(Param::TapTempo), 0.0) << "a missing key gives 0";
    juce::MemoryBlock bytes;
    defaultFile().loadFileAsData(bytes);
    EXPECT_EQ(std::string(static_cast<const char*>(bytes.getData()), bytes.getSize()), text);

    p.startUp();
    // The start-up setter limits what the reader stored: 300 becomes 100.
    EXPECT_EQ(p.value(Param::Dwell), 100.0);
    // The missing key gave 0, below the range that starts at 20. The setter ends slightly above
    // 20, so the expected number is written out in full.
    EXPECT_DOUBLE_EQ(p.value(Param::TapTempo), 20.000416675347402);
}

TEST_F(DefaultPresetHook, LineEndsDoNotMatter)
{
    const std::string lf = "Slider Speed: 33\nCombo Mode: 1\nTap Tempo: 97.5\n";
    // This text also has three heading lines that the other one lacks, so the comparison covers
    // unknown lines as well as line ends.
    std::string crlf = "Tarvel plugin preset\r\n----Parameters----\r\nPreset title:\r\n";
    for (char c : lf) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    writeDefault(lf);
    const auto a = Tarvel::readDefaultPreset();
    writeDefault(crlf);
    const auto b = Tarvel::readDefaultPreset();
    // Both results must hold values before they are dereferenced below.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ((*a)[Param::Speed], 33.0);
    EXPECT_EQ((*a)[Param::TapTempo], 97.5);
}

TEST_F(DefaultPresetHook, AFileWithoutKeysGivesZerosAndAFolderGivesTheDeclaredValues)
{
    // A readable file counts as a preset even without a single key, so every parameter gets the 0
    // of a missing key and not its declared value.
    writeDefault("not a preset\r\n");
    {
        // The block ends this patcher before a folder takes the place of the file.
        Started p;
        for (Index i = 0; i < Param::Count; ++i)
            EXPECT_EQ(p.value(i), 0.0) << kParameterTable[i].id;
    }
    defaultFile().deleteFile();
    // A folder of that name cannot be read as a file, so the source has no values to give and the
    // parameter table's initial values remain.
    defaultFile().createDirectory();
    Started p;
    EXPECT_TRUE(defaultFile().isDirectory()) << "nothing is written in its place";
    for (Index i = 0; i < Param::Count; ++i)
        EXPECT_EQ(p.value(i), kParameterTable[i].initialValue) << kParameterTable[i].id;
}

// A pipe in place of the file would block plug-in creation in open() for
// as long as nobody writes to it: it is not opened, and the declared values stay.
TEST_F(DefaultPresetHook, APipeInPlaceOfTheFileGivesTheDeclaredValuesAtOnce)
{
    if (!TarvelTest::canMakePipes())
        GTEST_SKIP() << "no named pipes in this file system";
    TarvelTest::PipeInPlaceOfAFile pipe(defaultFile().getFullPathName().toStdString());
    // Without the pipe the hook would find no file and take the first-run path, and the checks
    // below would test something else.
    ASSERT_TRUE(pipe.madeOk());
    Started p;
    EXPECT_FALSE(pipe.released()) << "creation waited on the pipe";
    for (Index i = 0; i < Param::Count; ++i)
        EXPECT_EQ(p.value(i), kParameterTable[i].initialValue) << kParameterTable[i].id;
}

} // namespace
