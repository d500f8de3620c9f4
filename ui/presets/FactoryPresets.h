// The 24 factory presets, rewritten into "Factory" every time the editor
// opens, so edits to them last only until then. Message thread.
#pragma once

#include "PresetText.h"

#include <juce_core/juce_core.h>

#include <array>
#include <string>

namespace Tarvel::Presets {

struct FactoryPreset {
    const char* folder; // inside "Factory"
    const char* name;   // the file is name + ".tarvelpreset"
    std::array<const char*, presetKeyCount> values; // exact value texts, presetKeys order
};

extern const std::array<FactoryPreset, 24> factoryPresets;

// The 20 key lines of a factory preset, each ending in "\n".
std::string factoryPresetText(const FactoryPreset& preset);

// Creates "Factory" with "Reverb", "Tremolo", "TremVerb", and "User" inside
// presets, then writes every factory file with "\r\n" line ends through a
// temporary file. Failures are ignored; other files are left alone.
void installFactoryPresets(const juce::File& presets);

} // namespace Tarvel::Presets
