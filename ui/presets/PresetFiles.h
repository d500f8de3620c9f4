// Reading and writing preset files. Message thread (the default-preset load
// also runs them on the plug-in creation thread).
#pragma once

#include "PresetText.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>

namespace Tarvel::Presets {

// A preset is a few hundred bytes; anything past this is not one and is not
// read at all, so a huge file or clipboard text cannot stall the editor.
inline constexpr juce::int64 maxPresetTextBytes = 1 << 20;

// The values of the preset file at file; std::nullopt when the file is not a
// regular file of at most maxPresetTextBytes (a folder, a pipe or a device,
// which would block the reader, is never opened), cannot be opened or holds
// no key line.
std::optional<PresetValues> readPresetFile(const juce::File& file);

// Opens file for a user-preset rewrite: created when missing, rewound and
// truncated, so the new text replaces the old one in place. Null when the
// file cannot be opened (also for an empty File) and when the name is taken
// by anything but a regular file (opening a pipe would block).
std::unique_ptr<juce::FileOutputStream> openPresetFileForRewrite(const juce::File& file);

// Writes text (lines ending in "\n") through a hidden temporary file in the
// same folder that then replaces file, every "\n" written as "\r\n". False
// when it could not be written.
bool replacePresetFileWithCrLfText(const juce::File& file, const std::string& text);

} // namespace Tarvel::Presets
