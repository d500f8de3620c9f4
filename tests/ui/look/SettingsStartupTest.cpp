// Language and colour theme through the editor's start-up: first-run
// defaults from the locale, the stored choices, and what a change stores.
#include "editor/EditorFixture.h"

#include "look/ColourTheme.h"
#include "look/TextTable.h"

namespace LookTest {
namespace {

class SettingsStartup : public EditorTest::EditorFixture {
protected:
    void TearDown() override
    {
        EditorFixture::TearDown();
        Tarvel::Look::selectTheme(Tarvel::Look::pink);
        Tarvel::Look::selectLanguage(Tarvel::Look::english);
    }
    juce::String modeCaption() { return root().findLabel("labelMode")->getText(); }
    juce::String stored(const char* key)
    {
        auto* file = root().settingsFile();
        return file != nullptr ? file->getValue(key, "<missing>") : "<no file>";
    }
    // The components that keep a text colour of their own.
    std::vector<juce::Colour> ownTextColours()
    {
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

constexpr LocaleRow locales[] = {
    {"es_AR", true}, {"ES_es", true}, {"es", true}, {"en_US", false}, {"pt_BR", false}, {"", false},
};

} // namespace

TEST_F(SettingsStartup, FirstRunTakesTheLanguageFromTheLocale)
{
    for (const auto& row : locales) {
        SCOPED_TRACE(row.locale);
        settingsFile().deleteFile();
        Tarvel::Platform::ScopedUserLocale userLocale(row.locale);
        openEditor();
        EXPECT_EQ(settingsFileMissing, 1);
        EXPECT_EQ(modeCaption(), row.spanish ? "Modo" : "Mode");
        EXPECT_EQ(stored("language"), row.spanish ? "0" : "1");
        EXPECT_EQ(stored("helpWindow"), "1");
        EXPECT_EQ(editor->getHeight(), 640) << "help area shown";
        EXPECT_EQ(Tarvel::Look::themeBackground(), juce::Colour(0xFFF1D1E4)) << "Pink";
        closeEditor();
    }
}

TEST_F(SettingsStartup, AFileWithoutLanguageComesUpInSpanish)
{
    writeSettings(settingsXml({{"sizeRatio", "1"}, {"helpWindow", "1"}, {"colorPallette", "0"}}));
    openEditor();
    EXPECT_EQ(settingsFileMissing, 0);
    EXPECT_EQ(modeCaption(), "Modo");
    EXPECT_EQ(root().findComboBox("Global Mode")->getItemText(1), "Extendido");
    EXPECT_EQ(stored("language"), "0");
}

TEST_F(SettingsStartup, LanguageSwitchChangesNoParameterAndRebuildsThePresetMenu)
{
    writeSettings(settingsXml({{"language", "1"}}));
    openEditor();
    EditorTest::pumpMessages();
    std::vector<float> before;
    for (int i = 0; i < 21; ++i)
        before.push_back(processor.normalisedValue(i));

    root().setLanguage(Tarvel::Look::spanish);
    EditorTest::pumpMessages();
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(processor.normalisedValue(i), before[(size_t)i]) << "parameter " << i;
    EXPECT_EQ(stored("language"), "0");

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

    Tarvel::Look::selectTheme(Tarvel::Look::pink); // as in a fresh host process
    openEditor();
    EXPECT_EQ(Tarvel::Look::themeText(), juce::Colour(0xFFB4B4B4));
    for (const auto& colour : ownTextColours())
        EXPECT_EQ(colour, juce::Colour(0xFFB4B4B4));

    root().setColourPalette(9);
    EXPECT_EQ(Tarvel::Look::themeText(), juce::Colour(0xFFB4B4B4)) << "an unknown theme keeps the colours";
    EXPECT_EQ(stored("colorPallette"), "9") << "and is stored as chosen";
}

} // namespace LookTest
