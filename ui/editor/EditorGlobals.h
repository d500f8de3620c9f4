// Process-wide editor state shared by every editor of the loaded library
// (one open editor at a time is assumed). Message thread only.
#pragma once

// 1 = help area shown (face 700 x 640), 0 = hidden (700 x 550); mirrors "helpWindow".
extern int helpWindowState;
// Raised by RootComponent::resized; the editor's next paint re-runs its layout.
extern bool relayoutPending;
// 1 when the settings file did not exist as the editor opened: first run.
extern int settingsFileMissing;
