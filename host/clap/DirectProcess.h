// A processor that can run straight on the host's channels implements this next
// to juce::AudioProcessor. The CLAP wrapper then calls it instead of processBlock:
// the inputs stay where the host put them (no copy onto the outputs first, no
// juce::AudioBuffer), and the wrapper takes no callback lock. Such a processor is
// safe on its own against the main thread's state loads, program and parameter
// changes while a block runs, and neither it nor its editor relies on
// getCallbackLock() or suspendProcessing() to keep the audio thread out.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace TarvelClap {

class DirectProcess {
public:
    virtual ~DirectProcess() = default;

    // Audio thread. `frames` samples of `channels` channels from the inputs into the
    // outputs. An input may be null (silence) or the output of its own channel (in
    // place); several channels may read one input. The outputs are distinct, never null,
    // and none of them is another channel's input. midi holds the host's events for
    // these samples, all at the first one, and holds the processor's events on return.
    virtual void processDirect(const float* const* inputs, float* const* outputs, int channels, uint32_t frames,
                               juce::MidiBuffer& midi) = 0;
};

} // namespace TarvelClap
