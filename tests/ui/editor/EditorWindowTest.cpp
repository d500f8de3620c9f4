// The editor window: settings file, first run, scaling, help area, bad files.
#include "EditorFixture.h"

namespace EditorTest {
namespace {

std::unique_ptr<juce::XmlElement> readSettingsXml(const juce::File& file) { return juce::parseXML(file); }

// Returns the first entry with this name. An absent key gives a marker text, which keeps it
// distinct from a key stored with an empty value.
juce::String storedValue(const juce::XmlElement& doc, const juce::String& key)
{
    for (auto* e : doc.getChildWithTagNameIterator("VALUE"))
        if (e->getStringAttribute("name") == key)
            return e->getStringAttribute("val");
    return "<missing>";
}

} // namespace

TEST_F(EditorFixture, FirstRunCreatesTheSettingsFileWithTheFirstRunKeys)
{
    // The test means nothing if a file is already there, so it stops here in that case.
    ASSERT_FALSE(settingsFile().exists());
    openEditor();
    EXPECT_EQ(settingsFileMissing, 1);
    EXPECT_TRUE(settingsFile().existsAsFile()) << "written at once on first access";
    EXPECT_EQ(settingsFile().getFullPathName(),
              folders.userFolder().getChildFile("Kovalt/Tarvel/Settings/Tarvel.settings").getFullPathName());
    EXPECT_EQ(editor->getWidth(), 700);
    EXPECT_EQ(editor->getHeight(), 640) << "help area shown on first run";
    closeEditor();

    auto doc = readSettingsXml(settingsFile());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->getTagName(), "PROPERTIES");
    // Compared as a number, so the test does not depend on whether the ratio is written as 1 or
    // 1.0.
    EXPECT_EQ(storedValue(*doc, "sizeRatio").getDoubleValue(), 1.0);
    EXPECT_EQ(storedValue(*doc, "helpWindow"), "1");
    EXPECT_EQ(storedValue(*doc, "language"), "1") << "English for an en_US locale";
    EXPECT_EQ(storedValue(*doc, "colorPallette").getIntValue(), 0);

    openEditor();
    EXPECT_EQ(settingsFileMissing, 0) << "the second start is no first run";
}

TEST_F(EditorFixture, StoredRatioReopensScaled)
{
    writeSettings(settingsXml({{"sizeRatio", "1.5"}, {"helpWindow", "0"}, {"language", "1"}}));
    openEditor();
    // 700 x 550 times 1.5 gives 1050 x 825. Only the editor takes the scaled size; the main
    // component stays at 700 x 550 and is enlarged by its transform.
    EXPECT_EQ(editor->getWidth(), 1050);
    EXPECT_EQ(editor->getHeight(), 825);
    EXPECT_EQ(root().getTransform(), juce::AffineTransform::scale(1.5f));
    EXPECT_EQ(root().getWidth(), 700);
    EXPECT_EQ(root().getHeight(), 550);
}

TEST_F(EditorFixture, HelpAreaSwitchKeepsTheScale)
{
    writeSettings(settingsXml({{"sizeRatio", "1.5"}, {"helpWindow", "1"}}));
    openEditor();
    ASSERT_EQ(editor->getHeight(), 960);
    EXPECT_EQ(editor->getWidth(), 1050);

    root().toggleHelpWindow();
    // Toggling only marks the layout as pending; the size changes during the next paint, which is
    // why each toggle needs a paintEditor() before the sizes are checked.
    EXPECT_TRUE(relayoutPending);
    paintEditor();
    EXPECT_FALSE(relayoutPending);
    EXPECT_EQ(helpWindowState, 0);
    EXPECT_EQ(editor->getWidth(), 1050);
    EXPECT_EQ(editor->getHeight(), 825);
    EXPECT_EQ(root().getHeight(), 550);

    root().toggleHelpWindow();
    paintEditor();
    EXPECT_EQ(editor->getWidth(), 1050);
    // 640 * 1.5 = 960 with the help area and 550 * 1.5 = 825 without it, so the ratio survives
    // both switches.
    EXPECT_EQ(editor->getHeight(), 960);
    EXPECT_EQ(root().getHeight(), 640);
    closeEditor();

    auto doc = readSettingsXml(settingsFile());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(storedValue(*doc, "helpWindow"), "1");
}

TEST_F(EditorFixture, ResizingKeepsTheAspectRatioAndLimitsAndIsRestored)
{
    writeSettings(settingsXml({{"sizeRatio", "1"}, {"helpWindow", "0"}}));
    openEditor();
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_DOUBLE_EQ(constrainer->getFixedAspectRatio(), 700.0 / 550.0);
    EXPECT_EQ(constrainer->getMinimumWidth(), 175);
    // The limits are a quarter and twice the unscaled size; 550 / 4 = 137.5 is cut to 137.
    EXPECT_EQ(constrainer->getMinimumHeight(), 137);
    EXPECT_EQ(constrainer->getMaximumWidth(), 1400);
    EXPECT_EQ(constrainer->getMaximumHeight(), 1100);
    EXPECT_TRUE(editor->isResizable());

    editor->setSize(1300, 1000); // height decides the scale
    EXPECT_EQ(editor->getHeight(), 1000);
    // 1000 / 550 is a scale of about 1.818, so the width becomes 1272 and the requested 1300 is
    // dropped.
    EXPECT_EQ(editor->getWidth(), (int) (700.0f * (1000.0f / 550.0f)));
    closeEditor();

    openEditor();
    EXPECT_EQ(editor->getHeight(), 1000);
    EXPECT_EQ(editor->getWidth(), (int) (700.0f * (1000.0f / 550.0f)));

    root().toggleHelpWindow();
    paintEditor();
    // Showing the help area changes the unscaled height to 640, so the ratio and the height limits
    // must be renewed with it: 640 / 4 = 160 and 640 * 2 = 1280.
    EXPECT_DOUBLE_EQ(editor->getConstrainer()->getFixedAspectRatio(), 700.0 / 640.0);
    EXPECT_EQ(editor->getConstrainer()->getMinimumHeight(), 160);
    EXPECT_EQ(editor->getConstrainer()->getMaximumHeight(), 1280);
}

TEST_F(EditorFixture, EveryHeightWithinTheLimitsIsKeptAsTheHostSetIt)
{
    writeSettings(settingsXml({{"sizeRatio", "1"}, {"helpWindow", "0"}}));
    openEditor();
    for (int height = 137; height <= 1100; ++height) {
        // A width of 1 can never be right, so the width found afterwards must have been derived
        // from the height. At height 137 that is 174, one below the constrainer's minimum, as
        // setSize does not pass through the constrainer.
        editor->setSize(1, height);
        ASSERT_EQ(editor->getHeight(), height) << "no pixel lost to rounding";
        ASSERT_EQ(editor->getWidth(), (int) (700.0 * height / 550.0 + 0.001)) << "height " << height;
    }
}

TEST_F(EditorFixture, EveryStoredHeightReopensAsItWas)
{
    writeSettings(settingsXml({{"sizeRatio", "1"}, {"helpWindow", "0"}}));
    // Samples 42 heights, from 140 to 1083, since each one costs two openings. The settings file
    // carries over, so each pass starts from the height saved by the one before.
    for (int height = 140; height <= 1100; height += 23) {
        openEditor();
        editor->setSize(1, height);
        closeEditor();
        openEditor();
        ASSERT_EQ(editor->getHeight(), height);
        closeEditor();
    }
}

TEST_F(EditorFixture, WithoutAnApplicationDataFolderOpensWithDefaultsAndWritesNothing)
{
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    // A default juce::File has an empty path and stands for a system that reports no such folder.
    Tarvel::Platform::setUserApplicationDataOverride(juce::File());
    openEditor();
    EXPECT_EQ(settingsFileMissing, 1);
    EXPECT_EQ(editor->getWidth(), 700);
    EXPECT_EQ(editor->getHeight(), 640);
    editor->setSize(1, 960);
    // Scaling still works without a file: 960 / 640 = 1.5, and 700 * 1.5 = 1050.
    EXPECT_EQ(editor->getWidth(), 1050);
    closeEditor();
    Tarvel::Platform::setUserApplicationDataOverride(folders.userFolder());
    // A path built on an empty folder could end up relative to the working directory, so that is
    // where stray output is looked for.
    EXPECT_FALSE(workingFolder.getChildFile("Kovalt").exists());
    EXPECT_FALSE(workingFolder.getChildFile("Tarvel.settings").exists());
}

// One damaged settings text and the editor size expected from it; name labels the messages and
// becomes part of the test name.
struct BadSettingsRow {
    const char* name;
    const char* text;
    int width, height;
};

// The rows tell two cases apart. Text that does not parse, or has another root element, counts as
// a first run and opens at 700 x 640. In a readable file each value is judged by itself: an
// unusable ratio becomes 1, even 1e9, which is not cut to the maximum of 2, and a helpWindow that
// is missing, "yes" or 7 leaves the help area off. So "help 7" keeps its ratio of 1.5 and opens at
// 1050 x 825.
class BadSettingsFile : public EditorFixture, public ::testing::WithParamInterface<BadSettingsRow> {};

TEST_P(BadSettingsFile, OpensAtASaneSizeAndTheNextSaveKeepsItSane)
{
    const auto& row = GetParam();
    writeSettings(row.text);
    // The first pass reads the damaged text, the second what the first one saved, so a bad value
    // written back would show up there.
    for (int pass = 0; pass < 2; ++pass) {
        openEditor();
        EXPECT_EQ(editor->getWidth(), row.width) << row.name << " pass " << pass;
        EXPECT_EQ(editor->getHeight(), row.height) << row.name << " pass " << pass;
        EXPECT_TRUE(helpWindowState == 0 || helpWindowState == 1) << row.name;
        root().setColourPalette(0); // some change, so the file is written again
        closeEditor();
        auto doc = readSettingsXml(settingsFile());
        // Stops the test here on a null document, as the next line dereferences it.
        ASSERT_NE(doc, nullptr) << row.name << ": the saved file is a properties file";
        EXPECT_EQ(doc->getTagName(), "PROPERTIES") << row.name;
    }
}

const juce::String xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A file that does not read as settings is a first run: the help area shows.
INSTANTIATE_TEST_SUITE_P(
    EditorWindow, BadSettingsFile,
    ::testing::Values(
        BadSettingsRow{"empty", "", 700, 640},
        BadSettingsRow{"truncated", "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"sizeRatio\" val=\"1.", 700, 640},
        BadSettingsRow{"not xml", "sizeRatio = 1.5\n\x01\x02\x03 binary junk", 700, 640},
        BadSettingsRow{"other root", "<?xml version=\"1.0\"?><SETTINGS><VALUE name=\"sizeRatio\" val=\"1.5\"/></SETTINGS>", 700, 640},
        BadSettingsRow{"ratio text", "<PROPERTIES><VALUE name=\"sizeRatio\" val=\"big\"/><VALUE name=\"helpWindow\" val=\"yes\"/></PROPERTIES>", 700, 550},
        BadSettingsRow{"ratio 0", "<PROPERTIES><VALUE name=\"sizeRatio\" val=\"0\"/><VALUE name=\"helpWindow\" val=\"1\"/></PROPERTIES>", 700, 640},
        BadSettingsRow{"ratio negative", "<PROPERTIES><VALUE name=\"sizeRatio\" val=\"-2\"/><VALUE name=\"helpWindow\" val=\"1\"/></PROPERTIES>", 700, 640},
        BadSettingsRow{"ratio 1e9", "<PROPERTIES><VALUE name=\"sizeRatio\" val=\"1e9\"/><VALUE name=\"helpWindow\" val=\"0\"/></PROPERTIES>", 700, 550},
        BadSettingsRow{"ratio nan", "<PROPERTIES><VALUE name=\"sizeRatio\" val=\"nan\"/></PROPERTIES>", 700, 550},
        BadSettingsRow{"help 7", "<PROPERTIES><VALUE name=\"sizeRatio\" val=\"1.5\"/><VALUE name=\"helpWindow\" val=\"7\"/></PROPERTIES>", 1050, 825}),
    [](const auto& row) {
        // googletest accepts only letters, digits and underscores in these names, so "ratio 1e9"
        // becomes "ratio_1e9". The names must also stay unique within the suite.
        juce::String name(row.param.name);
        return name.replaceCharacter(' ', '_').toStdString();
    });

} // namespace EditorTest
