// "TremoloAmplitud": the classic tremolo. Multiplies the audio by a gain that
// follows the modulator as a sine-shaped swing up to 75 % depth and, above it,
// morphs towards a 150 Hz-smoothed square wave. Inputs: audio, modulator
// (-1..1), depth (0..1); one output; no parameters.
// Its number box "<container>/TremoloAmplitud/number~_obj-5" watches the
// depth: each depth it reports comes back one longest piece (longestPieceFrames)
// after its sample as a clock event, which switches the waveform selector
// (above 0.75: morph).
// Messages to the number box: "mode" 1 / 2 (value / monitor mode), "sig"
// (its value). Audio thread only.
#pragma once

#include "TremoloLane.h"

#include "stages/blocks/HeldValueSignal.h"
#include "stages/blocks/OnePole.h"
#include "stages/blocks/SignalNumberBox.h"

#include "host/patchkit/PatcherBase.h"

#include <cstddef>
#include <string>

namespace Tarvel {

class AmplitudeTremolo : public Patchkit::PatcherBase {
public:
    static constexpr double morphThreshold = 0.75;

    // path: this stage's path from the top level, e.g. "Tremolo/TremoloAmplitud".
    explicit AmplitudeTremolo(const std::string& path = "Tremolo/TremoloAmplitud");

    // Start-up values: number box in monitor mode, selector source 0.
    void setupObjects() noexcept;

    Patchkit::Index inputChannelCount() const override { return 3; }
    Patchkit::Index outputChannelCount() const override { return 1; }
    void process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                 Patchkit::Index numOutputs, Patchkit::Index frames) override;
    // process() for N stages at once (the twin channels), their smoothers side by side.
    template <std::size_t N>
    static void processLanes(AmplitudeTremolo* const (&stages)[N], const TremoloLane (&lanes)[N],
                             Patchkit::Index n) noexcept;

    // 1: sine-shaped swing only; 2: morph towards the square by (depth - 0.75) * 4.
    double selectorControl() const noexcept { return selector; }
    const char* numberBoxPath() const noexcept { return numberBoxName.c_str(); }

protected:
    void onPrepare(bool changed) override;
    const char* ownTagName(Patchkit::MessageTag tag) const override;
    void onNumber(Patchkit::MessageTag tag, Patchkit::ObjectId object, Patchkit::ParameterValue value) override;
    void onList(Patchkit::MessageTag tag, Patchkit::ObjectId object, const Patchkit::list& payload) override;
    void onClock(Patchkit::ClockId id, bool hasValue, Patchkit::ParameterValue value) override;

private:
    void reportMean(double mean, Patchkit::Index at);

    const std::string numberBoxName;
    const Patchkit::ObjectId numberBoxId;
    const Patchkit::ClockId meanClockId;

    OnePoleLowPass squareSmoother{150.0};
    OnePoleLowPass morphSmoother{500.0};
    SignalNumberBox depthWatcher;
    HeldValueSignal selectorSource{0.0};
    double comparedMean = 0.0;
    double selector = 1.0; // audio thread only
    Patchkit::list reportPayload;

    Patchkit::SignalBuffer square, morph, zeroBuffer, dummyBuffer;
    Patchkit::SampleIndex sampleCounter = 0;
};

using Subpatcher_277 = AmplitudeTremolo; // "TremoloAmplitud" in "Tremolo"
using Subpatcher_279 = AmplitudeTremolo; // "TremoloAmplitud" in "Tremolo[1]"

} // namespace Tarvel
