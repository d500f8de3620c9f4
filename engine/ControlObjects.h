// The top-level patcher's small control objects: the memories of the Global
// Mode fan-out, the channel-mode object and the stage mute rules. Plain data
// and pure decisions; the patcher applies them to its stages (audio thread).
#pragma once

#include <optional>

namespace Tarvel {

// What the Global Mode fan-out and its six linked setters remember. A feed
// is Global Mode + 1: 1 in Original, 2 in Extended.
struct GlobalModeMemory {
    double syncFeed = 1, fxRouteFeed = 1, noiseFeed = 1, dryFeed = 1, channelFeed = 1;
    double syncRaw = 0, syncLimited = 1;     // 0..2 as set, and clamped to 0..1
    double fxRouteRaw = 0, fxRouteLimited = 0;
    double driveRaw = 0, driveLimited = 0;   // 0..3 as set, and clamped to 1..3
    double channelRaw = 0;
    double lastDry = 0, lastNoise = 0;       // normalised
    double driveRouting = 0;                 // 2 in Original, 0 in Extended
    double tremoloHardware = 0;              // 1 in Original, 0 in Extended
    double mode = 0;                         // the last Global Mode fanned out
};

// The channel-mode object: 0 Mono->Mono, 1 Mono->Stereo, 2 Stereo->Stereo.
struct ChannelModeSettings {
    double rightInputSelector; // 0 silence, 1 in1, 2 in2
    bool rightRoutingMuted;
    double output2Selector;    // 1 left main signal, 2 right main signal
    double reported;
};

// std::nullopt for any other value: the settings stay as they are.
inline std::optional<ChannelModeSettings> channelModeSettings(double value) noexcept
{
    if (value == 0.0)
        return ChannelModeSettings{0.0, true, 1.0, 1.0};
    if (value == 1.0)
        return ChannelModeSettings{1.0, false, 2.0, 2.0};
    if (value == 2.0)
        return ChannelModeSettings{2.0, false, 2.0, 2.0};
    return std::nullopt;
}

// Inputs of the stage mute rules.
struct StageMuteInputs {
    double tremoloOn = 0; // T: normalised Tremolo Bypass
    double reverbOn = 0;  // R: normalised Reverb Bypass
    double tails = 0;     // L
    double driveMode = 0; // D: the drive-and-routing value
    double channel = 0;   // K: the channel-mode value
};

// Mute flags, [0] left channel, [1] right channel; 1 = muted.
struct StageMuteFlags {
    int tremolo[2] = {0, 0};
    int reverb[2] = {1, 1};
    int drive[2] = {1, 1};
};

struct StageMuteDecision {
    StageMuteFlags flags;
    // What the tail timer receives: 1 starts it (reverb disengaged with tails
    // on), 0 stops it, -1 nothing.
    int tailTimer = -1;
};

// The rules in their order; values between the switch positions change nothing
// for their own stage. Mono (K = 0) keeps the right channel's stages muted.
inline StageMuteDecision decideStageMutes(const StageMuteInputs& in, StageMuteFlags flags) noexcept
{
    const bool mono = in.channel == 0.0;
    if (in.tremoloOn == 1.0) {
        flags.tremolo[0] = 0;
        flags.tremolo[1] = mono ? 1 : 0;
    } else if (in.tremoloOn == 0.0) {
        flags.tremolo[0] = flags.tremolo[1] = 1;
    }
    if (in.reverbOn == 1.0) {
        flags.reverb[0] = 0;
        flags.reverb[1] = mono ? 1 : 0;
    } else if (in.reverbOn == 0.0 && in.tails == 0.0) {
        flags.reverb[0] = flags.reverb[1] = 1;
    } // disengaged with tails on: the reverbs ring on until the tail timer mutes them
    int tail = -1;
    if (in.tails == 1.0)
        tail = in.reverbOn == 0.0 ? 1 : 0;
    if (in.driveMode != 0.0) {
        flags.drive[0] = 0;
        flags.drive[1] = mono ? 1 : 0;
    } else {
        flags.drive[0] = flags.drive[1] = 1;
    }
    if (in.tremoloOn == 0.0 && in.reverbOn == 0.0)
        flags.drive[0] = flags.drive[1] = 1;
    return {flags, tail};
}

} // namespace Tarvel
