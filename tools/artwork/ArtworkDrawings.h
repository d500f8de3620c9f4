// The six artwork shapes, drawn where they appear on the 700 x 550 face
// (the pedal face and the sync marking) or at their on-screen size (the About
// shapes and the logo). The tool scales them down for storage.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ArtworkDrawings {

struct Fonts {
    juce::Typeface::Ptr captions; // bold sans-serif: control captions
    juce::Typeface::Ptr small;    // plain sans-serif: fine print
    juce::Typeface::Ptr name;     // geometric sans-serif: the pedal's and the runtime's names
    juce::Typeface::Ptr brand;    // script: the pedal firm
};

juce::Path pedalFace(const Fonts&);
juce::Path syncMarking(const Fonts&);
juce::Path aboutTitle(const Fonts&);
juce::Path aboutMiddle(const Fonts&);
juce::Path aboutCorner(const Fonts&);
juce::Path poweredByLogo(const Fonts&);

} // namespace ArtworkDrawings
