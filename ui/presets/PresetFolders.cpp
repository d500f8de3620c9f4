/*
 * Derives the presets folder from the per-user application-data folder, handing an unknown base on
 * as an empty File before any child name is appended.
 */
#include "PresetFolders.h"

#include "PlatformFolders.h"

namespace Tarvel::Presets {

juce::File presetsFolder()
{
    const auto base = Platform::userApplicationDataFolder();
    if (base == juce::File())
        return {};
    return base.getChildFile("Kovalt").getChildFile("Tarvel").getChildFile("Presets");
}

} // namespace Tarvel::Presets
