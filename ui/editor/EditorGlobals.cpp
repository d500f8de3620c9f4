/*
 * Defines the shared editor flags with their values at library load.
 */
#include "editor/EditorGlobals.h"

int helpWindowState = 1;
bool relayoutPending = false;
int settingsFileMissing = 0;
