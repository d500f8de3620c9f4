// Editor state that belongs to the plug-in instance and so outlives the
// editor windows: the chosen preset and the start-up splash. Message thread only.
#pragma once

namespace Patchkit {

struct EditorSessionState {
    int currentPresetIndex = -1;  // -1 while no preset has been chosen
    struct SplashState {
        bool splashActive = true;
        float splashAlpha = 0.0f;
        int splashCounter = 0;
    } splashState;
};

} // namespace Patchkit
