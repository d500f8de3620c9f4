// Ramp generator ("line"): a list of segments (target, increment per sample,
// end sample) that the perform step walks sample by sample; the value holds
// once the list has run empty.
// Call prepare before use (it reserves the segment list and sets the rate);
// reset() drops the segments and returns to the initial value. Positions are
// absolute sample counts of the owning patcher (its processed-sample counter).
#pragma once

#include "host/patchkit/List.h"
#include "host/patchkit/Types.h"

namespace Tarvel {

class RampGenerator {
public:
    using Index = Patchkit::Index;
    using SampleIndex = Patchkit::SampleIndex;

    explicit RampGenerator(double defaultRampMs = 10.0, double initialValue = 0.0) noexcept
        : defaultTimeMs(defaultRampMs), initial(initialValue), current(initialValue)
    {
    }

    void prepare(double sampleRate, Index /*maxBlockSize*/ = 0)
    {
        rate = sampleRate;
        segments.reserve(3 * 16); // room for the usual few segments: no growth on the audio thread
        lastList.reserve(8);
    }

    void reset() noexcept
    {
        segments.clear();
        head = 0;
        current = initial;
    }

    // New pairs (target, time in ms) from the sample `counter + offset` on; an
    // odd tail uses the default time. Pending segments are cut at that sample.
    void setRampSegments(const Patchkit::list& pairs, SampleIndex counter, Patchkit::Int offset);

    // Writes n samples starting at absolute sample `counter` (out == nullptr:
    // only moves on, for a ramp nobody reads this block). Returns true when
    // the segment list ran empty during this block (the owner may report it).
    bool perform(double* out, Index n, SampleIndex counter) noexcept
    {
        if (out == nullptr && isSteady())
            return false; // holds, and nobody reads it: nothing to do
        return performSegments(out, n, counter);
    }

    // No segment pending: perform will hold the current value for the whole block.
    bool isSteady() const noexcept { return head >= segments.size(); }
    double value() const noexcept { return current; }
    const Patchkit::list& lastSegmentsList() const noexcept { return lastList; }

private:
    bool performSegments(double* out, Index n, SampleIndex counter) noexcept;
    Index pendingTriples() const noexcept { return (segments.size() - head) / 3; }
    double& field(Index triple, Index k) noexcept { return segments.data()[head + triple * 3 + k]; }
    void compact() noexcept;

    double defaultTimeMs;
    double initial;
    double rate = 44100.0;
    double current;             // audio thread only
    Patchkit::list segments;    // triples (target, increment, end sample)
    Index head = 0;             // first pending value in `segments`
    Patchkit::list lastList;    // the last list received
};

} // namespace Tarvel
