/*
 * Supplies the starting values, creating the default preset from an embedded text when it has no
 * entry on disk and then reading them back from the file.
 */
#include "DefaultPreset.h"

#include "PresetFiles.h"
#include "PresetFolders.h"

#include "tarvel_resources_presets.h"

namespace Tarvel::Presets {

std::string_view embeddedDefaultPresetText() noexcept
{
    return {TarvelResources::presets_Default_tarvelpreset, TarvelResources::presets_Default_tarvelpreset_size};
}

std::optional<PresetValues> loadDefaultPresetValues()
{
    const auto folder = presetsFolder();
    if (folder == juce::File())
        return std::nullopt;
    if (!folder.isDirectory())
        folder.createDirectory();

    const auto file = defaultPresetFile(folder);
    // An existing entry is never touched, whatever it holds.
    if (!file.exists())
        replacePresetFileWithCrLfText(file, std::string(embeddedDefaultPresetText()));

    // The write result is not checked; a failed write ends here as a file that cannot be read.
    return readPresetFile(file);
}

} // namespace Tarvel::Presets
