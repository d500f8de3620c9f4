// The texts of the preset menu's six action items, in the language last applied.
#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace Tarvel::Presets {

enum class PresetAction { openFolder, saveAsDefault, copy, paste, randomize, saveAs };

inline constexpr int presetActionCount = 6;

// In menu order: open presets folder, save as default, copy, paste, randomise, save as.
std::array<juce::String, presetActionCount> presetMenuActionTexts();

} // namespace Tarvel::Presets
