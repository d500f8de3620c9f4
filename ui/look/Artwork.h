// The six artwork shapes, stored in JUCE's binary path form and loaded from
// memory, placed on the face as they are drawn: scaled first, moved second.
// Message thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Tarvel::Look {

enum class Artwork { pedalFace, syncMarking, aboutTitle, aboutMiddle, aboutCorner, poweredBy };

// The stored shape, unscaled; an empty path when the data cannot be read.
juce::Path loadArtwork(Artwork shape);

// The shapes where paint draws them.
juce::Path placedPedalFace();
juce::Path placedSyncMarking();
juce::Path placedAboutTitle();
juce::Path placedAboutMiddle();
juce::Path placedAboutCorner();
juce::Path placedPoweredByOnAboutPage();
juce::Path placedPoweredByOnSplash();

// Fills shape in the current colour, unless nothing would show: an empty
// clip, or a shape without a single line or curve.
void fillArtwork(juce::Graphics& g, const juce::Path& shape);

} // namespace Tarvel::Look
