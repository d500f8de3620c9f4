#include "DefaultPresetHook.h"

#include "PlatformFolders.h"
#include "presets/DefaultPreset.h"
#include "presets/PresetFiles.h"
#include "presets/PresetFolders.h"

#include <string_view>

namespace Tarvel {

namespace {

// Presets name their values by control (= parameter id); the engine wants indices.
StartingValues byParameterIndex(const Presets::PresetValues& preset)
{
    StartingValues values{};
    for (std::size_t k = 0; k < Presets::presetKeyCount; ++k) {
        const std::string_view control = Presets::presetKeys[k].control;
        for (Patchkit::Index i = 0; i < Patchkit::Param::Count; ++i)
            if (control == Patchkit::kParameterTable[i].id)
                values[i] = preset[k];
    }
    return values;
}

// The preset reader refuses a file without key lines; for the default preset
// such a file still counts as read, with every value 0.
bool readableWithoutKeys(const juce::File& file)
{
    return Platform::readRegularFile(file, Presets::maxPresetTextBytes).has_value();
}

} // namespace

std::optional<StartingValues> readDefaultPresetFile()
{
    if (const auto preset = Presets::loadDefaultPresetValues())
        return byParameterIndex(*preset);
    const juce::File folder = Presets::presetsFolder();
    if (folder != juce::File() && readableWithoutKeys(Presets::defaultPresetFile(folder)))
        return StartingValues{};
    return std::nullopt;
}

void installDefaultPresetSource() { setDefaultPresetSource(&readDefaultPresetFile); }

} // namespace Tarvel
