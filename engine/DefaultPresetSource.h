// Where a new patcher takes its starting values from: the user's default
// preset file. Reading that file needs the UI library's file services, which
// the signal engine does not link, so the plug-in installs the reader here
// once, before it creates its first patcher; tests install a fake.
// Main thread (plug-in creation); never called on the audio thread.
#pragma once

#include "ParameterTable.h"

#include <array>
#include <functional>
#include <optional>

namespace Tarvel {

// One value per parameter index, as read from the file: not clamped, not
// rounded (the start-up setters do that); keys missing from the file are 0.
using StartingValues = std::array<double, Patchkit::Param::Count>;

// std::nullopt: no usable file, the declared initial values stay.
using DefaultPresetSource = std::function<std::optional<StartingValues>()>;

// Replaces the process-wide source; an empty function removes it.
void setDefaultPresetSource(DefaultPresetSource source);

// Asks the installed source; std::nullopt when none is installed.
std::optional<StartingValues> readDefaultPreset();

} // namespace Tarvel
