// "tanh" (one per drive stage): the plain hyperbolic-tangent waveshaper,
// one tanh per sample, no gain before or after. Runs only while the drive
// stage leaves it unmuted; no parameters, messages or state.
#pragma once

#include "host/patchkit/PatcherBase.h"

namespace Tarvel {

class TanhSaturator : public Patchkit::PatcherBase {
public:
    TanhSaturator();

    Patchkit::Index inputChannelCount() const override { return 1; }
    Patchkit::Index outputChannelCount() const override { return 1; }

    // Audio thread: input 0 (zeros when absent) -> output 0 (scratch when absent).
    void process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                 Patchkit::Index numOutputs, Patchkit::Index frames) override;

    Patchkit::SampleIndex processedSamples() const noexcept { return sampleCount; }

private:
    Patchkit::SignalBuffer zeroBuffer;
    Patchkit::SignalBuffer scratchBuffer;
    Patchkit::SampleIndex sampleCount = 0; // audio thread only
};

} // namespace Tarvel
