/*
 * Computes a gain per sample from modulator and depth and multiplies the audio by it. In each
 * block the modulator is thresholded into a square, the number box watches the depth, and the
 * morph amount is rendered; both signals are then smoothed in place and mixed with the sine-shaped
 * gain. The waveform choice takes a detour: a depth report schedules a clock on the engine, and
 * onClock sets the selector that later blocks read. Without an engine the selector therefore stays
 * as it is.
 */
#include "AmplitudeTremolo.h"

#include "stages/blocks/PieceLength.h"

namespace Tarvel {

using namespace Patchkit;

namespace {
constexpr MessageTag tagAssign = tagHash("assign");
constexpr MessageTag tagMode = tagHash("mode");
constexpr MessageTag tagSig = tagHash("sig");
constexpr MessageTag tagMonitor = tagHash("monitor");
constexpr MessageTag tagSetup = tagHash("setup");
} // namespace

// Each id is derived from the member before it, so name, box id and clock id must stay declared in
// this order. The clock uses the same id value as the box.
AmplitudeTremolo::AmplitudeTremolo(const std::string& path)
    : numberBoxName(path + "/number~_obj-5"),
      numberBoxId(tagHash(numberBoxName.c_str())),
      meanClockId(numberBoxId)
{
    isMuted = 1;
    // A report carries a single number, so one slot lets reportMean refill the list without
    // growing it.
    reportPayload.reserve(1);
    registerSignals({&square, &morph, &zeroBuffer, &dummyBuffer});
}

void AmplitudeTremolo::setupObjects() noexcept
{
    depthWatcher.setMode(SignalNumberBox::Mode::Monitor);
    // At selector 1 this source is the morph amount, so holding 0 leaves the pure sine swing.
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
    // The labels are hashes known at compile time, so two tags with equal hashes would not
    // compile. The box id depends on the path and has to be compared at run time.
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
    // The value may also come as a list: the first element counts, the rest is ignored and an
    // empty list changes nothing.
    if (object == numberBoxId && tag == tagSig && !payload.empty())
        depthWatcher.setValue(payload.data()[0]);
}

// The depth reported one longest piece after its sample decides the waveform.
void AmplitudeTremolo::onClock(ClockId id, bool hasValue, ParameterValue value)
{
    if (id != meanClockId || !hasValue)
        return;
    comparedMean = value;
    // A depth of 0.8 selects 2; exactly 0.75 still selects 1.
    selector = (value > morphThreshold ? 1.0 : 0.0) + 1.0;
}

void AmplitudeTremolo::reportMean(double mean, Index at)
{
    EngineInterface* e = engine();
    if (e == nullptr)
        return;
    // After this block whatever its length, at the same sample for every block pattern.
    const double delay = static_cast<double>(at + longestPieceFrames) * 1000.0 * invSampleRate;
    // The delay is in milliseconds: at 48000 Hz a sum of 480 frames gives 480 * 1000 / 48000 = 10.
    // The monitor list below goes out at eventTime itself, without the delay.
    e->scheduleClockWithValue(this, meanClockId, eventTime + delay, mean);
    reportPayload.clear();
    reportPayload.push(mean);
    e->sendList(tagMonitor, numberBoxId, reportPayload, eventTime);
}

void AmplitudeTremolo::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames)
{
    AmplitudeTremolo* const self[] = {this};
    const TremoloLane lane[] = {{inputOr(inputs, numInputs, 0, zeroBuffer.data()), inputOr(inputs, numInputs, 1, zeroBuffer.data()),
                                 inputOr(inputs, numInputs, 2, zeroBuffer.data()), outputOr(outputs, numOutputs, 0, dummyBuffer.data())}};
    processLanes(self, lane, frames);
}

template <std::size_t N>
void AmplitudeTremolo::processLanes(AmplitudeTremolo* const (&stages)[N], const TremoloLane (&lanes)[N], Index n) noexcept
{
    for (std::size_t k = 0; k < N; ++k) {
        AmplitudeTremolo& t = *stages[k];
        const double* m = lanes[k].modulator;
        const double* d = lanes[k].depth;
        t.beginBlockNow(n);
        // A modulator of exactly 0 counts as low.
        for (Index i = 0; i < n; ++i)
            t.square[i] = m[i] > 0.0 ? 1.0 : 0.0;

        // The watcher's output is not needed. It can go to dummyBuffer even where that is also the
        // stage's output, because out is written later, in the last loop.
        const SignalNumberBox::Report report = t.depthWatcher.process(d, t.dummyBuffer, n);
        if (report.due)
            t.reportMean(report.mean, report.at);

        t.selectorSource.render(t.morph, n);
        // Selector 2 replaces the rendered source: depth 0.8 gives (0.8 - 0.75) * 4 = 0.2 and full
        // depth gives 1. At selector 1 the rendered source stays.
        if (t.selector >= 2.0 && t.selector < 3.0) {
            for (Index i = 0; i < n; ++i)
                t.morph[i] = (d[i] - morphThreshold) * 4.0;
        } else if (!(t.selector >= 1.0 && t.selector < 2.0)) {
            for (Index i = 0; i < n; ++i)
                t.morph[i] = 0.0;
        }
    }

    // The square's and the morph's smoothing, the twins' beside them, in one loop.
    OnePoleLowPass::Runner squareRunner[N], morphRunner[N];
    double* square[N];
    double* morph[N];
    for (std::size_t k = 0; k < N; ++k) {
        squareRunner[k] = stages[k]->squareSmoother.runner();
        morphRunner[k] = stages[k]->morphSmoother.runner();
        square[k] = stages[k]->square.data();
        morph[k] = stages[k]->morph.data();
    }
    for (Index i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < N; ++k) {
            // Overwrites the raw values; the mixing loop below relies on finding the smoothed ones
            // here.
            square[k][i] = squareRunner[k](square[k][i]);
            morph[k][i] = morphRunner[k](morph[k][i]);
        }
    }

    for (std::size_t k = 0; k < N; ++k) {
        AmplitudeTremolo& t = *stages[k];
        // Hands the runners' states back, so that the next block's smoothing continues from this
        // one's last sample.
        t.squareSmoother.keep(squareRunner[k], true);
        t.morphSmoother.keep(morphRunner[k], true);
        const TremoloLane& l = lanes[k];
        for (Index i = 0; i < n; ++i) {
            // At depth 0.75 this runs from 1 at modulator 1 down to 1 - 0.5 * 1 * 2 = 0 at
            // modulator -1; at depth 0.375 it stops at 0.5. At depth 1 it would reach about -0.33,
            // but a settled morph of 1 replaces it with the square.
            const double sine = 1.0 - 0.5 * (l.depth[i] / morphThreshold) * (1.0 - l.modulator[i]);
            l.out[i] = l.audio[i] * (sine + (square[k][i] - sine) * morph[k][i]);
        }
        t.sampleCounter += n;
        t.sampleOffset = 0;
    }
}

template void AmplitudeTremolo::processLanes<1>(AmplitudeTremolo* const (&)[1], const TremoloLane (&)[1], Index) noexcept;
template void AmplitudeTremolo::processLanes<2>(AmplitudeTremolo* const (&)[2], const TremoloLane (&)[2], Index) noexcept;

} // namespace Tarvel
