// The operating system's side of PlatformFolders.h, one source per platform.
#pragma once

#include <juce_core/juce_core.h>

namespace Tarvel::Platform::Native {

juce::File userApplicationDataFolder();
juce::File commonApplicationDataFolder();
bool fileAttributesMissing(const juce::String& fullPath); // fullPath is never empty
bool isRegularFile(const juce::String& fullPath); // fullPath is never empty
juce::String userLocaleName(); // "es_AR", "es", ...; empty when the query fails

} // namespace Tarvel::Platform::Native
