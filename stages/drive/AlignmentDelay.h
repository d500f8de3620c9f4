// The drive stage's clean-path delay: keeps the clean copy aligned with the
// chosen saturator's latency (0 is the input itself; fractional delays are
// interpolated by a cubic). A change of delay crossfades from the old to
// the new read point over 50 ms instead of jumping. The line holds one
// second (power-of-two storage).
// The storage is the owner's data reference: prepare() sizes it and sets the
// crossfade length; reset() zeroes the samples and forgets the current delay.
// Either zeroes the samples only when something was written since they were
// last zero, so a line sized and cleared again before it runs is zeroed once.
#pragma once

#include "blocks/DelayLine.h"
#include "host/patchkit/DataRef.h"

#include <limits>

namespace Tarvel {

class AlignmentDelay {
public:
    using Index = Patchkit::Index;

    // Sizes `storage` for one second at this rate (zero-filled) and attaches it.
    void prepare(double sampleRate, Patchkit::DataRef& storage);
    void reset() noexcept;

    // n samples of in, delayed by `delaySamples` (crossfading after a change), into out.
    void process(const double* in, double* out, Index n, double delaySamples) noexcept;

    Index bufferSize() const noexcept { return line.size(); }
    Index maximumDelay() const noexcept { return line.maximumDelay(); }
    Index crossfadeLength() const noexcept { return static_cast<Index>(fadeLength); }
    double currentDelay() const noexcept { return current; }
    // Re-reads the storage after its data reference moved.
    void reattach(Patchkit::DataRef& storage) noexcept
    {
        line.attach(storage.buffer().data(), storage.buffer().frames(), maxDelay);
        settled = {};
    }

private:
    void clearLine() noexcept;

    Index maxDelay = 0;
    DelayLine line;
    bool written = false; // samples written since the line was last zero
    // audio thread only
    double current = -1;    // -1: no delay chosen yet
    double previous = 0;
    int fadeRemaining = 0;
    int fadeLength = 0;
    // The read of the last settled delay (NaN: none yet; forgotten when the storage changes).
    struct SettledRead {
        double delay = std::numeric_limits<double>::quiet_NaN();
        bool whole = false;
        bool blockwise = false;
        DelayLine::CubicRead tap;
    } settled;
};

} // namespace Tarvel
