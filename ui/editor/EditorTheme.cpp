#include "editor/EditorTheme.h"

// Until the theme table is in, the editor draws in the first theme (Pink).
namespace EditorTheme {

juce::Colour background() { return juce::Colour(0xFFF1D1E4); }
juce::Colour panel() { return juce::Colour(0xFFDDBDD0); }
juce::Colour leverTrack() { return juce::Colour(0xFF896E88); }
juce::Colour leverHandle() { return juce::Colour(0xFFF7F7DA); }
juce::Colour knobPointer() { return juce::Colour(0xFF000000); }
juce::Colour knobBody() { return juce::Colour(0xFFF7F7DA); }
juce::Colour text() { return juce::Colour(0xFF000000); }

} // namespace EditorTheme
