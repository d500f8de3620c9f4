// The start-up splash: opaque for 3 seconds, fading out over the next 3.
// Its state lives in the processor's session record, so it runs once per
// plug-in instance and only while an editor is open (its timer ticks every
// 30 ms). Message thread only.
#pragma once

#include "editor/EditorSessionState.h"

namespace Tarvel::Look {

using SplashState = Patchkit::EditorSessionState::SplashState;

inline constexpr int splashTimerMilliseconds = 30;
inline constexpr int splashEndCounter = 400;

// One timer tick: the counter advances by 2 and the alpha follows it (1 up to
// a counter of 200, 0 at 400). Returns false when the splash has ended and
// the timer should stop.
bool advanceSplash(SplashState& state);

// The overlay's alpha as a byte: 0 at or below 0, 255 at or above 1.
int splashAlphaByte(const SplashState& state);

} // namespace Tarvel::Look
