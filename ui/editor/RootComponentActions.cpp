// The preset bar, the help button and the About page's close button.
#include "editor/RootComponent.h"

void RootComponent::selectPreviousPreset() {}

void RootComponent::selectNextPreset() {}

void RootComponent::showPresetMenu() {}

void RootComponent::showHelpMenu() {}

void RootComponent::leaveAboutPage()
{
    aboutPageOpen = 0;
    repaint();
}
