#include "OutputRouting.h"

namespace Tarvel {

using namespace Patchkit;

namespace {
constexpr MessageTag tagSetup = tagHash("setup");
constexpr MessageTag tagValin = tagHash("valin");
constexpr MessageTag tagValout = tagHash("valout");
constexpr MessageTag tagFormat = tagHash("format");
} // namespace

OutputRouting::OutputRouting(const char* instanceName)
    : numberBoxName(std::string(instanceName) + "/number_obj-10"), numberBoxId(tagHash(numberBoxName.c_str()))
{
    name = instanceName;
    isMuted = 1;
    registerSignals({&zeroBuffer, &dummyBuffer});
}

void OutputRouting::change(double RoutingControls::*field, double value, MillisecondTime time) noexcept
{
    setEventTime(time);
    // Changes left from a block this stage did not process (it was muted) are
    // in force from the start of the next one.
    if (pendingCount > 0 && currentTime() != pendingBlockTime) {
        applied = latest;
        pendingCount = 0;
    }
    pendingBlockTime = currentTime();
    latest.*field = value;
    if (pendingCount > 0 && pending[pendingCount - 1].offset == sampleOffset) {
        pending[pendingCount - 1].controls = latest;
    } else if (pendingCount < maxPendingChanges) {
        pending[pendingCount++] = {sampleOffset, latest};
    } else {
        pending[pendingCount - 1].controls = latest; // more changes than room: the last one moves earlier
    }
}

const char* OutputRouting::ownTagName(MessageTag tag) const
{
    switch (tag) {
    case tagSetup: return "setup";
    case tagValin: return "valin";
    case tagValout: return "valout";
    case tagFormat: return "format";
    default: break;
    }
    return tag == numberBoxId ? numberBoxName.c_str() : nullptr;
}

void OutputRouting::onNumber(MessageTag tag, ObjectId object, ParameterValue value)
{
    if (object != numberBoxId)
        return;
    if (tag == tagValin) {
        const double shown = numberBox.set(value);
        if (engineRef != nullptr)
            engineRef->sendNumber(tagValout, numberBoxId, shown, eventTime);
    } else if (tag == tagFormat) {
        numberBox.setFormat(value);
    }
}

void OutputRouting::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames)
{
    beginBlock(frames);
    const Index n = frames;
    fillSignal(dummyBuffer, n, 33.0);
    const double* in[4];
    double* out[4];
    for (Index c = 0; c < 4; ++c) {
        in[c] = c < numInputs && inputs[c] != nullptr ? inputs[c] : zeroBuffer.data();
        out[c] = c < numOutputs && outputs[c] != nullptr ? outputs[c] : dummyBuffer.data();
    }

    // Runs of samples between control changes, each with its own controls.
    // A change stamped beyond this block acts on its last sample.
    auto changeAt = [&](int k) {
        const Int o = pending[k].offset;
        return o < static_cast<Int>(n) ? static_cast<Index>(o) : n - 1;
    };
    int next = 0;
    Index start = 0;
    while (start < n) {
        while (next < pendingCount && changeAt(next) <= start)
            applied = pending[next++].controls;
        const Index end = next < pendingCount ? changeAt(next) : n;
        for (Index i = start; i < end; ++i) {
            const RoutedSample o = routeSample(applied, in[0][i], in[1][i], in[2][i], in[3][i]);
            out[0][i] = o.main;
            out[1][i] = o.driveIn;
            out[2][i] = o.tremoloIn;
            out[3][i] = o.reverbIn;
        }
        start = end;
    }
    applied = latest;
    pendingCount = 0;

    sampleCounter += n;
    sampleOffset = 0;
}

} // namespace Tarvel
