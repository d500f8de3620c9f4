// The help menu behind the "?" button: help area, user manual, language,
// colour theme and the About page, with the texts of the current language.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Tarvel::Look {

struct HelpMenuActions {
    std::function<void()> toggleHelpWindow;
    std::function<void()> openUserManual;
    std::function<void(int language)> setLanguage;   // 0 Spanish, 1 English
    std::function<void(int theme)> setColourPalette; // 0..4
    std::function<void()> showAboutPage;
};

// Clears menu and fills it. The actions run only while owner still exists
// (a menu can outlive the editor that opened it).
void buildHelpMenu(juce::PopupMenu& menu, juce::LookAndFeel* lookAndFeel, juce::Component& owner,
                   const HelpMenuActions& actions);

// Builds the menu and shows it asynchronously, attached to the button.
void showHelpMenu(juce::Component& helpButton, juce::LookAndFeel* lookAndFeel, juce::Component& owner,
                  const HelpMenuActions& actions);

// Opens the manuals folder with the system's file browser when it exists;
// does nothing otherwise.
void openUserManual(const juce::File& manualsFolder);

} // namespace Tarvel::Look
