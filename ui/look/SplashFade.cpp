#include "look/SplashFade.h"

#include <juce_core/juce_core.h>

namespace Tarvel::Look {

bool advanceSplash(SplashState& state)
{
    // Held at the end, so a tick on a finished splash cannot run it on (or overflow).
    state.splashCounter = juce::jmin(state.splashCounter, splashEndCounter) + 2;
    const bool running = state.splashCounter < splashEndCounter;
    if (!running)
        state.splashActive = false;
    const float fade = 2.0f * (1.0f - (float)state.splashCounter / (float)splashEndCounter);
    state.splashAlpha = (float)juce::jlimit(0.0, 1.0, (double)fade);
    return running;
}

int splashAlphaByte(const SplashState& state)
{
    if (state.splashAlpha <= 0.0f)
        return 0;
    if (state.splashAlpha >= 1.0f)
        return 255;
    return juce::roundToInt(state.splashAlpha * 255.0f);
}

} // namespace Tarvel::Look
