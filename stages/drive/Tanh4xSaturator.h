// "tanh_4x" (one per drive stage): tanh evaluated at four points per input
// sample between cubic-Hermite interpolated samples, the four saturated
// streams interpolated back to one common instant and averaged, then a DC
// blocker (pole 0.9997). Latency 2.75 samples; four tanh per sample, taken
// for the whole block at once in SIMD lanes; the blocker (and the owner's
// high-pass run inside) over chunks of eight samples, so the output does not
// depend on how the blocks fall. The drive stage clears the interpolation
// history at its set-up; a prepare with a change clears only the DC blocker.
#pragma once

#include "drive/Tanh4xChunks.h"

#include "blocks/OnePole.h"
#include "host/patchkit/PatcherBase.h"

namespace Tarvel {

class Tanh4xSaturator : public Patchkit::PatcherBase {
public:
    Tanh4xSaturator();

    Patchkit::Index inputChannelCount() const override { return 1; }
    Patchkit::Index outputChannelCount() const override { return 1; }

    // Audio thread: input 0 (zeros when absent) -> output 0 (scratch when absent).
    void process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                 Patchkit::Index numOutputs, Patchkit::Index frames) override;

    // process(), then through the owner's high-pass in the same loop: out[i] =
    // s - highPass(s) with s = the saturated sample + 0, the sums the owner
    // would run on the saturated block, worked out over the blocker's chunks
    // (so within rounding of the owner's own loop). The owner's filter is
    // left at the block's last sample; if anything else moved it on since,
    // the chunks start again from where it stands. in and out are blocks of
    // `frames` samples.
    void processThroughHighPass(const double* in, double* out, Patchkit::Index frames, OnePoleLowPass& highPass);

    // Where a block's input may be written before processing it (room for the
    // longest block): passed as `in`, it is not copied again.
    double* inputSlots() noexcept { return extendedInput.data() + 3; }

    // Zeroes the input history, the three streams and the quarter-point value.
    void clearHistory() noexcept;

    Patchkit::SampleIndex processedSamples() const noexcept { return sampleCount; }

protected:
    void onPrepare(bool changed) override;
    void onClearAudio() noexcept override
    {
        clearHistory();
        onPrepare(true); // the DC blocker
    }

private:
    // One block, through the high-pass where one is given.
    void run(const double* in, double* out, Patchkit::Index frames, const Tanh4xKernels::ChunkTaps* highPass);

    // The last three values of a sequence, newest first.
    struct History3 {
        double v1 = 0, v2 = 0, v3 = 0;
        void push(double newest) noexcept { v3 = v2; v2 = v1; v1 = newest; }
    };

    Patchkit::SignalBuffer zeroBuffer;
    Patchkit::SignalBuffer scratchBuffer;
    // The block's input and its interpolated points (saturated in place), each
    // after its history.
    Patchkit::SignalBuffer extendedInput, halfPoints, threeQuarterPoints, fullPoints, quarterPoints;

    // audio thread only
    History3 input;
    History3 halfStream;          // tanh at t = 0.5
    History3 threeQuarterStream;  // tanh at t = 0.75
    History3 fullStream;          // tanh at t = 1
    double quarterValue = 0;      // tanh at t = 0.25 of the previous step
    Tanh4xKernels::TimeChunk chunk;
    Tanh4xKernels::ChunkTaps blockerTaps, highPassTaps;
    double highPassA = 0, highPassOneMinusA = 0; // what highPassTaps were made for
    Patchkit::SampleIndex sampleCount = 0;
};

} // namespace Tarvel
