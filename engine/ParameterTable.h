// The plug-in's 21 parameters: ids (also the names), ranges, initial values,
// steps, start-up order, constraint and normalisation. Shared by the
// top-level patcher, the host parameters (through the core object) and the
// editor. Pure functions of the table: safe on any thread.
#pragma once

#include "PatcherInterface.h"

#include <array>

namespace Patchkit {

namespace Param {
enum : Index {
    GlobalMode = 0, Intensity, Speed, Volume, Dwell, Reverb, TremoloMode, ReverbMode, TremoloBypass, ReverbBypass,
    SyncMode, FxRoute, Tails, Dry, Drive, Gain, Noise, ChannelMode, Phase, Tap, TapTempo,
    Count
};
} // namespace Param

struct ParameterSpec {
    const char* id;
    double minimum;
    double maximum;
    double initialValue;
    int steps;
    int order;                 // start-up order: lower first, equal orders by index
    const char* displayOrder;
    const char* serialId;
    const char* constrainFunc;
    // These setters announce a state change before passing the value on (the others after).
    bool announceBeforePassOn;
};

inline constexpr std::array<ParameterSpec, Param::Count> kParameterTable{{
    {"Global Mode", 0, 1, 0, 2, 20, "1", "param_s04", "param_01_value_constrain", true},
    {"Intensity", 0, 100, 80, 101, 0, "2", "param_s18", "param_08_value_constrain", false},
    {"Speed", 0, 100, 45, 101, 0, "3", "param_s17", "param_06_value_constrain", false},
    {"Volume", 0, 100, 80, 101, 0, "4", "param_s14", "param_07_value_constrain", false},
    {"Dwell", 0, 100, 85, 101, 0, "5", "param_s21", "param_05_value_constrain", false},
    {"Reverb ", 0, 100, 50, 101, 0, "6", "param_s20", "param_09_value_constrain", false},
    {"Tremolo Mode", 0, 1, 0, 2, 0, "7", "param_s16", "param_13_value_constrain", false},
    {"Reverb Mode", 0, 1, 0, 2, 0, "8", "param_s19", "param_14_value_constrain", false},
    {"Tremolo Bypass", 0, 1, 1, 2, 0, "9", "param_s11", "param_15_value_constrain", false},
    {"Reverb Bypass", 0, 1, 1, 2, 0, "10", "param_s15", "param_16_value_constrain", false},
    {"Sync Mode", 0, 2, 0, 3, 1, "11", "param_s12", "param_02_value_constrain", true},
    {"FX Route", 0, 2, 0, 3, 2, "12", "param_s13", "param_12_value_constrain", true},
    {"Tails", 0, 1, 1, 2, 0, "13", "param_s05", "param_18_value_constrain", true},
    {"Dry", 0, 100, 100, 101, 0, "14", "param_s06", "param_20_value_constrain", false},
    {"Drive", 0, 3, 2, 4, 3, "15", "param_s10", "param_04_value_constrain", true},
    {"Gain", 0, 100, 30, 101, 0, "16", "param_s02", "param_10_value_constrain", false},
    {"Noise", 0, 100, 0, 101, 0, "17", "param_s03", "param_19_value_constrain", false},
    {"Channel Mode", 0, 2, 0, 3, 0, "18", "param_s08", "param_21_value_constrain", true},
    {"Phase", 0, 100, 0, 101, 0, "19", "param_s09", "param_03_value_constrain", false},
    {"Tap", 0, 1, 0, 2, 0, "20", "param_s07", "param_11_value_constrain", false},
    {"Tap Tempo", 20, 500, 120, 48000, 0, "21", "param_s01", "param_17_value_constrain", false},
}};

// Clamp to the range and round to an integer (halves away from zero); Tap Tempo
// snaps to multiples of 480/47999 counted from 0. NaN counts as the minimum.
ParameterValue constrainParameter(Index index, ParameterValue value);
// Range to 0..1, rounded to the parameter's steps.
ParameterValue parameterToNormalized(Index index, ParameterValue value);
// 0..1 (clamped) to the range, rounded to the parameter's steps.
ParameterValue parameterFromNormalized(Index index, ParameterValue normalized);
void fillParameterInfo(Index index, ParameterInfo& info);

// Parameter indices in start-up order: by "order", equal orders by index.
std::array<Index, Param::Count> parameterStartupOrder();
// The order in which setState applies a state: Global Mode last, after its linked parameters.
inline constexpr std::array<Index, Param::Count> kStateApplyOrder{
    Param::Phase, Param::Dwell, Param::Speed, Param::Volume, Param::Intensity, Param::Reverb, Param::Gain,
    Param::Tap, Param::TremoloMode, Param::ReverbMode, Param::TremoloBypass, Param::ReverbBypass, Param::TapTempo,
    Param::Tails, Param::Noise, Param::Dry, Param::ChannelMode, Param::SyncMode, Param::FxRoute, Param::Drive,
    Param::GlobalMode};

} // namespace Patchkit
