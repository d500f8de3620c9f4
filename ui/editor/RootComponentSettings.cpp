// Settings start-up and the choices stored in the settings file.
#include "editor/RootComponent.h"

#include "editor/EditorGlobals.h"
#include "editor/EditorSettings.h"

#include "PlatformFolders.h"
#include "look/LanguageSwitch.h"
#include "look/ThemeSwitch.h"

juce::PropertiesFile* RootComponent::settingsFile() const
{
    // With true, JUCE falls back to the user's own settings file when the common one is read-only.
    // The store keeps ownership of the file.
    return settings != nullptr ? settings->getCommonSettings(true) : nullptr;
}

void RootComponent::initSettings(juce::ApplicationProperties* store)
{
    // Has to come before settingsFile(), which reads this member.
    settings = store;
    auto* file = settingsFile();

    int language = 0;
    if (settingsFileMissing != 0) {
        const auto localeLanguage = Tarvel::Platform::userLocaleLanguage();
        // "es" in any letter case gives 0, another locale such as "en" gives 1. With a store the
        // value is written and read back below; without one it goes straight to setLanguage.
        language = localeLanguage.equalsIgnoreCase("es") ? 0 : 1;
        DBG("Language: " << localeLanguage);
        DBG("SET DEFAULTS");
        if (file != nullptr) {
            file->setValue(EditorSettings::sizeRatioKey, 1);
            file->setValue(EditorSettings::colourPaletteKey, juce::String());
            file->setValue(EditorSettings::languageKey, language);
            file->setValue(EditorSettings::helpWindowKey, 1);
        }
    }

    int theme = 0;
    if (file != nullptr) {
        language = EditorSettings::readInt(file, EditorSettings::languageKey, 0);
        helpWindowState = EditorSettings::readHelpWindow(file);
        theme = EditorSettings::readInt(file, EditorSettings::colourPaletteKey, 0);
    }
    setLanguage(language);
    setColourPalette(theme);
}

void RootComponent::toggleHelpWindow()
{
    // Swaps 0 and 1, so the state must hold one of these two; the flipped value is what gets
    // stored.
    helpWindowState = 1 - helpWindowState;
    resized();
    if (auto* file = settingsFile())
        file->setValue(EditorSettings::helpWindowKey, helpWindowState);
}

void RootComponent::setLanguage(int language)
{
    Tarvel::Look::applyLanguage(*this, language);
}

void RootComponent::setColourPalette(int theme)
{
    Tarvel::Look::applyColourPalette(*this, theme);
    // A look-and-feel added to the class must join this list to follow a theme change.
    for (auto* lnf : std::initializer_list<editorLookAndFeelBase*>{&lnf1, &lnf2, &lnf3, &lnfPreset})
        lnf->applyThemeColours();
}
