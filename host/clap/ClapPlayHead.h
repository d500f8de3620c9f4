// The host's CLAP transport as a JUCE play head. The transport is copied per
// block, so a processor that asks outside process never reads a stale pointer.
#pragma once

#include "ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace TarvelClap {

class ClapPlayHead : public juce::AudioPlayHead {
public:
    // Audio thread, before the processor's block call. nullptr: the host gave none.
    void update(const clap_event_transport_t* transport) noexcept;

    // No transport from the host gives no position information.
    juce::Optional<PositionInfo> getPosition() const override;

    static PositionInfo toPositionInfo(const clap_event_transport_t& transport) noexcept;

private:
    clap_event_transport_t current{}; // audio thread only
    bool hasTransport = false;        // audio thread only
};

} // namespace TarvelClap
