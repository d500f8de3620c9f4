/*
 * Turns one channel's input into a clean delayed copy and an offset, amplified copy, sends the
 * second through the unmuted saturator and a high-pass, and mixes both into the output. Control
 * calls, messages and clock events change members that the next process call reads, often through
 * chains of number boxes that also report to the engine. The peak goes the other way: process
 * measures it and schedules a clock, whose handler updates the displays. initialize must run
 * first, because set-up, variant selection and process all dereference the three child saturators.
 */
#include "drive/DriveStage.h"

#include "blocks/VectorMath.h"
#include "host/patchkit/Signals.h"

#include <cmath>

namespace Tarvel {

using Patchkit::Index;
using Patchkit::tagHash;

namespace {

// Indexed by the Object enum: entry i becomes paths[i] and ids[i], so a change of order here must
// be matched there, or messages reach the wrong object.
const char* const objectNames[] = {
    "loadmess_obj-38", "number_obj-29", "number_obj-40", "toggle_obj-10", "toggle_obj-9",  "toggle_obj-27", "number_obj-28",
    "meter~_obj-36",   "number_obj-42", "number_obj-44", "toggle_obj-53", "number~_obj-7", "number~_obj-8"};

// The words that ownTagName can turn back from a hash into text; a tag missing here resolves only
// if it is an object's path.
const char* const tagNames[] = {"assign", "mode",  "setup",  "valin",  "format",
                                "sig",    "monitor", "peak", "valout", "startupbang"};

constexpr Patchkit::MessageTag tagValin = tagHash("valin");
constexpr Patchkit::MessageTag tagFormat = tagHash("format");
constexpr Patchkit::MessageTag tagMode = tagHash("mode");
constexpr Patchkit::MessageTag tagSig = tagHash("sig");
constexpr Patchkit::MessageTag tagStartupBang = tagHash("startupbang");

constexpr double startupOffset = 0.05;
constexpr double levelRampMs = 100.0;
constexpr double meterIntervalSeconds = 0.05;

// The factor 0.05 is 1/20, the amplitude convention: 20 dB gives 10 and -36 dB gives about 0.0158.
inline double decibelsToGain(double db) noexcept { return std::pow(10.0, db * 0.05); }

} // namespace

DriveStage::DriveStage(int channel) : channelIndex(channel == 0 ? 0 : 1)
{
    // The prefix gives each channel its own object paths, and the ids are hashes of the full path,
    // so a message for one channel's box is not taken by the other.
    const std::string prefix = channelIndex == 0 ? "analog[2]/p_obj-21/" : "analog[1]/p_obj-21/";
    for (int i = 0; i < ObjectCount; ++i) {
        paths[i] = prefix + objectNames[i];
        ids[i] = tagHash(paths[i].c_str());
    }
    // Name and index both depend on channelIndex, which the initializer list has already set.
    delayBuffer.setName(delayDataRefName());
    delayBuffer.setType("buffer");
    delayBuffer.setIndex(delayDataRefIndex());
    registerSignals({&zeroBuffer, &scratchBuffer, &cleanSignal, &drivenSignal, &levelSignal, &gainSignal, &tanhOut,
                     &tanh4xOut, &hifiOut, &outputGain, &cleanGain});
}

void DriveStage::initialize()
{
    tanh = createChild<TanhSaturator>("tanh");
    tanh4x = createChild<Tanh4xSaturator>("tanh_4x");
    hifi = createChild<HifiSaturator>("hifi", channelIndex);
}

const char* DriveStage::delayDataRefName() const noexcept
{
    return channelIndex == 0 ? "delaytilde_01_del_bufferobj" : "delaytilde_02_del_bufferobj";
}

// --- set-up ------------------------------------------------------------------

void DriveStage::setupObjects()
{
    for (DisplayNumber* box : {&offsetBox, &negatedOffsetBox, &alignBox, &peakAmplitude, &peakDecibels})
        box->setFormat(6);
    for (Object o : {Number29, Number40, Monitor7, Meter36, Number42, Number44, Monitor8, Number28})
        sendToEngine("setup", o, 1.0);
    // As gains, the held levels are about 0.251 for the output and 0.631 for the clean path.
    outputLevelDb.setHeld(-12.0);
    cleanLevelDb.setHeld(-4.0);
    prepareDelay();
    driveMonitor.setMode(SignalNumberBox::Mode::Monitor);
    makeupMonitor.setMode(SignalNumberBox::Mode::Monitor);
    tanh4x->clearHistory();
    hifi->setupObjects();
}

void DriveStage::prepareDelay()
{
    // The engine is told after the storage has been sized, never before, so that whoever reacts to
    // the notice finds the final buffer. Runs from both setupObjects and onPrepare.
    alignment.prepare(sr, delayBuffer);
    if (engineRef != nullptr)
        engineRef->notifyDataRefUpdated(delayDataRefIndex());
}

void DriveStage::allocateBuffers() { hifi->allocateBuffers(); }

void DriveStage::startupObjects()
{
    // With an engine the offset stays 0 until the clock comes back through onClock.
    if (engineRef != nullptr)
        engineRef->scheduleClock(this, ids[LoadMess38], eventTime);
    else
        emitStartupValue();
}

void DriveStage::onPrepare(bool)
{
    prepareDelay();
    outputLevelDb.prepare(sr, maxBlockFrames);
    cleanLevelDb.prepare(sr, maxBlockFrames);
    levelRamp.prepare(sr, maxBlockFrames);
    driveMonitor.prepare(sr, maxBlockFrames);
    makeupMonitor.prepare(sr, maxBlockFrames);
    // Counted in whole samples: 48000 Hz gives 2400. The countdown restarts here, so a new rate
    // begins with a full interval.
    peakInterval = static_cast<Index>(sr * meterIntervalSeconds);
    peakCountdown = static_cast<Patchkit::Int>(peakInterval);
    dcBlocker.prepare(sr, maxBlockFrames);
}

// --- controls ----------------------------------------------------------------

void DriveStage::setDriveVariant(double variant)
{
    // One row per selector value, compared exactly, so 1.5 matches nothing and leaves all flags as
    // they were. Selecting 2 unmutes tanh_4x and sets the delay to 2.75; selecting 0 afterwards
    // mutes all three, and the clean path keeps 2.75.
    struct Row {
        double variant;
        int tanhMuted, tanh4xMuted, hifiMuted;
        double alignDelay; // < 0: unchanged
    };
    static constexpr Row rows[] = {{0, 1, 1, 1, -1},
                                   {1, 0, 1, 1, tanhLatencySamples},
                                   {2, 1, 0, 1, tanh4xLatencySamples},
                                   {3, 1, 1, 0, hifiLatencySamples}};
    for (const Row& row : rows) {
        if (variant != row.variant)
            continue;
        // The flag is what process tests; the toggle merely mirrors it, showing 1 for a muted
        // saturator.
        tanh->isMuted = row.tanhMuted;
        setToggle(Toggle10, row.tanhMuted);
        tanh4x->isMuted = row.tanh4xMuted;
        setToggle(Toggle9, row.tanh4xMuted);
        hifi->isMuted = row.hifiMuted;
        setToggle(Toggle27, row.hifiMuted);
        // Going through the number box keeps the display, the report and alignDelaySamples in
        // step.
        if (row.alignDelay >= 0)
            setNumberBox(Number28, row.alignDelay);
        return;
    }
}

void DriveStage::setDriveLevel(double target)
{
    // The two-entry list is overwritten in place as target and milliseconds. The ramp is
    // positioned from sampleCount, so the event time has to be set before this call.
    levelPair.data()[0] = target;
    levelPair.data()[1] = levelRampMs;
    levelRamp.setRampSegments(levelPair, sampleCount, sampleOffset);
}

void DriveStage::emitStartupValue() { setNumberBox(Number29, startupOffset); }

// --- display objects ---------------------------------------------------------

DisplayNumber* DriveStage::displayFor(Object which) noexcept
{
    // The start-up object, the meter and the two signal monitors have no display box and give
    // null, which callers treat as nothing to do.
    switch (which) {
    case Number29: return &offsetBox;
    case Number40: return &negatedOffsetBox;
    case Toggle10: return &tanhToggle;
    case Toggle9: return &tanh4xToggle;
    case Toggle27: return &hifiToggle;
    case Number28: return &alignBox;
    case Number42: return &peakAmplitude;
    case Number44: return &peakDecibels;
    case Toggle53: return &signalPresent;
    default: return nullptr;
    }
}

// A number box takes the value at its inlet, reports it and drives what it is wired to.
void DriveStage::setNumberBox(Object which, double value)
{
    DisplayNumber* box = displayFor(which);
    if (box == nullptr)
        return;
    // Everything downstream uses the value the box returns, not the raw argument, so the signal
    // path agrees with what was reported. The recursion below is finite: 29 leads to 40, and 42
    // leads to 44 and then to toggle 53.
    const double stored = box->set(value);
    report(which, stored);
    switch (which) {
    case Number29:
        offset = stored;
        setNumberBox(Number40, stored * -1.0);
        break;
    case Number28:
        alignDelaySamples = stored;
        break;
    case Number42:
        // An amplitude of 0.5 gives about -6.02 dB. Zero has no logarithm, so it becomes -999,
        // which also falls below the -30 dB limit and turns toggle 53 off.
        setNumberBox(Number44, stored > 0 ? 20.0 * std::log10(stored) : -999.0);
        break;
    case Number44:
        setToggle(Toggle53, stored >= -30.0 && stored <= 100.0 ? 1.0 : 0.0);
        break;
    default:
        break;
    }
}

void DriveStage::setToggle(Object which, double value)
{
    if (DisplayNumber* toggle = displayFor(which))
        report(which, toggle->set(value));
}

void DriveStage::report(Object which, double value) { sendToEngine("valout", which, value); }

void DriveStage::sendToEngine(const char* tag, Object which, double value)
{
    // Without an engine the report is dropped, but the boxes and the values they drive have still
    // changed.
    if (engineRef != nullptr)
        engineRef->sendNumber(tagHash(tag), ids[which], value, eventTime);
}

int DriveStage::objectFor(Patchkit::ObjectId id) const noexcept
{
    for (int i = 0; i < ObjectCount; ++i)
        if (ids[i] == id)
            return i;
    return -1;
}

const char* DriveStage::ownTagName(Patchkit::MessageTag tag) const
{
    // Tag words and object paths are hashed alike, so an unknown hash is tried against both before
    // null is returned.
    for (const char* text : tagNames)
        if (tagHash(text) == tag)
            return text;
    const int object = objectFor(tag);
    return object >= 0 ? paths[object].c_str() : nullptr;
}

void DriveStage::onNumber(Patchkit::MessageTag tag, Patchkit::ObjectId id, Patchkit::ParameterValue value)
{
    const int object = objectFor(id);
    if (object < 0)
        return;
    const auto which = static_cast<Object>(object);
    if (tag == tagValin) {
        // A value sent to number box 29 or 28 does reach the audio, as the offset or the clean
        // delay. Objects without a display fall into setNumberBox and are ignored there.
        if (which == Toggle10 || which == Toggle9 || which == Toggle27 || which == Toggle53)
            setToggle(which, value); // the display only: the muted flags follow the selector
        else
            setNumberBox(which, value);
    } else if (tag == tagFormat) {
        if (DisplayNumber* box = displayFor(which))
            box->setFormat(value);
    } else if (tag == tagMode) {
        if (which == Monitor7)
            driveMonitor.setModeMessage(value);
        else if (which == Monitor8)
            makeupMonitor.setModeMessage(value);
    } else if (tag == tagSig) {
        if (which == Monitor7)
            driveMonitor.setValue(value);
        else if (which == Monitor8)
            makeupMonitor.setValue(value);
    }
}

void DriveStage::onList(Patchkit::MessageTag tag, Patchkit::ObjectId id, const Patchkit::list& payload)
{
    // A list counts as its first number; an empty one, or one with another tag, is ignored.
    if (tag == tagSig && !payload.empty())
        onNumber(tag, id, payload.data()[0]);
}

void DriveStage::onBang(Patchkit::MessageTag tag, Patchkit::ObjectId id)
{
    // Has the same effect as the start-up clock: it puts the offset back to 0.05 even if number
    // box 29 was changed since.
    if (tag == tagStartupBang && id == ids[LoadMess38])
        emitStartupValue();
}

void DriveStage::onClock(Patchkit::ClockId id, bool hasValue, Patchkit::ParameterValue value)
{
    // The meter's clock carries the peak measured by trackPeak; passing it to box 42 updates the
    // decibel box and the signal toggle too.
    if (id == ids[LoadMess38])
        emitStartupValue();
    else if (id == ids[Meter36] && hasValue)
        setNumberBox(Number42, value);
}

void DriveStage::receiveDataRefUpdate(Patchkit::Index index, Patchkit::MillisecondTime time)
{
    setEventTime(time);
    if (index == delayDataRefIndex())
        alignment.reattach(delayBuffer);
    // The children are told of every index, including the delay line's own, and decide for
    // themselves whether it concerns them.
    for (const auto& child : childList())
        child->receiveDataRefUpdate(index, time);
}

// --- signal ------------------------------------------------------------------

// Peak of the saturator input over 50 ms (blockPeak: the running peak with
// this block's samples); at the end of an interval the value goes to the
// display chain at the block's end.
void DriveStage::trackPeak(double blockPeak, Index n) noexcept
{
    peak = blockPeak;
    // Blocks are counted whole, so an interval ends at a block boundary. With 2400 samples and
    // blocks of 512, the fifth block brings the countdown to -160 and triggers the report; the
    // overshoot is not carried into the next interval.
    peakCountdown -= static_cast<Patchkit::Int>(n);
    if (peakCountdown <= 0) {
        if (engineRef != nullptr)
            engineRef->scheduleClockWithValue(this, ids[Meter36], eventTime + static_cast<double>(n) * invSampleRate * 1000.0,
                                              peak);
        peak = 0;
        peakCountdown = static_cast<Patchkit::Int>(peakInterval);
    }
}

void DriveStage::process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                         Patchkit::Index numOutputs, Patchkit::Index n)
{
    beginBlock(n);
    if (n == 0)
        return;
    // An absent input reads zeros and an absent output writes to scratch, so the delay, filter and
    // ramp still advance. x is read for the last time before mix first writes out, an order that
    // matters if both point to the same buffer.
    const double* x = inputOr(inputs, numInputs, 0, zeroBuffer.data());
    double* out = outputOr(outputs, numOutputs, 0, scratchBuffer.data());

    alignment.process(x, cleanSignal, n, alignDelaySamples);
    // Held output and clean levels cost one gain each; moving ones a gain per sample.
    const bool levelsHeld = outputLevelDb.isConstant() && cleanLevelDb.isConstant();
    // If either level moves, both are rendered, because mix then reads both gains from their
    // lists.
    if (!levelsHeld) {
        outputLevelDb.renderDecibelsAsGain(outputGain, n);
        cleanLevelDb.renderDecibelsAsGain(cleanGain, n);
    }

    // Drive and make-up gains from the level ramp: the make-up falls as the
    // drive rises. A settled ramp costs two pow once (and holds its value
    // without writing it out).
    // The 4x saturator on its own (Original) takes the driven signal where
    // it keeps its input, so that it need not copy it there.
    const bool tanh4xAlone = tanh4x->isMuted == 0 && tanh->isMuted != 0 && hifi->isMuted != 0;
    double* driven = tanh4xAlone ? tanh4x->inputSlots() : drivenSignal.data();
    // Taken once, before perform can finish the ramp, so that the gains computed here and the ones
    // mix chooses come from the same source.
    const bool steady = levelRamp.isSteady();
    if (!steady)
        levelRamp.perform(levelSignal, n, sampleCount);
    // At level 0 the drive is -36 dB and the make-up +36 dB; at 0.7 they are 0.4 dB (about 1.047)
    // and 10.8 dB (about 3.47). The steady branch repeats both formulas, so a change must be made
    // in both places or the gain jumps when a ramp settles.
    auto driveGain = [](double level) { return decibelsToGain(52.0 * level - 36.0); };
    auto makeupGain = [](double level) { return decibelsToGain(36.0 - 36.0 * level); };
    double heldMakeup = 0;
    if (steady) {
        const double level = levelRamp.value();
        const double drive = steadyDriveGain(52.0 * level - 36.0);
        heldMakeup = steadyMakeupGain(36.0 - 36.0 * level);
        trackPeak(VectorMath::offsetScaledWithPeak(x, offset, drive, driven, n, peak), n);
    } else {
        for (Index i = 0; i < n; ++i) {
            // The offset is added before the gain, so the bias grows with the drive: silence at
            // level 0.7 gives about 0.052.
            driven[i] = (x[i] + offset) * driveGain(levelSignal[i]);
            gainSignal[i] = makeupGain(levelSignal[i]);
        }
        trackPeak(VectorMath::peakMagnitude(driven, n, peak), n);
    }

    // The high-passed saturator output with the make-up and the clean mix:
    // out = (highPassed * makeup + clean * cleanGain) * outputGain.
    const double* clean = cleanSignal.data();
    // highPassedAt must be called exactly once per sample and in rising order, because the version
    // used further down advances the filter on each call.
    auto mix = [&](auto highPassedAt) {
        auto mixWith = [&](auto makeupAt, auto cleanGainAt, auto outputGainAt) {
            for (Index i = 0; i < n; ++i)
                out[i] = (highPassedAt(i) * makeupAt(i) + clean[i] * cleanGainAt(i)) * outputGainAt(i);
        };
        // Both wrap a gain as a function of the index, one ignoring it and one reading a list, so
        // each of the four cases gets a loop without a test per sample.
        auto held = [](double v) { return [v](Index) { return v; }; };
        auto listed = [](const double* v) { return [v](Index i) { return v[i]; }; };
        if (levelsHeld && steady)
            mixWith(held(heldMakeup), held(cleanLevelDb.heldGain()), held(outputLevelDb.heldGain()));
        else if (levelsHeld)
            mixWith(listed(gainSignal), held(cleanLevelDb.heldGain()), held(outputLevelDb.heldGain()));
        else if (steady)
            mixWith(held(heldMakeup), listed(cleanGain), listed(outputGain));
        else
            mixWith(listed(gainSignal), listed(cleanGain), listed(outputGain));
    };

    // The 4x saturator on its own (Original) runs the 10 Hz high-pass in its
    // own chunks, beside its DC blocker.
    if (tanh4xAlone) {
        // This path and the general one use the same dcBlocker, so the filter carries on from its
        // state when the variant changes.
        tanh4x->processThroughHighPass(driven, tanh4xOut, n, dcBlocker);
        const double* highPassed = tanh4xOut.data();
        mix([highPassed](Index i) { return highPassed[i]; });
        sampleCount += n;
        return;
    }

    // The selector lets at most one saturator run; the others read as
    // silence, so the sum of the three is that one's output plus 0 (which
    // only turns -0 into +0).
    const double* drivenIn[] = {drivenSignal.data()};
    auto run = [&](Patchkit::PatcherBase& saturator, double* result) -> const double* {
        if (saturator.isMuted != 0)
            return nullptr;
        double* resultOut[] = {result};
        saturator.process(drivenIn, 1, resultOut, 1, n);
        return result;
    };
    const double* hifiResult = run(*hifi, hifiOut);
    const double* tanhResult = run(*tanh, tanhOut);
    const double* tanh4xResult = run(*tanh4x, tanh4xOut);
    const int running = (hifiResult != nullptr) + (tanhResult != nullptr) + (tanh4xResult != nullptr);
    // With all three muted this stays silence, yet the high-pass below still runs and its state
    // decays while the clean copy is heard.
    const double* saturated = zeroBuffer.data();
    // setDriveVariant cannot lead here; it takes muted flags set directly. Writing the sum over
    // tanh4xOut works because each sample is read before it is replaced.
    if (running > 1) {
        for (Index i = 0; i < n; ++i)
            tanh4xOut[i] = (tanhResult != nullptr ? tanhResult[i] : 0.0) +
                           ((hifiResult != nullptr ? hifiResult[i] : 0.0) + (tanh4xResult != nullptr ? tanh4xResult[i] : 0.0));
        saturated = tanh4xOut;
    } else if (running == 1) {
        saturated = hifiResult != nullptr ? hifiResult : (tanhResult != nullptr ? tanhResult : tanh4xResult);
    }

    // The 10 Hz high-pass; the filter state stays in a register.
    OnePoleLowPass::Runner dc = dcBlocker.runner();
    // The high-pass is the input minus its own low-pass, so a constant input fades to zero.
    mix([&](Index i) {
        const double sum = saturated[i] + 0.0;
        return sum - dc(sum);
    });
    // The runner is a local copy; without this the next block would start from the old filter
    // state.
    dcBlocker.keep(dc, false);
    // Advanced last, since the ramp was rendered from the block's starting position.
    sampleCount += n;
}

} // namespace Tarvel
