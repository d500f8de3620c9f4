// A control value turned into a signal at sample accuracy: values set during
// a block are listed per sample up to their offset, the latest one is held
// for the rest of the block and for the blocks after it.
// Call prepare before use (it sizes the per-sample list); reset() empties the
// list and keeps the held value.
#pragma once

#include "DecibelGain.h"

#include "host/patchkit/PatcherBase.h"

#include <cmath>

namespace Tarvel {

class HeldValueSignal {
public:
    using Index = Patchkit::Index;

    explicit HeldValueSignal(double initialValue = 0.0) noexcept : held(initialValue) {}

    void prepare(double /*sampleRate*/, Index maxBlockSize)
    {
        listed.resize(maxBlockSize);
        capacity = maxBlockSize;
        reset();
    }

    void reset() noexcept { count = 0; }

    // The value takes over at `offset` within the current block.
    void set(double value, Patchkit::Int offset) noexcept
    {
        Index at = offset > 0 ? static_cast<Index>(offset) : 0;
        if (at > capacity)
            at = capacity;
        for (Index i = count; i < at; ++i)
            listed[i] = held;
        if (at > count)
            count = at;
        held = value;
    }

    // Sets the value outside of any block (start-up, tests).
    void setHeld(double value) noexcept { held = value; }
    double heldValue() const noexcept { return held; }

    // No per-sample value is listed: the whole next block is the held value.
    bool isConstant() const noexcept { return count == 0; }

    // What render would write at sample i of this block (the list stays).
    double valueAt(Index i) const noexcept { return i < count ? listed.data()[i] : held; }

    // Listed values, then the held value; the list is emptied.
    void render(double* out, Index n) noexcept
    {
        const Index listedCount = count < n ? count : n;
        for (Index i = 0; i < listedCount; ++i)
            out[i] = listed[i];
        for (Index i = listedCount; i < n; ++i)
            out[i] = held;
        count = 0;
    }

    // The same, as a gain from decibels: 10^(dB / 20). A held block costs at
    // most one conversion.
    void renderDecibelsAsGain(double* out, Index n) noexcept
    {
        if (isConstant()) {
            const double gain = heldGain();
            for (Index i = 0; i < n; ++i)
                out[i] = gain;
            return;
        }
        render(out, n);
        for (Index i = 0; i < n; ++i)
            out[i] = std::pow(10.0, out[i] * 0.05);
    }

    // The held value as a gain from decibels (one pow while it holds).
    double heldGain() noexcept { return heldAsGain(held); }

private:
    DecibelGain heldAsGain;
    Patchkit::SignalBuffer listed; // audio thread only
    Index capacity = 0;
    Index count = 0;
    double held;
};

} // namespace Tarvel
