// The preset bar, the help button and the About page's close button.
#include "editor/RootComponent.h"

#include "look/AboutPage.h"
#include "look/HelpMenu.h"

void RootComponent::selectPreviousPreset()
{
    presets->selectPreviousPreset();
}

void RootComponent::selectNextPreset()
{
    presets->selectNextPreset();
}

void RootComponent::showPresetMenu()
{
    presets->showPresetMenu(*presetName);
}

void RootComponent::showHelpMenu()
{
    // Four of these callbacks capture this, so they must not run once the component is gone.
    Tarvel::Look::HelpMenuActions actions;
    actions.toggleHelpWindow = [this] { toggleHelpWindow(); };
    // manualsFolder() is called when the action runs, not when the menu is put together; it is
    // static, so this callback captures nothing.
    actions.openUserManual = [] { Tarvel::Look::openUserManual(manualsFolder()); };
    actions.setLanguage = [this](int language) { setLanguage(language); };
    actions.setColourPalette = [this](int theme) { setColourPalette(theme); };
    actions.showAboutPage = [this] { Tarvel::Look::openAboutPage(*this); };
    Tarvel::Look::showHelpMenu(*helpButton, &lnfPreset, *this, actions);
}

// Reached from buttonClicked through closeButton; this component is passed as the LookView to
// switch back.
void RootComponent::leaveAboutPage()
{
    Tarvel::Look::closeAboutPage(*this);
}
