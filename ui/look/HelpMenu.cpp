/*
 * Fills a popup menu whose entries carry callbacks, then shows it without waiting for a choice.
 * Since the choice comes later, when the caller's locals may be gone, buildHelpMenu captures
 * copies of the actions and wraps each one in whileAlive. Language and theme entries pass on the
 * number that belongs to their row.
 */
#include "look/HelpMenu.h"

#include "look/ColourTheme.h"
#include "look/TextTable.h"

namespace Tarvel::Look {
namespace {

// The SafePointer turns null when owner is deleted, so a late choice does nothing; an empty action
// is ignored too.
std::function<void()> whileAlive(juce::Component& owner, std::function<void()> action)
{
    return [owner = juce::Component::SafePointer<juce::Component>(&owner), action] {
        if (owner != nullptr && action)
            action();
    };
}

} // namespace

void buildHelpMenu(juce::PopupMenu& menu, juce::LookAndFeel* lookAndFeel, juce::Component& owner,
                   const HelpMenuActions& actions)
{
    const auto& t = texts();
    menu.clear();
    menu.setLookAndFeel(lookAndFeel);

    menu.addItem(t.menuHelpWindow, whileAlive(owner, actions.toggleHelpWindow));
    menu.addItem(t.menuUserManual, whileAlive(owner, actions.openUserManual));

    juce::PopupMenu languages;
    languages.setLookAndFeel(lookAndFeel);
    const auto setLanguage = actions.setLanguage;
    languages.addItem(t.menuSpanish, whileAlive(owner, [setLanguage] {
                          if (setLanguage)
                              setLanguage(spanish);
                      }));
    languages.addItem(t.menuEnglish, whileAlive(owner, [setLanguage] {
                          if (setLanguage)
                              setLanguage(english);
                      }));
    menu.addSubMenu(t.menuLanguage, languages);

    juce::PopupMenu colours;
    colours.setLookAndFeel(lookAndFeel);
    const auto setTheme = actions.setColourPalette;
    // Must follow the order of ThemeIndex, as the loop index picks both the name and the theme
    // number: black, 1, gets menuBlack.
    const juce::String* names[] = {&t.menuPink, &t.menuBlack, &t.menuRed, &t.menuBlue, &t.menuGreen};
    for (int theme = 0; theme < themeCount; ++theme)
        colours.addItem(*names[theme], whileAlive(owner, [setTheme, theme] {
            if (setTheme)
                setTheme(theme);
        }));
    menu.addSubMenu(t.menuColorTheme, colours);

    menu.addSeparator();
    menu.addItem(t.menuAbout, whileAlive(owner, actions.showAboutPage));
}

void showHelpMenu(juce::Component& helpButton, juce::LookAndFeel* lookAndFeel, juce::Component& owner,
                  const HelpMenuActions& actions)
{
    juce::PopupMenu menu;
    buildHelpMenu(menu, lookAndFeel, owner, actions);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&helpButton));
}

void openUserManual(const juce::File& manualsFolder)
{
    // A default File has an empty path and is turned away before the folder check.
    if (manualsFolder != juce::File() && manualsFolder.isDirectory())
        manualsFolder.startAsProcess();
}

} // namespace Tarvel::Look
