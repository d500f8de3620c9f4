// Language and colour theme through the editor's start-up: first-run
// defaults from the locale, the stored choices, and what a change stores.
#include "editor/EditorFixture.h"

#include "look/ColourTheme.h"
#include "look/TextTable.h"

#include "tests/support/HostileFiles.h"

#include <functional>

namespace LookTest {
namespace {

// Each test puts a settings file, a damaged one or none at all at the fixture's path, opens the
// editor, and compares captions, theme colours, height and stored values with what that start
// should give. Closing and opening again within one test shows what survived on disk. The chosen
// theme outlives an editor, so a test that reopens one has to reset it by hand to prove that the
// colour came from the file.
class SettingsStartup : public EditorTest::EditorFixture {
protected:
    juce::String modeCaption() { return root().findLabel("labelMode")->getText(); }
    // Asks the open editor's settings object, so it needs an editor between openEditor() and
    // closeEditor(). The two fallback texts can't equal an expected number, and a failed
    // comparison tells a missing key from a missing settings object.
    juce::String stored(const char* key)
    {
        // The editor's own settings object, unlike the fixture's settingsFile(), which names the
        // file on disk.
        auto* file = root().settingsFile();
        return file != nullptr ? file->getValue(key, "<missing>") : "<no file>";
    }
    // The components that keep a text colour of their own.
    std::vector<juce::Colour> ownTextColours()
    {
        // Collected afresh at each call, so a list taken before a theme change can't stand in for
        // the colours after it. The links need a loop of their own because a HyperlinkButton keeps
        // its text colour under another id than a Label.
        std::vector<juce::Colour> colours;
        for (const char* name : {"TapTempoLabel", "labelTooltip"})
            colours.push_back(root().findLabel(name)->findColour(juce::Label::textColourId));
        for (int i = 0; i < RootComponent::aboutLabelCount; ++i)
            colours.push_back(root().aboutLabel(i)->findColour(juce::Label::textColourId));
        for (const char* name : {"linkManual", "linkHardware", "linkPellister", "linkKovalt"})
            colours.push_back(root().findControl(name)->findColour(juce::HyperlinkButton::textColourId));
        return colours;
    }
};

struct LocaleRow {
    const char* locale;
    bool spanish;
};

// Language decides, not country, and case doesn't matter: "ES_es" counts as Spanish. Other
// languages and an empty locale come up in English.
constexpr LocaleRow locales[] = {
    {"es_AR", true}, {"ES_es", true}, {"es", true}, {"en_US", false}, {"pt_BR", false}, {"", false},
};

} // namespace

TEST_F(SettingsStartup, FirstRunTakesTheLanguageFromTheLocale)
{
    for (const auto& row : locales) {
        SCOPED_TRACE(row.locale);
        // Each row has to be a first run; settings stored by the row before would otherwise supply
        // the language in place of the locale.
        settingsFile().deleteFile();
        // Has to stand before openEditor(), which picks the language, and lasts until the end of
        // this pass.
        Tarvel::Platform::ScopedUserLocale userLocale(row.locale);
        openEditor();
        EXPECT_EQ(settingsFileMissing, 1);
        EXPECT_EQ(modeCaption(), row.spanish ? "Modo" : "Mode");
        // The stored language is 0 for Spanish and 1 for English.
        EXPECT_EQ(stored("language"), row.spanish ? "0" : "1");
        EXPECT_EQ(stored("helpWindow"), "1");
        EXPECT_EQ(editor->getHeight(), 640) << "help area shown";
        EXPECT_EQ(Tarvel::Look::themeBackground(), juce::Colour(0xFFF1D1E4)) << "Pink";
        closeEditor();
    }
}

TEST_F(SettingsStartup, AFileWithoutLanguageComesUpInSpanish)
{
    // The file exists, so this is no first run and the locale isn't consulted. The absent language
    // falls back to 0, which is Spanish, and is then stored.
    writeSettings(settingsXml({{"sizeRatio", "1"}, {"helpWindow", "1"}, {"colorPallette", "0"}}));
    openEditor();
    EXPECT_EQ(settingsFileMissing, 0);
    EXPECT_EQ(modeCaption(), "Modo");
    EXPECT_EQ(root().findComboBox("Global Mode")->getItemText(1), "Extendido");
    EXPECT_EQ(stored("language"), "0");
}

TEST_F(SettingsStartup, LanguageSwitchChangesNoParameterAndRebuildsThePresetMenu)
{
    // Starts in English, so that the switch to Spanish below is a real change.
    writeSettings(settingsXml({{"language", "1"}}));
    openEditor();
    // Delivers what opening the editor has queued, so that a late update isn't blamed on the
    // language switch.
    EditorTest::pumpMessages();
    std::vector<float> before;
    for (int i = 0; i < 21; ++i)
        before.push_back(processor.normalisedValue(i));

    root().setLanguage(Tarvel::Look::spanish);
    EditorTest::pumpMessages();
    // Compared exactly, without a tolerance: relabelling the controls must not write a parameter
    // back, not even with a rounding difference.
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(processor.normalisedValue(i), before[(size_t)i]) << "parameter " << i;
    EXPECT_EQ(stored("language"), "0");

    // The iterator stays on the menu's top level. StringArray::contains compares whole texts, so a
    // leftover "Copy" is found only as an item of exactly that name.
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it(root().presetManager().presetMenu()); it.next();)
        items.add(it.getItem().text);
    EXPECT_TRUE(items.contains("Copiar") && items.contains("Aleatorizar")) << items.joinIntoString(", ");
    EXPECT_FALSE(items.contains("Copy"));
}

TEST_F(SettingsStartup, BlackInksTheTextsAndIsRestoredAtTheNextStart)
{
    writeSettings(settingsXml({{"language", "1"}, {"colorPallette", "0"}}));
    openEditor();
    root().setColourPalette(Tarvel::Look::black);
    EXPECT_EQ(Tarvel::Look::themeText(), juce::Colour(0xFFB4B4B4));
    EXPECT_EQ(Tarvel::Look::themeBackground(), juce::Colour(0xFF000000));
    for (const auto& colour : ownTextColours())
        EXPECT_EQ(colour, juce::Colour(0xFFB4B4B4));
    EXPECT_EQ(stored("colorPallette"), "1");
    closeEditor();

    // The theme is shared state that closing the editor leaves black. Without this reset the
    // checks below would pass even if the stored palette were never read.
    Tarvel::Look::selectTheme(Tarvel::Look::pink); // as in a fresh host process
    openEditor();
    EXPECT_EQ(Tarvel::Look::themeText(), juce::Colour(0xFFB4B4B4));
    for (const auto& colour : ownTextColours())
        EXPECT_EQ(colour, juce::Colour(0xFFB4B4B4));

    // An unknown number leaves black in force, yet the stored value becomes 9, so the shown and
    // the stored theme differ from here on.
    root().setColourPalette(9);
    EXPECT_EQ(Tarvel::Look::themeText(), juce::Colour(0xFFB4B4B4)) << "an unknown theme keeps the colours";
    EXPECT_EQ(stored("colorPallette"), "9") << "and is stored as chosen";
}

// Whatever stands at the settings file's path, the editor opens at once.
// What cannot be read as a settings file is a first run: the language comes
// from the locale, and the first-run values are stored.
TEST_F(SettingsStartup, ASettingsFileThatCannotBeReadIsAFirstRun)
{
    struct Entry {
        const char* what;
        std::function<void(const juce::File&)> make;
    };
    // Returns a function that writes the given bytes. They are captured by value because the
    // parameter is gone when the entry is made. An ASSERT in there leaves only that function, not
    // the test.
    const auto text = [](std::string bytes) {
        return [bytes](const juce::File& f) {
            f.getParentDirectory().createDirectory();
            juce::FileOutputStream out(f);
            ASSERT_TRUE(out.openedOk() && out.write(bytes.data(), bytes.size()));
        };
    };
    // The document with another root holds a language of 1, so under es_AR it would show English
    // if it were read. The last entry is well-formed, but its value unescapes to 1000 opening <a>
    // tags with no closing ones.
    const Entry entries[] = {
        {"empty", text("")},
        {"garbage", text("\x01\x02 no settings <here")},
        {"another document", text("<?xml version=\"1.0\"?>\n<OTHER><VALUE name=\"language\" val=\"1\"/></OTHER>\n")},
        {"a folder", [](const juce::File& f) { ASSERT_TRUE(f.createDirectory()); }},
        {"nested 50,000 deep", text(TarvelTest::deeplyNestedSettings(50000))},
        {"40,000 entries", text(TarvelTest::settingsWithManyEntries(40000))},
        {"a value of deeply nested markup",
         text("<PROPERTIES><VALUE name=\"x\" val=\"" + [] { std::string v; for (int i = 0; i < 1000; ++i) v += "&lt;a&gt;"; return v; }() + "\"/></PROPERTIES>")},
    };
    // With one locale a fixed default could pass for the right answer; with two, the language has
    // to follow the locale.
    for (const char* locale : {"en_US", "es_AR"}) {
        const bool spanish = juce::String(locale).startsWith("es");
        Tarvel::Platform::ScopedUserLocale userLocale(locale);
        for (const auto& entry : entries) {
            SCOPED_TRACE(juce::String(entry.what) + ", " + locale);
            // Recursive, because an entry may be a folder. The old file has to go as well, since a
            // FileOutputStream appends to one that exists.
            settingsFile().deleteRecursively();
            entry.make(settingsFile());
            // Times the opening alone, not the making of the large files.
            const double seconds = TarvelTest::secondsTaken([&] { openEditor(); });
            EXPECT_LT(seconds, 10.0) << "opened at once";
            EXPECT_EQ(settingsFileMissing, 1);
            EXPECT_EQ(modeCaption(), spanish ? "Modo" : "Mode");
            EXPECT_EQ(stored("language"), spanish ? "0" : "1");
            EXPECT_EQ(stored("helpWindow"), "1");
            EXPECT_EQ(editor->getHeight(), 640);
            closeEditor();
        }
    }
    settingsFile().deleteRecursively();
}

TEST_F(SettingsStartup, APipeInPlaceOfTheSettingsFileIsAFirstRun)
{
    if (!TarvelTest::canMakePipes())
        GTEST_SKIP() << "no named pipes in this file system";
    for (const char* locale : {"en_US", "es_AR"}) {
        SCOPED_TRACE(locale);
        Tarvel::Platform::ScopedUserLocale userLocale(locale);
        // The pass before leaves a settings file at this path, and the pipe needs the name free.
        settingsFile().deleteFile();
        TarvelTest::PipeInPlaceOfAFile pipe(settingsFile().getFullPathName().toStdString());
        // Without a pipe the rest would test an ordinary first run and prove nothing, so the test
        // stops here.
        ASSERT_TRUE(pipe.madeOk());
        openEditor();
        EXPECT_FALSE(pipe.released()) << "the editor waited on the pipe";
        EXPECT_EQ(settingsFileMissing, 1);
        EXPECT_EQ(modeCaption(), juce::String(locale) == "es_AR" ? "Modo" : "Mode");
        closeEditor();
        EXPECT_TRUE(settingsFile().existsAsFile()) << "a settings file took the pipe's place";
    }
}

// A file that reads keeps its values, and the next start is no first run;
// a number too large for its field is read, and stored, limited to it.
TEST_F(SettingsStartup, AReadableFileKeepsItsValuesLimitedToTheirField)
{
    // 4294967296 is 2^32, whose low 32 bits are all 0: cut down to an int it would read as
    // Spanish. Limited to 2147483647 it is not 0, and so gives English.
    writeSettings(settingsXml({{"language", "4294967296"}, {"colorPallette", "99999999999"}, {"helpWindow", "1"}}));
    openEditor();
    EXPECT_EQ(settingsFileMissing, 0);
    EXPECT_EQ(modeCaption(), "Mode") << "4294967296 is no 0";
    EXPECT_EQ(Tarvel::Look::themeBackground(), juce::Colour(0xFFF1D1E4)) << "an unknown theme keeps the colours";
    EXPECT_EQ(stored("colorPallette"), "2147483647");
    closeEditor();
    // The second start reads what the first one stored, which shows that the limited number is
    // itself readable and stays the same.
    openEditor();
    EXPECT_EQ(settingsFileMissing, 0);
    EXPECT_EQ(stored("colorPallette"), "2147483647");
}

} // namespace LookTest
