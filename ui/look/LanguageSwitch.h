// Switching the editor's language: stores the choice, selects the texts and
// pushes them into the controls, the About page, the combo boxes and the
// preset menu. Message thread only.
#pragma once

#include "look/LookView.h"

namespace Tarvel::Look {

// language: 0 Spanish, any other value English. Combo boxes keep their
// selections; no parameter changes.
void applyLanguage(LookView& view, int language);

} // namespace Tarvel::Look
