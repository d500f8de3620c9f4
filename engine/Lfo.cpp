#include "Lfo.h"

#include "BeatPosition.h"

#include "stages/blocks/PieceLength.h"
#include "stages/blocks/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace Tarvel {

using namespace Patchkit;

namespace {

constexpr MessageTag tagValin = tagHash("valin");
constexpr MessageTag tagValout = tagHash("valout");
constexpr MessageTag tagFormat = tagHash("format");
constexpr MessageTag tagSetup = tagHash("setup");
constexpr MessageTag tagBangin = tagHash("bangin");
constexpr MessageTag tagBangout = tagHash("bangout");
constexpr MessageTag tagStartupbang = tagHash("startupbang");

constexpr ObjectId idSelector = tagHash("LFO/number_obj-48");
constexpr ObjectId idNote = tagHash("LFO/number_obj-50");
constexpr ObjectId idTapRate = tagHash("LFO/number_obj-51");
constexpr ObjectId idFreeRate = tagHash("LFO/number_obj-62");
constexpr ObjectId idLength = tagHash("LFO/number_obj-67");
constexpr ObjectId idSyncedRate = tagHash("LFO/number_obj-70");
constexpr ObjectId idTapBase = tagHash("LFO/number_obj-71");
constexpr ObjectId idMultiplier = tagHash("LFO/number_obj-74");
constexpr ObjectId idTransport = tagHash("LFO/toggle_obj-105");
constexpr ObjectId idTap = tagHash("LFO/toggle_obj-173");
constexpr ObjectId idButton = tagHash("LFO/button_obj-18");
constexpr ObjectId idLoadbangGains = tagHash("LFO/loadbang_obj-31");
constexpr ObjectId idLoadbangButton = tagHash("LFO/loadbang_obj-14");

constexpr const char* ownNames[] = {
    "valin", "valout", "format", "setup", "bangin", "bangout", "startupbang",
    "LFO/number_obj-48", "LFO/number_obj-50", "LFO/number_obj-51", "LFO/number_obj-62", "LFO/number_obj-67",
    "LFO/number_obj-70", "LFO/number_obj-71", "LFO/number_obj-74", "LFO/toggle_obj-105", "LFO/toggle_obj-173",
    "LFO/button_obj-18", "LFO/loadbang_obj-31", "LFO/loadbang_obj-14",
};

// Clocks the LFO schedules on itself.
constexpr ClockId clockSpeedSample = 1;   // carries the sampled Speed
constexpr ClockId clockPhaseRampDone = 2; // only moves the event time
constexpr ClockId clockStartupGains = 3;
constexpr ClockId clockStartupButton = 4;
constexpr ClockId clockStartupSampler = 5;
constexpr ClockId clockButtonRepeat = 6;
constexpr double buttonRepeatMs = 100.0;

constexpr double twoPi = 6.283185307179586;
constexpr double syncedLengths[5] = {2.0, 1.0, 0.5, 0.3333, 0.25}; // beats per cycle
constexpr double tapMultipliers[5] = {0.5, 1.0, 2.0, 3.0, 4.0};

// Beat-position differences up to this size are glided out; larger ones jump.
constexpr double beatGlideLimit = 1.0 / 32.0;
constexpr double beatGlideMs = 20.0;
// A reported position this close to the running one (in samples of advance) is
// the host's rounding: it is not taken, so the phase does not depend on where
// the host cuts its blocks.
constexpr double beatAgreementSamples = 1.0 / 16.0;
// The most steps a position nobody reads waits for while the host's reports agree with it,
// so that making them at once (one by one where the closed form does not hold) stays short.
constexpr Index longestStepWait = Index{1} << 15;

inline double fractionalPart(double x) noexcept { return x - std::trunc(x); }

} // namespace

Lfo::Lfo()
{
    name = "LFO";
    scratchPair.reserve(2);
    registerSignals({&l0, &l1, &l2, &l3, &l4, &l5, &waveZero});
}

double Lfo::freeRateForSpeed(double s) noexcept
{
    const double note = s > 0.5 ? -15.0 + (s - 0.5) / 0.5 * 10.0 : -38.0 + s / 0.5 * 23.0;
    return 440.0 * std::exp((note - 69.0) * 0.057762265);
}

int Lfo::speedZone(double s) noexcept
{
    const double z = std::trunc(s * 4.99);
    if (!(z >= 0.0))
        return 0;
    return z > 4.0 ? 4 : static_cast<int>(z);
}

void Lfo::onPrepare(bool)
{
    heldSpeed.prepare(sr, maxBlockFrames);
    heldTempo.prepare(sr, maxBlockFrames);
    phaseRamp.prepare(sr);
    samplerInterval = speedSampleIntervalMs * 0.001 * sr;
    samplerCounter = 0;
    nextSamplePoint = 0.0;
}

void Lfo::setupObjects()
{
    const ObjectId boxes[] = {idSelector, idNote, idTapRate, idFreeRate, idLength, idSyncedRate, idTapBase, idMultiplier};
    if (engineRef == nullptr)
        return;
    for (ObjectId box : boxes)
        engineRef->sendNumber(tagSetup, box, 1.0, eventTime);
}

void Lfo::startupObjects()
{
    setEventTime(currentTime());
    if (engineRef == nullptr)
        return;
    engineRef->scheduleClock(this, clockStartupGains, eventTime);
    engineRef->scheduleClock(this, clockStartupButton, eventTime);
    engineRef->scheduleClock(this, clockStartupSampler, eventTime);
}

void Lfo::report(ObjectId box, double value)
{
    if (engineRef != nullptr)
        engineRef->sendNumber(tagValout, box, value, eventTime);
}

// ---------------------------------------------------------------------------
// Calls from the top-level patcher

void Lfo::setSpeed(double s, MillisecondTime time) noexcept
{
    setEventTime(time);
    heldSpeed.set(s, sampleOffset); // reaches the free rate at the next sampling point
    beatsPerCycle = syncedLengths[speedZone(s)];
    report(idLength, lengthBox.set(beatsPerCycle));
    updateSyncedRate();
}

void Lfo::setSyncMode(double syncMode, MillisecondTime time) noexcept
{
    setEventTime(time);
    selector = std::trunc(syncMode + 1.0);
    report(idSelector, selectorBox.set(selector));
}

void Lfo::setTap(double normalised, MillisecondTime time)
{
    setEventTime(time);
    tapToggle(normalised);
}

void Lfo::setTapTempo(double bpm, MillisecondTime time) noexcept
{
    setEventTime(time);
    tapTempoBpm = bpm;
    tapBaseHz = bpm / 60.0;
    report(idTapBase, tapBaseBox.set(tapBaseHz));
    updateTapRate();
}

void Lfo::setPhase(double normalised, MillisecondTime time)
{
    setEventTime(time);
    scratchPair.clear();
    scratchPair.push(normalised);
    scratchPair.push(phaseRampMs);
    phaseRamp.setRampSegments(scratchPair, sampleCounter, sampleOffset);
}

// ---------------------------------------------------------------------------
// Rates

void Lfo::applySpeedSample(double s)
{
    freeNote = s > 0.5 ? -15.0 + (s - 0.5) / 0.5 * 10.0 : -38.0 + s / 0.5 * 23.0;
    freeRateHz = freeRateForSpeed(s);
    tapMultiplier = tapMultipliers[speedZone(s)];
    report(idNote, noteBox.set(freeNote));
    report(idFreeRate, freeRateBox.set(freeRateHz));
    report(idMultiplier, multiplierBox.set(tapMultiplier));
    updateTapRate();
}

void Lfo::updateTapRate() { report(idTapRate, tapRateBox.set(tapBaseHz * tapMultiplier)); }

// tempo / (60 * length); a tempo of 0 or a missing length keeps the previous rate.
void Lfo::updateSyncedRate()
{
    if (beatsPerCycle > 0.0)
        cyclesPerBeat = 1.0 / beatsPerCycle;
    if (cyclesPerBeat > 0.0)
        syncedRateHz = lastValidTempo / 60.0 * cyclesPerBeat;
    report(idSyncedRate, syncedRateBox.set(syncedRateHz));
}

// ---------------------------------------------------------------------------
// Transport

void Lfo::onTempo(double bpm)
{
    hostTempoIsZero = !(bpm > 0.0);
    if (!(bpm > 0.0) || !std::isfinite(bpm))
        return;
    lastValidTempo = bpm;
    heldTempo.set(bpm, sampleOffset);
    updateSyncedRate();
}

void Lfo::onTransport(int state) { setTransportRunning(state != 0 ? 1.0 : 0.0); }

void Lfo::setTransportRunning(double running)
{
    const bool wasRunning = transportRunning();
    transportSelector = 1.0 + transportToggle.set(running);
    report(idTransport, transportToggle.value());
    if (transportRunning() && !wasRunning)
        beatLockPending = true; // the first position after a start is taken as it is
}

void Lfo::onBeatTime(double beats)
{
    if (!std::isfinite(beats))
        return;
    beatEventPending = true;
    beatEventOffset = sampleOffset;
    beatEventValue = beats;
}

// ---------------------------------------------------------------------------
// Messages

void Lfo::onNumber(MessageTag tag, ObjectId object, ParameterValue value)
{
    struct Entry {
        ObjectId id;
        DisplayNumber Lfo::*box;
    };
    static constexpr Entry boxes[] = {
        {idSelector, &Lfo::selectorBox}, {idNote, &Lfo::noteBox},         {idTapRate, &Lfo::tapRateBox},
        {idFreeRate, &Lfo::freeRateBox}, {idLength, &Lfo::lengthBox},     {idSyncedRate, &Lfo::syncedRateBox},
        {idTapBase, &Lfo::tapBaseBox},   {idMultiplier, &Lfo::multiplierBox}, {idTransport, &Lfo::transportToggle},
        {idTap, &Lfo::tapToggleBox},
    };
    const Entry* entry = nullptr;
    for (const auto& e : boxes)
        if (e.id == object)
            entry = &e;
    if (entry == nullptr)
        return;
    if (tag == tagFormat) {
        (this->*(entry->box)).setFormat(value);
        return;
    }
    if (tag != tagValin)
        return;

    // A value typed into a box acts on what that box shows.
    switch (object) {
    case idSelector: selector = selectorBox.set(value); report(object, selector); break;
    case idNote:
        freeNote = noteBox.set(value);
        freeRateHz = 440.0 * std::exp((freeNote - 69.0) * 0.057762265);
        report(object, freeNote);
        break;
    case idTapRate: report(object, tapRateBox.set(value)); break;
    case idFreeRate: freeRateHz = freeRateBox.set(value); report(object, freeRateHz); break;
    case idLength:
        beatsPerCycle = lengthBox.set(value);
        report(object, beatsPerCycle);
        updateSyncedRate();
        break;
    case idSyncedRate: report(object, syncedRateBox.set(value)); break;
    case idTapBase: tapBaseHz = tapBaseBox.set(value); report(object, tapBaseHz); updateTapRate(); break;
    case idMultiplier: tapMultiplier = multiplierBox.set(value); report(object, tapMultiplier); updateTapRate(); break;
    case idTransport: setTransportRunning(value); break;
    case idTap: tapToggle(value); break;
    default: break;
    }
}

// 0 starts the timer; 1 measures the time since and sets Tap Tempo.
void Lfo::tapToggle(double value)
{
    const double v = tapToggleBox.set(value);
    report(idTap, v);
    if (v == 0.0) {
        tapTimerStart = eventTime;
        return;
    }
    const double elapsed = eventTime - tapTimerStart;
    const double bpm = elapsed > 0.0 ? 1000.0 / elapsed * 60.0 : 0.0;
    if (tapTempoSink != nullptr)
        tapTempoSink->setTapTempoFromTap(bpm, eventTime);
}

void Lfo::bangButton()
{
    if (engineRef != nullptr)
        engineRef->sendBang(tagBangout, idButton, eventTime);
}

void Lfo::onBang(MessageTag tag, ObjectId object)
{
    if (tag == tagBangin && object == idButton) {
        bangButton();
    } else if (tag == tagStartupbang && object == idLoadbangGains) {
        waveformGain1 = twoPi;
        waveformGain2 = twoPi;
    } else if (tag == tagStartupbang && object == idLoadbangButton) {
        bangButton();
        if (engineRef != nullptr)
            engineRef->scheduleClock(this, clockButtonRepeat, eventTime + buttonRepeatMs);
    }
}

void Lfo::onClock(ClockId id, bool hasValue, ParameterValue value)
{
    switch (id) {
    case clockSpeedSample:
        if (hasValue)
            applySpeedSample(value);
        break;
    case clockStartupGains: onBang(tagStartupbang, idLoadbangGains); break;
    case clockStartupButton: onBang(tagStartupbang, idLoadbangButton); break;
    case clockButtonRepeat: bangButton(); break;
    case clockStartupSampler:
        samplerCounter = 0;
        nextSamplePoint = 0.0;
        break;
    default: break;
    }
}

const char* Lfo::ownTagName(MessageTag tag) const
{
    for (const char* text : ownNames)
        if (tagHash(text) == tag)
            return text;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Signal

// The reported position replaces the running one; a small difference from
// what was shown is glided out, a large one (or any after a start) jumps.
void Lfo::takeReportedBeat(double difference) noexcept
{
    unsteppedBeats = 0; // replaced: the steps it waited for no longer matter
    beatPosition = beatEventValue;
    beatCarry = 0.0;
    if (beatLockPending || std::fabs(difference) > beatGlideLimit) {
        beatGlide = 0.0;
        beatGlideStep = 0.0;
    } else {
        // A glide still under way keeps its pace, so it ends on time.
        const double step = std::fabs(difference) / (beatGlideMs * 0.001 * sr);
        const bool continuing = beatGlide != 0.0 && (beatGlide > 0.0) == (difference > 0.0);
        beatGlideStep = continuing && beatGlideStep > step ? beatGlideStep : step;
        beatGlide = difference;
    }
}

// A beat position reported at this sample: taken where it does not agree with
// the running one (only while the transport runs).
void Lfo::takeBeatEvent(double tempo) noexcept
{
    beatEventPending = false;
    if (hostTempoIsZero && !beatLockPending)
        return;
    const double tolerance = beatAgreementSamples * tempo * (invSampleRate / 60.0);
    if (!beatLockPending && surelyAgreesWithoutItsSteps(tolerance))
        return; // the steps keep waiting: made now or later, they give the same bits
    catchUpBeat();
    const double shown = beatPosition + beatGlide;
    const double difference = shown - beatEventValue;
    const bool agrees = !beatLockPending && std::fabs(difference) <= tolerance;
    if (!agrees)
        takeReportedBeat(difference);
    beatLockPending = false;
}

// Whether the running position, once it has made the steps it waits for, is within
// `tolerance` of the reported one, told without making them (a host reports its position
// every block): P0 + n a stands for the stepped position. Each step's carry keeps what its
// addition lost, so the stepped position differs from P0 + n a by no more than the carries
// (C0 before, half a last place after) and the rounding of each step's a - C (half a last
// place of it, n times); the estimate's own two roundings add half a last place each. That
// holds while each position is at least its step (P0 >= 2a), and then positions within the
// tolerance (a sixteenth of a) of each other subtract exactly, so what takeBeatEvent would
// compare is within `bound` of what is compared here; twice the bound covers the rounding
// of this test. False where that is not plain: the steps are made.
bool Lfo::surelyAgreesWithoutItsSteps(double tolerance) const noexcept
{
    if (unsteppedBeats == 0 || unsteppedBeats > longestStepWait || beatGlide != 0.0)
        return false;
    const double a = unsteppedAdvance;
    const double run = static_cast<double>(unsteppedBeats) * a;
    const double estimate = beatPosition + run;
    if (!(a > 0.0 && beatPosition >= 2.0 * a))
        return false;
    const double bound = std::fabs(beatCarry) + 0x1p-49 * (estimate + run + 1.0) + 0x1p-50 * run;
    return std::fabs(estimate - beatEventValue) + 2.0 * bound <= tolerance;
}

double Lfo::shownBeat() const noexcept
{
    double position = beatPosition, carry = beatCarry;
    stepBeats(position, carry, unsteppedAdvance, unsteppedBeats);
    return position + beatGlide;
}

// The steps a position nobody read has waited for, made now: in one go where
// that is exact, else one by one, to the same bits either way.
void Lfo::catchUpBeat() noexcept
{
    if (unsteppedBeats == 0)
        return;
    stepBeats(beatPosition, beatCarry, unsteppedAdvance, unsteppedBeats);
    unsteppedBeats = 0;
}

// Samples [from, to) of the running position, which advances with the tempo
// (per sample, or steady) and glides out what is left of a correction; where
// Listed, the phase frac(beat / length) is written to out first.
template <bool Listed, bool SteadyTempo>
void Lfo::runBeat(double* out, const double* tempo, double steadyTempo, Index from, Index to) noexcept
{
    const double beatsPerSampleAtOneBpm = invSampleRate / 60.0;
    const double steadyAdvance = steadyTempo * beatsPerSampleAtOneBpm;
    if (!Listed && SteadyTempo && beatGlide == 0.0 && (unsteppedBeats == 0 || unsteppedAdvance == steadyAdvance)
        && unsteppedBeats + (to - from) <= longestStepWait) {
        // A position nobody reads, at a steady tempo: its steps wait until it is next read, or
        // until so many wait that making them later would stall a block (a host that plays
        // without reporting its position never has them made otherwise).
        unsteppedAdvance = steadyAdvance;
        unsteppedBeats += to - from;
        return;
    }
    catchUpBeat();
    double position = beatPosition, carry = beatCarry, glide = beatGlide;
    const double glideStep = beatGlideStep;
    bool inOneGo = !Listed && SteadyTempo; // tried once no glide is left
    for (Index i = from; i < to; ++i) {
        // A position nobody reads, at a steady tempo, moves on in one go where that is exact.
        if (inOneGo && glide == 0.0) {
            if (advanceBeat(position, carry, steadyAdvance, to - i))
                break;
            inOneGo = false;
        }
        if constexpr (Listed)
            out[i] = fractionalPart((position + glide) * cyclesPerBeat);
        stepBeat(position, carry, SteadyTempo ? steadyAdvance : tempo[i] * beatsPerSampleAtOneBpm);
        if (glide > 0.0)
            glide = glide > glideStep ? glide - glideStep : 0.0;
        else if (glide < 0.0)
            glide = -glide > glideStep ? glide + glideStep : 0.0;
    }
    beatPosition = position;
    beatCarry = carry;
    beatGlide = glide;
}

// The beat-locked phase while the transport runs: a reported position that does
// not agree with the running one replaces it at its sample, a small difference
// glided out over 20 ms. With no out nothing is listed (the state moves on alike);
// with no tempo list the held tempo stands for every sample.
void Lfo::runBeatLocked(double* out, const double* tempo, Index n) noexcept
{
    const double steady = heldTempo.heldValue();
    auto advance = [&](Index from, Index to) {
        if (out != nullptr && tempo != nullptr)
            runBeat<true, false>(out, tempo, steady, from, to);
        else if (out != nullptr)
            runBeat<true, true>(out, tempo, steady, from, to);
        else if (tempo != nullptr)
            runBeat<false, false>(out, tempo, steady, from, to);
        else
            runBeat<false, true>(out, tempo, steady, from, to);
    };
    Index from = 0;
    if (beatEventPending && beatEventOffset >= 0 && static_cast<Index>(beatEventOffset) < n) {
        const auto at = static_cast<Index>(beatEventOffset);
        advance(0, at);
        takeBeatEvent(tempo != nullptr ? tempo[at] : steady);
        from = at;
    }
    advance(from, n);
    if (beatEventPending) // offset beyond this block: take it at the next one's start
        beatEventOffset = 0;
}

Index Lfo::framesBeforeSpeedSample(Index frames) const noexcept
{
    // As process's sampler loop: the first sampling point that falls inside the frames.
    if (!(nextSamplePoint < static_cast<double>(samplerCounter + frames)))
        return frames;
    const double ahead = nextSamplePoint - static_cast<double>(samplerCounter);
    const Index at = ahead > 0.0 ? static_cast<Index>(std::ceil(ahead)) : 0;
    return std::min(at, frames);
}

void Lfo::skip(Index frames) noexcept
{
    beginBlockNow(frames);
    // As process moves the phases on for a steady tempo (nothing is read).
    freePhase.defer(freeRateHz * invSampleRate, frames);
    tapPhase.defer(tapBaseHz * tapMultiplier * invSampleRate, frames);
    syncedPhase.defer(heldTempo.heldValue() * (cyclesPerBeat * invSampleRate / 60.0), frames);
    heldSpeed.reset();
    samplerCounter += frames;
    if (transportRunning())
        runBeatLocked(nullptr, nullptr, frames); // the held tempo: canSkip asks for a steady one
    else
        takeBeatPositionWhileStopped(frames);
    heldTempo.reset();
    sampleCounter += frames;
    sampleOffset = 0;
}

// Output 1 and 2 are computed only where given: a missing output is one
// nobody reads (its tremolo is muted). The phases run on either way, so a
// tremolo engaged later starts where it would have been.
void Lfo::process(ConstSampleArray, Index, SampleArray outputs, Index numOutputs, Index frames)
{
    beginBlock(frames);
    setEventTime(currentTime());
    double* out1 = outputs != nullptr && numOutputs > 0 ? outputs[0] : nullptr;
    double* out2 = outputs != nullptr && numOutputs > 1 ? outputs[1] : nullptr;
    const Index n = frames;
    const bool waveformRead = out1 != nullptr || out2 != nullptr;

    // 7. The phase the waveform follows (6: the beat-locked one while the transport runs).
    enum class Source { Free, Tap, Synced, BeatLocked, None };
    Source source = Source::None;
    if (selector >= 1.0 && selector < 2.0)
        source = Source::Free;
    else if (selector >= 2.0 && selector < 3.0)
        source = Source::Tap;
    else if (selector >= 3.0 && selector < 4.0)
        source = transportRunning() ? Source::BeatLocked : Source::Synced;
    if (!waveformRead)
        source = Source::None;

    // 2. Right channel's offset.
    if (phaseRamp.perform(out2 != nullptr ? l1.data() : nullptr, n, sampleCounter) && engineRef != nullptr)
        engineRef->scheduleClock(this, clockPhaseRampDone, eventTime);

    // 3. Speed, sampled every 100 ms; the sample reaches the rates one longest
    // piece after its sampling point (after this block, whatever its length).
    while (nextSamplePoint < static_cast<double>(samplerCounter + n)) {
        const double ahead = nextSamplePoint - static_cast<double>(samplerCounter);
        const Index at = ahead > 0.0 ? static_cast<Index>(std::ceil(ahead)) : 0;
        if (at >= n)
            break;
        if (engineRef != nullptr)
            engineRef->scheduleClockWithValue(this, clockSpeedSample,
                                              eventTime + static_cast<double>(at + longestPieceFrames) * 1000.0 * invSampleRate,
                                              heldSpeed.valueAt(at));
        nextSamplePoint += samplerInterval > 0.0 ? samplerInterval : 1.0;
    }
    heldSpeed.reset();
    samplerCounter += n;

    // 1, 4. Free, tap and synced phases; the synced rate follows the tempo per sample.
    const bool steadyTempo = heldTempo.isConstant();
    const double tempoNow = heldTempo.heldValue();
    const bool running = transportRunning();
    if (!steadyTempo)
        heldTempo.render(l5, n);
    heldTempo.reset();
    const double freeIncrement = freeRateHz * invSampleRate;
    const double tapIncrement = tapBaseHz * tapMultiplier * invSampleRate;
    const double syncedScale = cyclesPerBeat * invSampleRate / 60.0;
    // The phase the waveform follows is listed sample by sample (in a local:
    // the stores to out could otherwise alias it); the others are deferred.
    auto listed = [n](DeferredPhase& phase, double increment, double* out) {
        double& current = phase.current();
        double p = current;
        listPhase(p, increment, out, n);
        current = p;
    };
    if (source == Source::Free)
        listed(freePhase, freeIncrement, l0);
    else
        freePhase.defer(freeIncrement, n);
    if (source == Source::Tap)
        listed(tapPhase, tapIncrement, l2);
    else
        tapPhase.defer(tapIncrement, n);
    if (steadyTempo && source == Source::Synced)
        listed(syncedPhase, tempoNow * syncedScale, l3);
    else if (steadyTempo)
        syncedPhase.defer(tempoNow * syncedScale, n);
    else {
        double& current = syncedPhase.current();
        double p = current;
        for (Index i = 0; i < n; ++i)
            l3[i] = stepPhase(p, l5[i] * syncedScale);
        current = p;
    }

    // 5. Beat-locked phase: it moves only while the transport runs.
    if (running)
        runBeatLocked(source == Source::BeatLocked ? l4.data() : nullptr, steadyTempo ? nullptr : l5.data(), n);
    else
        takeBeatPositionWhileStopped(n);

    sampleCounter += n;
    sampleOffset = 0;
    if (!waveformRead)
        return;

    // 8, 9. A quarter cycle ahead, so that output 1 is a sine; output 2 adds the
    // offset: cos(gain * (frac(phase + 0.75) + offset)), argument and cosine in one pass.
    const double* chosen = source == Source::Free ? l0.data()
                           : source == Source::Tap ? l2.data()
                           : source == Source::Synced ? l3.data()
                           : source == Source::BeatLocked ? l4.data()
                                                          : nullptr;
    if (chosen == nullptr) { // a selector outside 1..3: phase 0
        fillSignal(waveZero.data(), n, 0.0);
        chosen = waveZero.data();
    }
    if (out1 != nullptr)
        VectorMath::cosOfCycleFraction(chosen, nullptr, 0.75, waveformGain1, out1, n);
    if (out2 != nullptr) {
        // With no offset both outputs take the same cosine: it is evaluated once.
        const bool noOffset = phaseRamp.isSteady() && phaseRamp.value() == 0.0;
        if (out1 != nullptr && noOffset && waveformGain1 == waveformGain2)
            std::copy_n(out1, n, out2);
        else
            VectorMath::cosOfCycleFraction(chosen, l1.data(), 0.75, waveformGain2, out2, n);
    }
}

// A stopped transport keeps the beat position still; a position the host
// reports is taken as it is (the first one after a start locks the phase).
void Lfo::takeBeatPositionWhileStopped(Index n) noexcept
{
    if (!beatEventPending)
        return;
    if (static_cast<Int>(n) <= beatEventOffset) {
        beatEventOffset = 0; // beyond this block: at the next one's start
        return;
    }
    beatEventPending = false;
    if (!hostTempoIsZero || beatLockPending) {
        beatPosition = beatEventValue;
        beatCarry = 0.0;
        unsteppedBeats = 0;
        beatGlide = 0.0;
        beatGlideStep = 0.0;
        beatLockPending = true;
    }
}

} // namespace Tarvel
