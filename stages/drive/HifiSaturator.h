// "hifi" (one per drive stage): tanh at five times the sample rate. A
// polyphase windowed-sinc interpolator turns each input sample into five,
// each goes through tanh, and the same filter brings the five streams back
// to one sample: 5 tanh and 2 x 5 x 13 = 130 multiply-adds per sample, no
// zero-stuffed samples. Latency: the filters delay by 64 fine samples (12.8
// input samples) and the down-sampler reads fine sample 5 n + 4, so an
// impulse peaks 12 input samples later.
//
// The coefficient table is the analog wrapper's "coeff", reached through
// the parent's parent; this saturator sizes it and fills it on the first
// sample after a change of sample rate or after the drive stage's set-up. The six histories (five
// saturated phase streams and the input times 5) are power-of-two lines of
// 16 samples holding 13, announced under the channel's data-reference
// indices.
#pragma once

#include "blocks/DelayLine.h"
#include "host/patchkit/DataRef.h"
#include "host/patchkit/PatcherBase.h"

#include <array>

namespace Tarvel {

class HifiSaturator : public Patchkit::PatcherBase {
public:
    static constexpr Patchkit::Index historyCount = 6;
    static constexpr Patchkit::Index historyLength = 13;  // requested samples (maximum delay)

    // channel 0 is the first channel ("gen_14_", indices 4..9), 1 the second ("gen_16_", 3..8).
    explicit HifiSaturator(int channel = 0);

    Patchkit::Index inputChannelCount() const override { return 1; }
    Patchkit::Index outputChannelCount() const override { return 2; }

    // Audio thread: input 0 (zeros when absent) -> output 0 (scratch when absent).
    void process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                 Patchkit::Index numOutputs, Patchkit::Index frames) override;

    // A coefficient table for this saturator to fill. Inside a drive stage it is the analog
    // wrapper's "coeff" (found through the parent's parent, re-read on updates of index 2).
    void attachCoefficients(double* table, Patchkit::Index count) noexcept;
    const double* coefficients() const noexcept { return table; }
    Patchkit::Index coefficientCount() const noexcept { return tableCount; }

    // Drive stage set-up: histories to their sizes, coefficients recomputed on the next sample.
    void setupObjects();
    // Raises "coeff" to 65 samples, sizes the six history buffers and announces each under its index.
    void allocateBuffers();

    Patchkit::Index historyIndex(Patchkit::Index history) const noexcept { return firstHistoryIndex + history; }
    const char* historyName(Patchkit::Index history) const noexcept;
    Patchkit::Index dataRefCount() const override { return historyCount; }
    Patchkit::DataRef* dataRef(Patchkit::Index index) override;
    void receiveDataRefUpdate(Patchkit::Index index, Patchkit::MillisecondTime time) override;

    Patchkit::SampleIndex processedSamples() const noexcept { return sampleCount; }

protected:
    void onPrepare(bool changed) override;
    void onClearAudio() noexcept override
    {
        for (DelayLine& history : histories)
            history.reset();
    }

private:
    void setUpHistories();
    Patchkit::DataRef* wrapperCoefficients() const;
    void attachWrapperCoefficients() noexcept;
    void recomputeCoefficients() noexcept;
    double processSample(double x) noexcept;
    double processSampleChecked(double x) noexcept;

    int channelIndex;
    Patchkit::Index firstHistoryIndex;

    Patchkit::SignalBuffer zeroBuffer;
    Patchkit::SignalBuffer scratchBuffer;

    // Histories in table order: phase streams 0..4 after tanh, then the input.
    std::array<Patchkit::DataRef, historyCount> historyRefs;
    std::array<DelayLine, historyCount> histories;

    // "coeff" view and its phase-major copy for the inner loops (audio thread only).
    double* table = nullptr;
    Patchkit::Index tableCount = 0;
    std::array<std::array<double, historyLength>, 5> phaseTaps{};
    bool fastPath = false;

    double previousRate = 0;  // 0: compute on the next sample
    Patchkit::SampleIndex samplesSinceRateChange = 0;
    Patchkit::SampleIndex sampleCount = 0;
};

} // namespace Tarvel
