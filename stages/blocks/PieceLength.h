// The longest piece the patcher runs its stages in, whatever blocks the host
// gives and whatever longest block it announced. A stage that acts on a value
// "after this block" schedules it this many frames on: the value then lands at
// the same sample for every block pattern and every host.
#pragma once

#include "host/patchkit/Types.h"

namespace Tarvel {

constexpr Patchkit::Index longestPieceFrames = 32;

} // namespace Tarvel
