// The colours the editor's own drawing uses, by role. They read the
// current colour theme whenever something draws, so a theme change shows at
// the next repaint. Message thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace EditorTheme {

juce::Colour background();    // window fill, menu and button backgrounds
juce::Colour panel();         // pedal body, combo and preset fills, menu highlight, value bubble
juce::Colour leverTrack();    // slot of the mode levers
juce::Colour leverHandle();   // handle of the mode levers
juce::Colour knobPointer();
juce::Colour knobBody();
juce::Colour text();          // ink: artwork, labels, combo and menu texts, links

} // namespace EditorTheme
