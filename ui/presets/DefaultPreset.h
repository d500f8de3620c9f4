// The default preset that a new plug-in instance starts from. The header is
// free of JUCE so that the signal engine's side can name it; the processor
// installs it as the patcher's default-preset source.
#pragma once

#include "PresetText.h"

#include <optional>
#include <string_view>

namespace Tarvel::Presets {

// The text "Default.tarvelpreset" is created from: a two-line header,
// "Preset title:" and the 20 key lines, every line with trailing blanks.
std::string_view embeddedDefaultPresetText() noexcept;

// Starting values for the signal engine, in presetKeys order (each key's
// control name is the parameter id; "Tap" has no key and starts at 0).
// Makes sure the presets folder exists, writes the embedded text to
// "Default.tarvelpreset" (with "\r\n" line ends) when there is no entry of
// that name, then reads the file. Values are as written: not clamped, not
// rounded, missing keys 0; the patcher's start-up setters limit them.
// std::nullopt (keep the declared defaults) when the application-data folder
// is unknown, the name is taken by a folder, the file cannot be read, is
// larger than a preset can be, or holds no key line.
// Runs on the thread that creates the plug-in; never on the audio thread.
std::optional<PresetValues> loadDefaultPresetValues();

} // namespace Tarvel::Presets
