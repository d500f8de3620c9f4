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

// A settings file holds four short values in a few hundred bytes. A file past
// these limits is no settings file and never reaches the XML reader, whose
// recursion and entry handling would crash or stall the host on it.
inline constexpr juce::int64 maxSettingsFileBytes = 16 * 1024;
inline constexpr int maxSettingsNesting = 16; // elements in elements; the format uses 2

// What the entry at the settings file's path holds, decided without blocking
// and before the properties store opens it.
enum class SettingsFileState {
    missing,    // no entry at all (or an empty path): first run
    readable,   // an XML properties file within the limits: its values count
    unreadable, // anything else: empty, garbage, too large or too deep, a
                // folder, a pipe or a device; also a first run
};
SettingsFileState inspectSettingsFile(const juce::File& file);

// Clears an unreadable entry out of the store's way, so that the store never
// reads it: a folder stays (the store reads nothing from it and cannot write
// over it), anything else is removed (the first run writes a fresh file in
// its place, as the store's first save would). False when the entry could
// not be removed: then no store may open that path.
bool clearUnreadableSettingsFile(const juce::File& file);

// An int value as stored, limited to the int range (read as preset files
// read integers); fallback when the key is missing.
int readInt(const juce::PropertiesFile* settings, const char* key, int fallback);

// The window scales from a quarter to twice the base size; anything else
// (0, negative, huge, not a number) reads as 1.
inline constexpr double minimumSizeRatio = 0.25;
inline constexpr double maximumSizeRatio = 2.0;
double readSizeRatio(const juce::PropertiesFile* settings);
// 0 or 1; a missing key or any other value reads as 0.
int readHelpWindow(const juce::PropertiesFile* settings);

} // namespace EditorSettings
