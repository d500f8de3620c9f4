// The editor's settings file: "Tarvel.settings" (XML properties) in the
// per-user application-data folder under "Kovalt/Tarvel/Settings", written
// 3 s after the last change. Readers that turn whatever the file holds into
// sane values. Message thread only.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace EditorSettings {

inline constexpr const char* languageKey = "language";
inline constexpr const char* colourPaletteKey = "colorPallette";
inline constexpr const char* helpWindowKey = "helpWindow";
inline constexpr const char* sizeRatioKey = "sizeRatio";

// <application data>/Kovalt/Tarvel/Settings; an empty File when the
// application-data folder is unknown: then no settings file is kept at all,
// rather than one written relative to wherever the host happens to run.
juce::File settingsFolder();
// "Tarvel.settings" inside the folder.
juce::File settingsFile(const juce::File& folder);
// The properties-store options for a settings file in that folder.
juce::PropertiesFile::Options storeOptions(const juce::File& folder);
// First run: the settings file does not exist (or its path is empty).
// Must be asked before anything opens the file.
bool isFirstRun(const juce::File& file);

// The window scales from a quarter to twice the base size; anything else
// (0, negative, huge, not a number) reads as 1.
inline constexpr double minimumSizeRatio = 0.25;
inline constexpr double maximumSizeRatio = 2.0;
double readSizeRatio(const juce::PropertiesFile* settings);
// 0 or 1; a missing key or any other value reads as 0.
int readHelpWindow(const juce::PropertiesFile* settings);

} // namespace EditorSettings
