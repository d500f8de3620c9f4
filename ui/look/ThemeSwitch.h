// Choosing a colour theme: the colours change for every editor, the choice
// is stored, and the components that keep a text colour of their own take the
// new ink colour. Everything else picks the colours up when it next draws.
// Message thread only.
#pragma once

#include "look/LookView.h"

namespace Tarvel::Look {

// theme 0..4 (Pink, Black, Red, Blue, Green); another number keeps the
// colours but is still stored as chosen.
void applyColourPalette(LookView& view, int theme);

} // namespace Tarvel::Look
