// Editor state that belongs to the plug-in instance and so outlives the
// editor windows: the chosen preset and the start-up splash. Message thread only.
#pragma once

namespace Patchkit {

struct EditorSessionState {
    int currentPresetIndex = -1;  // -1 while no preset has been chosen
    // Set by a randomise, cleared when a preset is chosen or saved: the button
    // then shows "Random", not the name of the entry at currentPresetIndex,
    // which randomising keeps for previous and next.
    bool randomPresetShown = false;
    struct SplashState {
        bool splashActive = true;
        float splashAlpha = 0.0f;
        int splashCounter = 0;
    } splashState;
};

} // namespace Patchkit
