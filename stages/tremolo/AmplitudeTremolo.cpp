#include "AmplitudeTremolo.h"

namespace Tarvel {

using namespace Patchkit;

namespace {
constexpr MessageTag tagAssign = tagHash("assign");
constexpr MessageTag tagMode = tagHash("mode");
constexpr MessageTag tagSig = tagHash("sig");
constexpr MessageTag tagMonitor = tagHash("monitor");
constexpr MessageTag tagSetup = tagHash("setup");
} // namespace

AmplitudeTremolo::AmplitudeTremolo(const std::string& path)
    : numberBoxName(path + "/number~_obj-5"),
      numberBoxId(tagHash(numberBoxName.c_str())),
      meanClockId(numberBoxId)
{
    isMuted = 1;
    reportPayload.reserve(1);
    registerSignals({&square, &morph, &zeroBuffer, &dummyBuffer});
}

void AmplitudeTremolo::setupObjects() noexcept
{
    depthWatcher.setMode(SignalNumberBox::Mode::Monitor);
    selectorSource.setHeld(0.0);
}

void AmplitudeTremolo::onPrepare(bool)
{
    squareSmoother.prepare(sr);
    morphSmoother.prepare(sr);
    depthWatcher.prepare(sr);
    selectorSource.prepare(sr, maxBlockFrames);
}

const char* AmplitudeTremolo::ownTagName(MessageTag tag) const
{
    switch (tag) {
    case tagAssign: return "assign";
    case tagMode: return "mode";
    case tagSig: return "sig";
    case tagMonitor: return "monitor";
    case tagSetup: return "setup";
    default: break;
    }
    return tag == numberBoxId ? numberBoxName.c_str() : nullptr;
}

void AmplitudeTremolo::onNumber(MessageTag tag, ObjectId object, ParameterValue value)
{
    if (object != numberBoxId)
        return;
    if (tag == tagMode)
        depthWatcher.setModeMessage(value);
    else if (tag == tagSig)
        depthWatcher.setValue(value);
}

void AmplitudeTremolo::onList(MessageTag tag, ObjectId object, const list& payload)
{
    if (object == numberBoxId && tag == tagSig && !payload.empty())
        depthWatcher.setValue(payload.data()[0]);
}

// The depth reported one longest block after its sample decides the waveform.
void AmplitudeTremolo::onClock(ClockId id, bool hasValue, ParameterValue value)
{
    if (id != meanClockId || !hasValue)
        return;
    comparedMean = value;
    selector = (value > morphThreshold ? 1.0 : 0.0) + 1.0;
}

void AmplitudeTremolo::reportMean(double mean, Index at)
{
    EngineInterface* e = engine();
    if (e == nullptr)
        return;
    // After this block whatever its length, at the same sample for every block pattern.
    const double delay = static_cast<double>(at + maxBlockFrames) * 1000.0 * invSampleRate;
    e->scheduleClockWithValue(this, meanClockId, eventTime + delay, mean);
    reportPayload.clear();
    reportPayload.push(mean);
    e->sendList(tagMonitor, numberBoxId, reportPayload, eventTime);
}

void AmplitudeTremolo::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames)
{
    beginBlock(frames);
    setEventTime(currentTime());
    const double* x = inputOr(inputs, numInputs, 0, zeroBuffer.data());
    const double* m = inputOr(inputs, numInputs, 1, zeroBuffer.data());
    const double* d = inputOr(inputs, numInputs, 2, zeroBuffer.data());
    double* out = outputOr(outputs, numOutputs, 0, dummyBuffer.data());
    const Index n = frames;

    for (Index i = 0; i < n; ++i)
        square[i] = m[i] > 0.0 ? 1.0 : 0.0;
    squareSmoother.process(square, square, n);

    const SignalNumberBox::Report report = depthWatcher.process(d, dummyBuffer, n);
    if (report.due)
        reportMean(report.mean, report.at);

    selectorSource.render(morph, n);
    if (selector >= 2.0 && selector < 3.0) {
        for (Index i = 0; i < n; ++i)
            morph[i] = (d[i] - morphThreshold) * 4.0;
    } else if (!(selector >= 1.0 && selector < 2.0)) {
        for (Index i = 0; i < n; ++i)
            morph[i] = 0.0;
    }
    morphSmoother.process(morph, morph, n);

    for (Index i = 0; i < n; ++i) {
        const double sine = 1.0 - 0.5 * (d[i] / morphThreshold) * (1.0 - m[i]);
        out[i] = x[i] * (sine + (square[i] - sine) * morph[i]);
    }

    sampleCounter += n;
    sampleOffset = 0;
}

} // namespace Tarvel
