// Preset files on disk: reading, in-place rewrites, the factory files and the
// default preset, all inside a temporary application-data folder.
#include "PresetTestSupport.h"

#include "presets/DefaultPreset.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"
#include "presets/PresetFolders.h"

#include "PlatformFolders.h"
#include "tests/support/HostileFiles.h"

#include <gtest/gtest.h>

using namespace PresetTests;

namespace {

// Turns the preset texts, which use bare line feeds, into the bytes expected on disk. The input
// must not have CR LF already, as a second CR would be added.
std::string withCrLf(std::string_view text)
{
    std::string out;
    // Both branches build a std::string, because the conditional needs one common type.
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Gives each test a temporary application-data folder of its own, so that reading, rewriting and
// installing presets never touch the user's real ones. The presets folder is only a path at first;
// a test, or the code it calls, has to create it.
class PresetFiles : public ::testing::Test {
protected:
    // Has to stay above presets: members are initialised in the order declared, and
    // presetsFolder() must already see the temporary folder.
    Tarvel::Platform::ScopedUserFolders folders;
    juce::File presets = presetsFolder();
};

} // namespace

TEST_F(PresetFiles, PresetsFolderLivesUnderTheUserApplicationData)
{
    EXPECT_EQ(presets, folders.userFolder().getChildFile("Kovalt/Tarvel/Presets"));
    Tarvel::Platform::setUserApplicationDataOverride(juce::File());
    EXPECT_EQ(presetsFolder(), juce::File()) << "an unknown base must not become the file-system root";
    EXPECT_FALSE(loadDefaultPresetValues());
    // The empty override was set by a plain call that no scope undoes, so the temporary folder is
    // put back by hand.
    Tarvel::Platform::setUserApplicationDataOverride(folders.userFolder());
}

TEST_F(PresetFiles, ReaderIgnoresWhatIsNotAReadablePresetFile)
{
    EXPECT_FALSE(readPresetFile(juce::File()));
    EXPECT_FALSE(readPresetFile(presets.getChildFile("missing.tarvelpreset")));
    const auto folder = presets.getChildFile("folder.tarvelpreset");
    folder.createDirectory();
    EXPECT_FALSE(readPresetFile(folder));

    const auto binary = presets.getChildFile("binary.tarvelpreset");
    std::string bytes;
    // 7919 is odd, so its multiples run through all 256 byte values before repeating. The 4096
    // bytes hold each value 16 times, NUL and line feed included, yet form no preset line.
    for (int i = 0; i < 4096; ++i)
        bytes += static_cast<char>((i * 7919) & 0xff);
    writeBytes(binary, bytes);
    EXPECT_FALSE(readPresetFile(binary));

    // A NUL byte does not hide the lines after it.
    const auto withNul = presets.getChildFile("nul.tarvelpreset");
    // The length is given because the text would otherwise end at its NUL: 14 characters, the NUL
    // and a line feed make 16, and the second line adds 16 more.
    writeBytes(withNul, std::string("Slider Gain: 1\0\nSlider Noise: 2\n", 32));
    const auto values = readPresetFile(withNul);
    ASSERT_TRUE(values);
    EXPECT_EQ((*values)[gainKey], 1);
    EXPECT_EQ((*values)[noiseKey], 2);
}

TEST_F(PresetFiles, HugeFilesAndLongLinesAreBounded)
{
    const auto huge = presets.getChildFile("huge.tarvelpreset");
    // The first line is valid and makes the file 15 bytes larger than the limit, so the whole file
    // is refused rather than read in part.
    writeBytes(huge, "Slider Gain: 5\n" + std::string(maxPresetTextBytes, 'x'));
    EXPECT_FALSE(readPresetFile(huge)) << "larger than any preset";

    const auto longLine = presets.getChildFile("long.tarvelpreset");
    // About 900,000 bytes, still within the size limit. A double ends near 1.8e308, so 500,000
    // digits overflow it, and the largest finite value is expected instead of infinity. The
    // 400,000 trailing spaces must not spoil the 3.
    writeBytes(longLine, "Slider Gain: " + std::string(500000, '7') + "\nSlider Dry: 3" + std::string(400000, ' ') + "\n");
    const auto values = readPresetFile(longLine);
    ASSERT_TRUE(values);
    EXPECT_EQ((*values)[gainKey], std::numeric_limits<double>::max());
    EXPECT_EQ((*values)[dryKey], 3);
}

TEST_F(PresetFiles, RewriteTruncatesTheOldText)
{
    const auto file = presets.getChildFile("User/mine.tarvelpreset");
    writeBytes(file, std::string(5000, 'z'));
    {
        // The inner block destroys the stream, which writes out its buffer before the file is read
        // back. A plain FileOutputStream would start at the end of the old text, so the rewrite
        // has to cut off the 5000 bytes first.
        auto stream = openPresetFileForRewrite(file);
        ASSERT_NE(stream, nullptr);
        stream->writeText("short\n", false, false, nullptr);
    }
    EXPECT_EQ(fileBytes(file), "short\n");

    EXPECT_EQ(openPresetFileForRewrite(juce::File()), nullptr);
    EXPECT_EQ(openPresetFileForRewrite(presets), nullptr) << "a folder cannot be written";
}

TEST_F(PresetFiles, FactoryFilesAreTheTableTextWithCrLfAfterEditsAndDeletions)
{
    installFactoryPresets(presets);
    for (const char* folder : {"Factory", "User", "Factory/Reverb", "Factory/Tremolo", "Factory/TremVerb"})
        EXPECT_TRUE(presets.getChildFile(folder).isDirectory()) << folder;

    const auto edited = presets.getChildFile("Factory/Reverb/Ambience dark reverb.tarvelpreset");
    const auto deleted = presets.getChildFile("Factory/Tremolo/Tap Tremolo Fast.tarvelpreset");
    const auto userFile = presets.getChildFile("Factory/Tremolo/my own.tarvelpreset");
    // One factory file is changed, one removed and a foreign one added, so the second install has
    // to repair the first two and leave the third alone.
    writeBytes(edited, "Slider Intensity: 1\n");
    ASSERT_TRUE(deleted.deleteFile());
    writeBytes(userFile, "mine");

    installFactoryPresets(presets);
    for (const auto& preset : factoryPresets) {
        const auto file = presets.getChildFile("Factory").getChildFile(preset.folder).getChildFile(
            juce::String(preset.name) + ".tarvelpreset");
        EXPECT_EQ(fileBytes(file), withCrLf(factoryPresetText(preset))) << preset.name;
    }
    // Spelled out in full, because the loop above compares the files with the table itself and
    // wouldn't notice a changed table text.
    EXPECT_EQ(fileBytes(edited),
              "Slider Intensity: 100\r\nSlider Speed: 50\r\nSlider Volume: 50\r\nSlider Decay: 1.78697\r\n"
              "Slider Reverb: 70.8126\r\nToggle Tremolo Mode: 1\r\nToggle Reverb Mode: 1\r\nFootswitch Tremolo: 0\r\n"
              "Footswitch Reverb: 1\r\nCombo Mode: 1\r\nCombo Sync: 0\r\nCombo Parallel: 1\r\nCombo Tails: 0\r\n"
              "Slider Dry: 100\r\nCombo Analog: 0\r\nSlider Gain: 31\r\nSlider Noise: 0\r\nCombo Stereo: 2\r\n"
              "Slider Phase: 14\r\nTap Tempo: 120.002\r\n");
    EXPECT_EQ(fileBytes(userFile), "mine") << "other files are left alone";
    // Eight factory presets and the user's own file: the repairs left no duplicates or temporary
    // files behind.
    EXPECT_EQ(presets.getChildFile("Factory/Tremolo").getNumberOfChildFiles(juce::File::findFiles, "*"), 9);
}

TEST_F(PresetFiles, DefaultPresetIsCreatedFromTheEmbeddedText)
{
    // Nothing exists yet, so loading has to create the folders as well as the file.
    ASSERT_FALSE(presets.exists());
    const auto values = loadDefaultPresetValues();
    ASSERT_TRUE(values);
    EXPECT_EQ(*values, (PresetValues{80, 50, 50, 70, 50, 0, 0, 1, 1, 1, 0, 0, 0, 100, 0, 30, 0, 0, 0, 110}));
    const auto bytes = fileBytes(defaultPresetFile(presets));
    EXPECT_EQ(bytes, withCrLf(embeddedDefaultPresetText()));
    // The embedded text has 547 bytes, and each of its 23 line feeds gains a CR, which makes 570.
    EXPECT_EQ(bytes.size(), 547u + 23u);
    // The title has 20 characters and 7 trailing spaces; with CR LF that makes 29. The spaces
    // belong to the text and must not be trimmed.
    EXPECT_EQ(bytes.substr(0, 29), "Tarvel plugin preset       \r\n");
}

TEST_F(PresetFiles, DefaultPresetFileIsReadAsWrittenAndNeverOverwritten)
{
    const auto file = defaultPresetFile(presets);
    // A slider keeps its fraction (12.5), a combo loses it (2.9 becomes 2), and a parameter
    // without a line, such as the tap tempo, reads as 0.
    writeBytes(file, "Slider Speed: 300\nCombo Analog: 2.9\nSlider Gain: 12.5\n");
    const auto values = loadDefaultPresetValues();
    ASSERT_TRUE(values);
    EXPECT_EQ((*values)[speedKey], 300) << "not clamped here";
    EXPECT_EQ((*values)[driveKey], 2);
    EXPECT_EQ((*values)[gainKey], 12.5);
    EXPECT_EQ((*values)[tapTempoKey], 0);
    EXPECT_EQ(fileBytes(file), "Slider Speed: 300\nCombo Analog: 2.9\nSlider Gain: 12.5\n");

    // Damaged differs from missing: a missing file is created from the embedded text, while this
    // one yields no values and keeps its bytes.
    writeBytes(file, "not a preset at all");
    EXPECT_FALSE(loadDefaultPresetValues()) << "a damaged default keeps the declared defaults";
    EXPECT_EQ(fileBytes(file), "not a preset at all");
}

TEST_F(PresetFiles, DefaultPresetNameTakenByAFolderReadsNothing)
{
    // The name is taken but holds no file, so the load can neither read it nor put the embedded
    // text there.
    defaultPresetFile(presets).createDirectory();
    EXPECT_FALSE(loadDefaultPresetValues());
    EXPECT_TRUE(defaultPresetFile(presets).isDirectory());
}

// A pipe in place of a preset blocks whoever opens it: it is never opened,
// neither to read nor to save over it, and the default preset's name taken
// by one keeps the declared defaults.
TEST_F(PresetFiles, APipeInPlaceOfAPresetIsNeverOpened)
{
    if (!TarvelTest::canMakePipes())
        GTEST_SKIP() << "no named pipes in this file system";
    const auto user = userPresetsFolder(presets).getChildFile("pipe.tarvelpreset");
    TarvelTest::PipeInPlaceOfAFile userPipe(user.getFullPathName().toStdString());
    ASSERT_TRUE(userPipe.madeOk());
    EXPECT_FALSE(readPresetFile(user));
    EXPECT_EQ(openPresetFileForRewrite(user), nullptr) << "saving over it";
    // Asked after both the read and the rewrite, so one check covers the two attempts.
    EXPECT_FALSE(userPipe.released()) << "a reader or writer waited on the pipe";

    TarvelTest::PipeInPlaceOfAFile defaultPipe(defaultPresetFile(presets).getFullPathName().toStdString());
    ASSERT_TRUE(defaultPipe.madeOk());
    EXPECT_FALSE(loadDefaultPresetValues());
    EXPECT_FALSE(defaultPipe.released()) << "the default-preset load waited on the pipe";
    // Still no regular file: the load didn't replace the pipe with the embedded default.
    EXPECT_FALSE(Tarvel::Platform::isRegularFile(defaultPresetFile(presets))) << "left as it is";
}
