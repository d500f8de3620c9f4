// Which controls and combo items may be used in each Global Mode. The rules
// enable and disable; they never show, hide or change a selection. Applied
// on every paint. Message thread only.
#pragma once

#include "look/LookView.h"

namespace Tarvel::Look {

// "Original" (Global Mode item 0): the extended controls are greyed out and
// "DAW", "R->T" and "Drive Off" cannot be chosen. "Extended" (item 1): all
// can, with Dry, Gain and Phase following the routing, the drive and the
// channel mode. Any other selection changes nothing.
void applyEnablingRules(LookView& view);

} // namespace Tarvel::Look
