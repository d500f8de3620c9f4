/*
 * Carries the factory presets as value texts and writes them out as preset files.
 * installFactoryPresets first makes the folders, then turns each table entry into text with
 * factoryPresetText and replaces the file of that name. Values are matched to keys purely by
 * position, so the table depends on the order of presetKeys: a key moved there needs its value
 * moved the same way in every row here.
 */
#include "FactoryPresets.h"

#include "PresetFiles.h"
#include "PresetFolders.h"

namespace Tarvel::Presets {

// Values in presetKeys order: Intensity, Speed, Volume, Decay, Reverb, tremolo
// and reverb levers, tremolo and reverb footswitches, Mode, Sync, Parallel,
// Tails, Dry, Analog, Gain, Noise, Stereo, Phase, Tap Tempo.
const std::array<FactoryPreset, 24> factoryPresets{{
    {"Reverb", "All wet bright reverb", {"100", "50", "50", "61", "100", "1", "0", "0", "1", "1", "2", "1", "0", "0", "0", "31", "0", "2", "14", "120"}},
    {"Reverb", "Ambience bright reverb", {"100", "50", "50", "0", "70.8126", "1", "0", "0", "1", "1", "0", "1", "0", "100", "0", "31", "0", "2", "14", "120.002"}},
    {"Reverb", "Ambience dark reverb", {"100", "50", "50", "1.78697", "70.8126", "1", "1", "0", "1", "1", "0", "1", "0", "100", "0", "31", "0", "2", "14", "120.002"}},
    {"Reverb", "Far away", {"100", "50", "50", "100", "100", "1", "1", "0", "1", "1", "2", "1", "0", "50", "0", "31", "0", "2", "14", "120.002"}},
    {"Reverb", "Long bright reverb", {"100", "50", "50", "85", "77.3798", "1", "0", "0", "1", "1", "0", "1", "0", "100", "0", "31", "0", "2", "14", "120.002"}},
    {"Reverb", "Long dark reverb", {"100", "50", "50", "79.743", "77.3798", "1", "1", "0", "1", "1", "0", "1", "0", "100", "0", "31", "0", "2", "14", "120.002"}},
    {"Reverb", "Medium bright reverb", {"100", "50", "50", "51", "45.2736", "1", "0", "0", "1", "1", "0", "1", "0", "100", "0", "31", "0", "2", "14", "120.002"}},
    {"Reverb", "Medium dark reverb", {"100", "50", "50", "36.3234", "45", "1", "1", "0", "1", "1", "0", "1", "0", "100", "0", "31", "0", "2", "14", "120.002"}},
    {"Reverb", "Short bright reverb", {"100", "50", "50", "10.9453", "59.6899", "1", "0", "0", "1", "1", "0", "1", "0", "100", "0", "31", "0", "2", "14", "120.002"}},
    {"Reverb", "Short dark reverb", {"100", "50", "50", "16.7828", "57.136", "1", "1", "0", "1", "1", "0", "1", "0", "100", "0", "31", "0", "2", "14", "120.002"}},
    {"TremVerb", "Fake delay", {"100", "50", "40", "100", "100", "1", "1", "1", "1", "1", "2", "2", "0", "50", "2", "49", "65", "1", "13.3035", "120"}},
    {"TremVerb", "Gentle TremVerb", {"54", "0", "50", "29.7536", "25.8599", "0", "0", "1", "1", "1", "1", "0", "0", "23", "0", "82", "29", "2", "20", "39.2704"}},
    {"TremVerb", "Slow rotation", {"69.628", "0", "38", "100", "100", "1", "0", "1", "1", "1", "1", "1", "0", "100", "2", "50", "0", "2", "28", "61.8509"}},
    {"TremVerb", "Underwater", {"100", "61.9189", "50", "100", "91", "0", "1", "1", "1", "1", "0", "2", "0", "72", "0", "31", "0", "2", "14", "120"}},
    {"TremVerb", "Warm tremolo + ambience", {"65", "67", "40", "0", "68", "0", "1", "1", "1", "1", "0", "2", "0", "90", "2", "66.5362", "65", "1", "30", "120.002"}},
    {"TremVerb", "Wild western", {"53", "75", "22", "72", "79", "1", "0", "1", "1", "0", "1", "0", "0", "23", "2", "82", "29", "0", "86", "20"}},
    {"Tremolo", "Classic tremolo mono", {"70", "43.4614", "50", "100", "91", "1", "1", "1", "0", "1", "0", "2", "0", "72", "0", "31", "0", "0", "14", "120"}},
    {"Tremolo", "Classic tremolo stereo", {"55", "30", "50", "100", "91", "1", "1", "1", "0", "1", "0", "2", "0", "72", "0", "31", "0", "2", "20", "120.002"}},
    {"Tremolo", "Harmonic tremolo mono", {"92.3628", "24.9843", "50", "100", "91", "0", "1", "1", "0", "1", "0", "2", "0", "72", "0", "31", "0", "0", "14", "120"}},
    {"Tremolo", "Harmonic tremolo stereo", {"100", "15.1493", "50", "100", "91", "0", "1", "1", "0", "1", "0", "2", "0", "72", "0", "31", "0", "2", "81", "120.002"}},
    {"Tremolo", "Ping pong tremolo", {"100", "34.8762", "50", "100", "100", "1", "0", "1", "0", "1", "0", "1", "0", "100", "0", "35", "36", "2", "50", "120.002"}},
    {"Tremolo", "Porque hoy naci", {"69", "79", "50", "100", "100", "1", "0", "1", "0", "1", "0", "1", "0", "100", "0", "35", "36", "0", "0", "120.002"}},
    {"Tremolo", "Square chop tremolo stereo", {"100", "100", "50", "26", "17", "1", "0", "1", "0", "1", "2", "1", "0", "100", "0", "31", "0", "2", "14", "120"}},
    {"Tremolo", "Tap Tremolo Fast", {"71.657", "100", "50", "100", "100", "1", "0", "1", "0", "1", "1", "1", "0", "100", "0", "35", "36", "0", "11.1594", "167.283"}},
}};

// Joins key and value with nothing between them, so whatever separates the two has to be part of
// the key. For the preset "All wet bright reverb" the first line is the first key followed by 100,
// and the fourth is the fourth key followed by 61. The values are texts rather than numbers, so
// 70.8126 reaches the file digit for digit, without rounding or a locale's decimal comma.
std::string factoryPresetText(const FactoryPreset& preset)
{
    std::string text;
    // A row with too few values would still compile and leave null pointers at its end, which must
    // not be appended to a std::string, so each row needs all 20.
    for (std::size_t k = 0; k < presetKeys.size(); ++k) {
        text += presetKeys[k].key;
        text += preset.values[k];
        text += '\n';
    }
    return text;
}

void installFactoryPresets(const juce::File& presets)
{
    if (presets == juce::File())
        return;
    const auto factory = factoryPresetsFolder(presets);
    factory.createDirectory();
    userPresetsFolder(presets).createDirectory();
    // These names have to cover each folder used in the table; a preset in a new group would
    // otherwise have no folder to be written to.
    for (const char* group : {"Reverb", "Tremolo", "TremVerb"})
        factory.getChildFile(group).createDirectory();

    for (const auto& preset : factoryPresets) {
        // The entry "Far away" becomes Reverb/Far away.tarvelpreset under the factory folder.
        // Names have to stay ASCII, which is what juce::String expects of a plain const char
        // pointer, and unique within their folder, or the later entry replaces the earlier file.
        const auto file = factory.getChildFile(preset.folder).getChildFile(juce::String(preset.name) + presetFileExtension);
        // The result is dropped, so one file that cannot be written does not keep the rest from
        // being tried.
        replacePresetFileWithCrLfText(file, factoryPresetText(preset));
    }
}

} // namespace Tarvel::Presets
