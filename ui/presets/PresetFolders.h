// Where presets live: "Kovalt/Tarvel/Presets" under the per-user
// application-data folder, with "Factory" (and its three groups), "User" and
// "Default.tarvelpreset" inside. Message thread or plug-in creation thread.
#pragma once

#include <juce_core/juce_core.h>

namespace Tarvel::Presets {

inline constexpr const char* factoryFolderName = "Factory";
inline constexpr const char* userFolderName = "User";
inline constexpr const char* defaultPresetFileName = "Default.tarvelpreset";
inline constexpr const char* presetFileExtension = ".tarvelpreset";
inline constexpr const char* presetFilePattern = "*.tarvelpreset";

// The presets folder; an empty File when the application-data folder is
// unknown, so that nothing is ever created relative to the file-system root.
juce::File presetsFolder();

inline juce::File userPresetsFolder(const juce::File& presets) { return presets.getChildFile(userFolderName); }
inline juce::File factoryPresetsFolder(const juce::File& presets) { return presets.getChildFile(factoryFolderName); }
inline juce::File defaultPresetFile(const juce::File& presets) { return presets.getChildFile(defaultPresetFileName); }

} // namespace Tarvel::Presets
