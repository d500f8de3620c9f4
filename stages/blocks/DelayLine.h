// Circular delay line over a power-of-two buffer, indexed by masking.
// The line never allocates: its owner attaches storage (a data reference's
// samples) in prepare and reattaches it when that buffer moves. Without
// storage every read gives 0 and every write is skipped.
// Per sample: read(s) first, then write(x), then step(). reset() zeroes the
// samples and keeps the indices unless they lie at or beyond the maximum delay.
#pragma once

#include "VectorMath.h"

#include "host/patchkit/Types.h"

#include <cstdint>

namespace Tarvel {

class DelayLine {
public:
    using Index = Patchkit::Index;

    // size must be a power of two (or 0 with no storage); maxDelay < size.
    void attach(double* samples, Index size, Index maxDelayInSamples) noexcept
    {
        const bool usable = samples != nullptr && size >= 2 && (size & (size - 1)) == 0;
        buffer = usable ? samples : nullptr;
        length = usable ? size : 0;
        mask = usable ? size - 1 : 0;
        maxDelay = usable ? (maxDelayInSamples < size ? maxDelayInSamples : size - 1) : 0;
        if (reader >= length || writer >= length) {
            reader = 0;
            writer = 0;
        }
    }

    void reset() noexcept
    {
        for (Index i = 0; i < length; ++i)
            buffer[i] = 0.0;
        resetIndices();
    }

    // reset() for samples known to be zero already (fresh storage, or nothing
    // written since the last reset): the indices alone.
    void resetIndices() noexcept
    {
        if (reader >= maxDelay || writer >= maxDelay) {
            reader = 0;
            writer = 0;
        }
    }

    bool hasStorage() const noexcept { return buffer != nullptr; }
    Index size() const noexcept { return length; }
    Index maximumDelay() const noexcept { return maxDelay; }

    // Linear interpolation at a fractional delay. Before this sample's write
    // the shortest delay is 1 (the previous sample); after it, 0.
    double read(double delay) const noexcept { return buffer != nullptr ? readStored(delay) : 0.0; }

    // read() for inner loops whose owner checked hasStorage() once.
    double readStored(double delay) const noexcept
    {
        return interpolate(buffer, mask, static_cast<double>(static_cast<int64_t>(reader + length)) - limit(delay));
    }

    // Linear interpolation between samples[floor(position)] and the one after it, indices
    // wrapped by mask: read()'s arithmetic, for loops that run several lines on one index.
    // Positive positions only (truncation is then the floor); signed conversions give the
    // same values (all far below 2^53) without the unsigned fix-ups.
    static double interpolate(const double* samples, Index mask, double position) noexcept
    {
        const auto i = static_cast<int64_t>(position);
        const double frac = position - static_cast<double>(i);
        const double a = samples[static_cast<Index>(i) & mask];
        const double b = samples[static_cast<Index>(i + 1) & mask];
        return a + frac * (b - a);
    }

    // Third-order Lagrange interpolation at a fractional delay, flatter and
    // better in phase than read() near the top of the band. Called after this
    // sample's write; delays below 1 fall back to read().
    double readCubic(double delay) const noexcept { return readCubic(cubicReadAfterWrite(delay)); }

    // readCubic() at one delay through a whole loop (every read after that
    // sample's write): the taps and their weights are worked out once.
    struct CubicRead {
        double delay = 0;   // as limited
        bool linear = true; // below 1 or too near the end: read() instead
        Index back = 0;     // k - 1
        double w0 = 0, w1 = 0, w2 = 0, w3 = 0;
    };
    CubicRead cubicReadAfterWrite(double delay) const noexcept
    {
        CubicRead c;
        c.delay = limitTo(delay, 0.0); // as limit() gives it after the write
        c.linear = c.delay < 1.0 || c.delay + 2.0 > longestDelay();
        if (c.linear)
            return c;
        const auto k = static_cast<Index>(c.delay);
        const double d = c.delay - static_cast<double>(k) + 1.0;
        const double dm1 = d - 1.0, dm2 = d - 2.0, dm3 = d - 3.0;
        c.back = k - 1;
        c.w0 = -dm1 * dm2 * dm3 / 6.0;
        c.w1 = d * dm2 * dm3 * 0.5;
        c.w2 = d * dm1 * dm3 * 0.5;
        c.w3 = d * dm1 * dm2 / 6.0;
        return c;
    }
    // The same value as readCubic(delay) for the delay c was made for.
    double readCubic(const CubicRead& c) const noexcept
    {
        if (buffer == nullptr)
            return 0.0;
        if (c.linear)
            return read(c.delay);
        const Index newest = reader + length - c.back;
        return c.w0 * buffer[newest & mask] + c.w1 * buffer[(newest - 1) & mask] - c.w2 * buffer[(newest - 2) & mask] +
               c.w3 * buffer[(newest - 3) & mask];
    }

    // write(in[i]), out[i] = readCubic(c), step() for n samples: the same sums,
    // the same values. The first samples' taps reach into the stored history;
    // from sample c.back + 3 on every tap lies in `in` and is read from there,
    // in SIMD lanes (a fresh copy would be read back before its stores are
    // done, and wide reads of narrow fresh stores stall), and the block is
    // stored afterwards. For a cubic read (c not linear) reaching no further
    // back than cubicBlockReach, storage of at least cubicBlockShortestStorage;
    // in and out must not overlap.
    static constexpr Index cubicBlockReach = 16;
    static constexpr Index cubicBlockShortestStorage = 256;
    bool canWriteAndReadCubic(const CubicRead& c) const noexcept
    {
        return buffer != nullptr && !c.linear && c.back + 3 < cubicBlockReach && length >= cubicBlockShortestStorage;
    }
    void writeAndReadCubic(const double* in, double* out, Index n, const CubicRead& c) noexcept
    {
        auto weighted = [&c](double x0, double x1, double x2, double x3) {
            return c.w0 * x0 + c.w1 * x1 - c.w2 * x2 + c.w3 * x3;
        };
        // Sample k of the block (k < 0: the history) for the first samples.
        const Index reach = c.back + 3;
        auto sampleAt = [&](Index i, Index tapsBack) {
            return i >= c.back + tapsBack ? in[i - c.back - tapsBack] : buffer[(reader + length + i - c.back - tapsBack) & mask];
        };
        const Index head = n < reach ? n : reach;
        for (Index i = 0; i < head; ++i)
            out[i] = weighted(sampleAt(i, 0), sampleAt(i, 1), sampleAt(i, 2), sampleAt(i, 3));
        // The rest from the block itself (the same sums in lanes).
        const double weights[] = {c.w0, c.w1, c.w2, c.w3};
        if (head < n)
            VectorMath::fourTaps(in + (head - c.back), out + head, n - head, weights);
        // The block into the storage, in runs up to its end (a block longer
        // than the storage leaves its last samples there, as writes one by one would).
        Index at = reader;
        for (Index done = 0; done < n;) {
            const Index run = n - done < length - at ? n - done : length - at;
            for (Index i = 0; i < run; ++i)
                buffer[at + i] = in[done + i];
            done += run;
            at = (at + run) & mask;
        }
        moveTo(at);
    }

    // Whole-sample read with the same limits as read().
    double readAt(Index delay) const noexcept
    {
        if (buffer == nullptr)
            return 0.0;
        if (delay > maxDelay)
            delay = maxDelay;
        if (delay == 0 && reader != writer)
            delay = 1;
        return buffer[(reader + length - delay) & mask];
    }

    // Unchecked whole-sample read for inner loops: delay <= maximumDelay(),
    // storage present, called after this sample's write.
    double tap(Index delay) const noexcept { return buffer[(reader - delay) & mask]; }

    void write(double x) noexcept
    {
        writer = reader;
        if (buffer != nullptr)
            buffer[reader] = x;
    }

    void step() noexcept { reader = length != 0 ? (reader + 1) & mask : 0; }

    // For a loop that runs several lines of one size on one index: the
    // samples, the read index, and whether this sample's write is still to
    // come (reads then see a shortest delay of 1). moveTo() takes the index
    // the loop ended on, as though it had written and stepped through.
    double* samples() const noexcept { return buffer; }
    Index position() const noexcept { return reader; }
    bool beforeWrite() const noexcept { return reader != writer; }
    void moveTo(Index newReader) noexcept
    {
        writer = (newReader + length - 1) & mask;
        reader = newReader;
    }
    // limit() as it stands before a write: the delay a read() then uses.
    double limitBeforeWrite(double delay) const noexcept { return limitTo(delay, 1.0); }

    // write() then step(), for inner loops whose owner checked hasStorage() once.
    void writeStoredAndStep(double x) noexcept
    {
        writer = reader;
        buffer[reader] = x;
        reader = (reader + 1) & mask;
    }

private:
    double limit(double delay) const noexcept { return limitTo(delay, reader != writer ? 1.0 : 0.0); }
    double longestDelay() const noexcept { return static_cast<double>(static_cast<int64_t>(maxDelay)); }
    double limitTo(double delay, double shortest) const noexcept
    {
        // min then max, as the compares fall: a NaN delay reads at the shortest.
        const double longest = longestDelay();
        const double capped = longest < delay ? longest : delay;
        return shortest < capped ? capped : shortest;
    }


    double* buffer = nullptr;
    Index length = 0;
    Index mask = 0;
    Index maxDelay = 0;
    Index reader = 0;
    Index writer = 0;
};

} // namespace Tarvel
