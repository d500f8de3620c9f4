// The preset bar, the help button and the About page's close button.
#include "editor/RootComponent.h"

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

void RootComponent::showHelpMenu() {}

void RootComponent::leaveAboutPage()
{
    aboutPageOpen = 0;
    repaint();
}
