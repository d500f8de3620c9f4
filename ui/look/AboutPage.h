// Opening and closing the About page: the pedal's controls make way for the
// About texts and links, and come back when it closes. Message thread only.
#pragma once

#include "look/LookView.h"

namespace Tarvel::Look {

// Hides the face's controls (and "Tap"), shows the About texts, the links and
// "close", and repaints.
void openAboutPage(LookView& view);

// Shows the face's controls again ("Tap" only in Sync Mode "Tap"), hides the
// About texts, links and "close", and repaints. The controls that the face
// keeps hidden ("Drive", "Gain", "Noise" and their captions) stay hidden.
void closeAboutPage(LookView& view);

} // namespace Tarvel::Look
