// A processor that wants to know when the host starts and stops calling
// process implements this next to juce::AudioProcessor; the CLAP wrapper calls
// it from start_processing and stop_processing (the audio thread, outside any
// block), and from deactivate when the host skipped stop_processing; and
// blockStarting at the top of each process call, before the host's events.
#pragma once

namespace TarvelClap {

class ProcessingSession {
public:
    virtual ~ProcessingSession() = default;

    virtual void processingStarted() noexcept = 0;
    virtual void processingStopped() noexcept = 0;
    // The thread that calls it runs the block (a host may take another thread of its pool for
    // each block).
    virtual void blockStarting() noexcept = 0;
};

} // namespace TarvelClap
