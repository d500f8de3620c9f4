// The five colour themes and the colours currently in use. The look-and-feels
// and the painting code read the current colours whenever they draw, so a
// theme change shows at the next repaint. The current colours are shared by
// every editor of the loaded library. Message thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace Tarvel::Look {

struct ColourTheme {
    juce::uint32 background;  // window fill, popup-menu and button backgrounds
    juce::uint32 panel;       // pedal body, combo and preset fills, menu highlight, value bubble, outlines
    juce::uint32 leverTrack;  // slot of the mode levers
    juce::uint32 leverHandle; // handle of the mode levers
    juce::uint32 knobPointer;
    juce::uint32 knobBody;
    juce::uint32 text; // ink: artwork, labels, combo and menu texts, links, tempo label
};

enum ThemeIndex { pink, black, red, blue, green, themeCount };

// clang-format off
inline constexpr std::array<ColourTheme, themeCount> themes{{
    {0xFFF1D1E4, 0xFFDDBDD0, 0xFF896E88, 0xFFF7F7DA, 0xFF000000, 0xFFF7F7DA, 0xFF000000},  // Pink
    {0xFF000000, 0xFF282828, 0xFF555555, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF373737, 0xFFB4B4B4},  // Black
    {0xFFC80000, 0xFF960000, 0xFF640000, 0xFFF7F7DA, 0xFF000000, 0xFFF7F7DA, 0xFFF7F7DA},  // Red
    {0xFF0000E4, 0xFF0000B4, 0xFF000064, 0xFFF7F7DA, 0xFF000000, 0xFFE6E600, 0xFFF7F7DA},  // Blue
    {0xFF007800, 0xFF006400, 0xFF003200, 0xFFF79600, 0xFFFFFFFF, 0xFFF79600, 0xFFF79600},  // Green
}};
// clang-format on

// The colours in use; those of Pink until a theme is applied.
const ColourTheme& currentTheme();

// Makes theme 0..4 the current one; any other number changes nothing.
// Returns whether the colours were changed.
bool selectTheme(int theme);

// The current colours by role.
inline juce::Colour themeBackground()
{
    return juce::Colour(currentTheme().background);
}
inline juce::Colour themePanel()
{
    return juce::Colour(currentTheme().panel);
}
inline juce::Colour themeLeverTrack()
{
    return juce::Colour(currentTheme().leverTrack);
}
inline juce::Colour themeLeverHandle()
{
    return juce::Colour(currentTheme().leverHandle);
}
inline juce::Colour themeKnobPointer()
{
    return juce::Colour(currentTheme().knobPointer);
}
inline juce::Colour themeKnobBody()
{
    return juce::Colour(currentTheme().knobBody);
}
inline juce::Colour themeText()
{
    return juce::Colour(currentTheme().text);
}

} // namespace Tarvel::Look
