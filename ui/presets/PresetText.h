// The preset text: 20 lines "key: value", one per control that stands for a
// parameter ("Tap" has none). Shared by the editor's preset files, the
// clipboard and the signal engine's default-preset load, so it stays free of
// JUCE. Pure functions, any thread.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Tarvel::Presets {

enum class ControlKind { knob, toggle, combo };

struct PresetKey {
    const char* key;     // with its colon and one blank
    const char* control; // component name of the control = parameter id
    ControlKind kind;
};

constexpr std::size_t presetKeyCount = 20;

// In the order every writer emits them.
inline constexpr std::array<PresetKey, presetKeyCount> presetKeys{{
    {"Slider Intensity: ", "Intensity", ControlKind::knob},
    {"Slider Speed: ", "Speed", ControlKind::knob},
    {"Slider Volume: ", "Volume", ControlKind::knob},
    {"Slider Decay: ", "Dwell", ControlKind::knob},
    {"Slider Reverb: ", "Reverb ", ControlKind::knob},
    {"Toggle Tremolo Mode: ", "Tremolo Mode", ControlKind::toggle},
    {"Toggle Reverb Mode: ", "Reverb Mode", ControlKind::toggle},
    {"Footswitch Tremolo: ", "Tremolo Bypass", ControlKind::toggle},
    {"Footswitch Reverb: ", "Reverb Bypass", ControlKind::toggle},
    {"Combo Mode: ", "Global Mode", ControlKind::combo},
    {"Combo Sync: ", "Sync Mode", ControlKind::combo},
    {"Combo Parallel: ", "FX Route", ControlKind::combo},
    {"Combo Tails: ", "Tails", ControlKind::combo},
    {"Slider Dry: ", "Dry", ControlKind::knob},
    {"Combo Analog: ", "Drive", ControlKind::combo},
    {"Slider Gain: ", "Gain", ControlKind::knob},
    {"Slider Noise: ", "Noise", ControlKind::knob},
    {"Combo Stereo: ", "Channel Mode", ControlKind::combo},
    {"Slider Phase: ", "Phase", ControlKind::knob},
    {"Tap Tempo: ", "Tap Tempo", ControlKind::knob},
}};

// Positions in presetKeys, for the application orders.
enum PresetKeyIndex : std::size_t {
    intensityKey, speedKey, volumeKey, dwellKey, reverbKey,
    tremoloModeKey, reverbModeKey, tremoloBypassKey, reverbBypassKey,
    globalModeKey, syncModeKey, fxRouteKey, tailsKey, dryKey, driveKey,
    gainKey, noiseKey, channelModeKey, phaseKey, tapTempoKey,
};

// Position of a key in presetKeys, by control name (presetKeyCount when none).
std::size_t presetKeyIndex(std::string_view controlName) noexcept;

// One value per key, in presetKeys order: a knob's value, a toggle's 0/1, a
// combo box's zero-based item index (-1 for none).
using PresetValues = std::array<double, presetKeyCount>;

inline constexpr const char* clipboardHeader = "Tarvel plugin preset\n----Parameters----\n";

// Lines split at "\n", "\r\n" or a lone "\r"; a line that begins with a key
// sets that key's value (the later line wins), every other line is ignored;
// keys that never occur stay 0. Knob values are always finite. A text in
// which no line carries a key is not a preset: std::nullopt, so that a stray
// paste or a damaged file leaves the controls as they are.
std::optional<PresetValues> parsePresetText(std::string_view text);

// Decimal number as C's atof reads it, but independent of the C locale and
// always finite: NaN gives 0, overflow gives the largest double of its sign,
// underflow gives 0. Leading white space is skipped; 0 when nothing parses.
double parsePresetNumber(std::string_view text) noexcept;

// Decimal integer as C's atoi reads it (white space, sign, digits), saturated
// to the int range instead of overflowing; 0 when there are no digits.
int parsePresetInteger(std::string_view text) noexcept;

// A double as JUCE's String(double) prints it: general notation with six
// significant digits, classic locale ("80", "70.8126", "120.002").
std::string formatPresetNumber(double value);

// The text of one value for its kind: knobs as formatPresetNumber, toggles
// "0"/"1", combo boxes the item index as an integer.
std::string formatPresetValue(ControlKind kind, double value);

// The 20 key lines of values, each followed by "\n".
std::string presetLines(const PresetValues& values);

} // namespace Tarvel::Presets
