// Gives the signal engine its default preset: the user's
// "Default.tarvelpreset", read with the preset files' rules and handed over
// as starting values by parameter index. Plug-in creation thread.
#pragma once

#include "DefaultPresetSource.h"

#include <optional>

namespace Tarvel {

// Creates the file from the embedded text when missing, then reads it.
// A file that opens but holds no key line gives 0 for every parameter (the
// start-up setters then clamp them); std::nullopt (the declared values stay)
// when there is no readable file.
std::optional<StartingValues> readDefaultPresetFile();

// Installs readDefaultPresetFile as the engine's source; call before the
// first patcher is created. Repeated calls do no harm.
void installDefaultPresetSource();

} // namespace Tarvel
