/*
 * Turns the host's CLAP transport event into the position JUCE processors ask a play head for.
 * update() stores a copy of the event at the start of a block, and getPosition() converts that
 * copy through toPositionInfo() on each request. Fields the host did not flag as present stay
 * unset.
 */
#include "ClapPlayHead.h"

namespace TarvelClap {
namespace {

double beats(clap_beattime t) noexcept
{
    // CLAP times are fixed-point integers scaled by this factor, so a stored value of 2.5 *
    // CLAP_BEATTIME_FACTOR gives 2.5.
    return static_cast<double>(t) / static_cast<double>(CLAP_BEATTIME_FACTOR);
}

double seconds(clap_sectime t) noexcept
{
    return static_cast<double>(t) / static_cast<double>(CLAP_SECTIME_FACTOR);
}

} // namespace

void ClapPlayHead::update(const clap_event_transport_t* transport) noexcept
{
    hasTransport = transport != nullptr;
    if (hasTransport)
        current = *transport;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ClapPlayHead::getPosition() const
{
    if (!hasTransport)
        return {};
    return toPositionInfo(current);
}

juce::AudioPlayHead::PositionInfo ClapPlayHead::toPositionInfo(const clap_event_transport_t& t) noexcept
{
    PositionInfo info;
    const uint32_t flags = t.flags;
    if (flags & CLAP_TRANSPORT_HAS_TEMPO)
        info.setBpm(t.tempo);
    if (flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE)
        info.setTimeSignature(TimeSignature{static_cast<int>(t.tsig_num), static_cast<int>(t.tsig_denom)});
    // The loop points are in beats, so they are filled in with a beats timeline alone, while
    // isLooping below is set regardless.
    if (flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) {
        info.setPpqPosition(beats(t.song_pos_beats));
        info.setPpqPositionOfLastBarStart(beats(t.bar_start));
        info.setBarCount(static_cast<int64_t>(t.bar_number));
        if (flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE)
            info.setLoopPoints(LoopPoints{beats(t.loop_start_beats), beats(t.loop_end_beats)});
    }
    if (flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE)
        info.setTimeInSeconds(seconds(t.song_pos_seconds));
    info.setIsPlaying((flags & CLAP_TRANSPORT_IS_PLAYING) != 0);
    info.setIsRecording((flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
    info.setIsLooping((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);
    return info;
}

} // namespace TarvelClap
