/*
 * Switches the colour theme: selects it, stores the number, then pushes the new text colour into
 * the labels and links that hold one and repaints the face.
 */
#include "look/ThemeSwitch.h"

#include "look/ColourTheme.h"

#include "editor/EditorSettings.h"

namespace Tarvel::Look {

void applyColourPalette(LookView& view, int theme)
{
    // Comes first because themeText, read below, gives the ink of the theme selected here.
    selectTheme(theme);
    if (auto* settings = view.settingsFile())
        settings->setValue(EditorSettings::colourPaletteKey, theme);

    const auto ink = themeText();
    for (const char* name : {"TapTempoLabel", "labelTooltip"})
        if (auto* label = view.find<juce::Label>(name))
            label->setColour(juce::Label::textColourId, ink);
    for (int i = 0; i < LookView::aboutLabelCount; ++i)
        if (auto* label = view.aboutLabel(i))
            label->setColour(juce::Label::textColourId, ink);
    for (const char* name : {"linkManual", "linkHardware", "linkPellister", "linkKovalt"})
        if (auto* link = view.find<juce::HyperlinkButton>(name))
            link->setColour(juce::HyperlinkButton::textColourId, ink);

    view.face().repaint();
}

} // namespace Tarvel::Look
