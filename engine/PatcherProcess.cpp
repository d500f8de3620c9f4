// The block loop: the LFO once, then the stages of both channels (drive,
// tremolo, reverb; twins side by side), then the left and the right routing.
// Every stage reads what its channel's routing stage wrote for it
// returnDelayFrames samples earlier, so the routing alone decides the order of
// the effects, at a constant delay per stage.
// Also the control objects the loop reads: channel mode, dry, stage mutes.
#include "patchmatic.h"

#include "host/patchkit/Denormals.h"
#include "stages/blocks/VectorMath.h"

#include <algorithm>
#include <cmath>

namespace Patchkit {

namespace {
constexpr ObjectId idChannel = tagHash("number_obj-26");
constexpr ObjectId idMonoToggle = tagHash("toggle_obj-119");
constexpr ObjectId idTremoloLeftToggle = tagHash("toggle_obj-203");
constexpr ObjectId idTremoloRightToggle = tagHash("toggle_obj-205");
constexpr ObjectId idReverbLeftToggle = tagHash("toggle_obj-207");
constexpr ObjectId idReverbRightToggle = tagHash("toggle_obj-209");
constexpr ObjectId idDriveLeftToggle = tagHash("toggle_obj-211");
constexpr ObjectId idDriveRightToggle = tagHash("toggle_obj-214");
constexpr ObjectId idTailToggle = tagHash("toggle_obj-219");

inline void copySignal(const double* from, double* to, Index n) noexcept { std::copy(from, from + n, to); }

// The source a channel-mode selector picks: 1 or 2 (input or main output of
// that channel), 0 for none.
inline int selectedSource(double selector) noexcept
{
    return selector >= 1.0 && selector < 2.0 ? 1 : selector >= 2.0 && selector < 3.0 ? 2 : 0;
}

// Moves a return line on by n samples (n <= its length) and appends the routing's new ones.
inline void pushReturn(SignalBuffer& line, const double* fresh, Index n) noexcept
{
    double* d = line.data();
    const Index keep = patchmatic::returnDelayFrames - n;
    std::copy(d + n, d + n + keep, d);
    std::copy(fresh, fresh + n, d + keep);
}

// Runs a stage unless it is muted and gives where its output is; a muted
// stage's output is silence (the zero buffer, nothing written).
inline const double* runStage(PatcherBase& stage, const double* const* in, Index numIn, double* out, const double* silence,
                              Index n) noexcept
{
    if (stage.isMuted != 0)
        return silence;
    double* outs[] = {out};
    stage.process(in, numIn, outs, 1, n);
    return out;
}

// Where the routing writes a stage's next input: straight into the return
// line when the piece replaces all of it, else into scratch for pushReturn.
inline double* returnTarget(SignalBuffer& line, double* scratch, Index n) noexcept
{
    return n == patchmatic::returnDelayFrames ? line.data() : scratch;
}

inline void finishReturn(SignalBuffer& line, const double* written, Index n) noexcept
{
    if (written != line.data())
        pushReturn(line, written, n);
}
} // namespace

// --- process ---------------------------------------------------------------------------

void patchmatic::prepare(SampleRate rate, Index maxBlock, bool force)
{
    PatcherBase::prepare(rate, std::min(maxBlock, returnDelayFrames), force);
    // The return lines keep their length whatever the block size (zeros at first).
    for (SignalBuffer* line : returnLines())
        if (line->length() < returnDelayFrames)
            line->resize(returnDelayFrames);
}

void patchmatic::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames)
{
    ScopedDenormalFlush noDenormals; // reverb and filter tails decay into denormals
    if (frames == 0 || !signalsAllocated || lfo == nullptr) {
        setEventTime(currentTime());
        if (frames > 0)
            PatcherInterfaceImpl::process(inputs, numInputs, outputs, numOutputs, frames);
        return;
    }
    // The engine never gives more than the prepared size; other callers are served in pieces
    // (the return lines need pieces of at most their length).
    const Index piece = maxBlockFrames;
    for (Index start = 0; start < frames; start += piece) {
        const Index n = std::min(piece, frames - start);
        const double* in[2];
        double* out[2];
        for (Index c = 0; c < 2; ++c) {
            in[c] = c < numInputs && inputs != nullptr && inputs[c] != nullptr ? inputs[c] + start : nullptr;
            out[c] = c < numOutputs && outputs != nullptr && outputs[c] != nullptr ? outputs[c] + start : nullptr;
        }
        processPiece(in, 2, out, 2, n);
    }
}

// A missing channel reads the zero buffer. Samples that are not finite, or
// absurdly large, would poison the filters and delay lines for good: they are
// taken as 0 in a copy, so ordinary input passes untouched.
const double* patchmatic::resolveInput(ConstSampleArray inputs, Index numInputs, Index channel, SignalBuffer& safeCopy,
                                       Index n) noexcept
{
    if (channel >= numInputs || inputs[channel] == nullptr)
        return zeroBuffer.data();
    const double* x = inputs[channel];
    if (Tarvel::VectorMath::allWithin(x, n, inputLimit))
        return x;
    double* safe = safeCopy.data();
    for (Index i = 0; i < n; ++i)
        safe[i] = std::fabs(x[i]) <= inputLimit ? x[i] : 0.0;
    return safe;
}

bool patchmatic::renderTestTone(double* out, Index n) noexcept
{
    if (testGain == 0.0) {
        // Silent: only the phase moves on, nothing is written.
        testPhase += static_cast<uint32_t>(static_cast<uint64_t>(testIncrement) * n);
        return false;
    }
    const double* table = sineTable.buffer().data();
    for (Index i = 0; i < n; ++i) {
        const uint32_t index = testPhase >> 18;
        const double fraction = static_cast<double>(testPhase & 0x3FFFFu) * 3.81471181759574e-06;
        const double a = table[index];
        const double b = table[(index + 1) & (sineTableLength - 1)];
        out[i] = (a + (b - a) * fraction) * testGain;
        testPhase += testIncrement;
    }
    return true;
}

void patchmatic::processPiece(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index, Index n) noexcept
{
    beginBlockNow(n);
    const double* in1 = resolveInput(inputs, numInputs, 0, safeIn1, n);
    // The second input is read only where the right routing runs on it.
    const int rightSource = selectedSource(rightInputSelector);
    const double* in2 = rightSource == 2 && routing[1]->isMuted == 0 ? resolveInput(inputs, numInputs, 1, safeIn2, n)
                                                                     : zeroBuffer.data();
    double* out1 = outputs[0] != nullptr ? outputs[0] : dummyBuffer.data();
    double* out2 = outputs[1] != nullptr ? outputs[1] : dummyBuffer.data();

    // Test tone (when it sounds); the LFO's modulators into mainOut, each only for a
    // tremolo that runs (the LFO's phases move on regardless: where nothing else is asked
    // of it in this piece, its skip does that).
    const bool testToneSounds = renderTestTone(testTone, n);
    if (tremolo[0]->isMuted != 0 && tremolo[1]->isMuted != 0 && lfo->canSkip()
        && lfo->framesBeforeSpeedSample(n) == n) {
        lfo->skip(n);
    } else {
        double* lfoOut[] = {tremolo[0]->isMuted == 0 ? mainOut[0].data() : nullptr,
                            tremolo[1]->isMuted == 0 ? mainOut[1].data() : nullptr};
        lfo->process(nullptr, 0, lfoOut, 2, n);
    }

    // The stages of both channels. Each reads its return line, filled in earlier pieces, so
    // the left and the right instance of a stage do not depend on each other here: where both
    // run, they run side by side.
    const double* silence = zeroBuffer.data();
    const double* driveResult[2];
    const double* tremoloResult[2];
    const double* reverbResult[2];
    for (int c = 0; c < 2; ++c) {
        const double* driveIn[] = {driveReturn[c].data()};
        driveResult[c] = runStage(*analog[c], driveIn, 1, driveOut[c], silence, n);
    }
    if (pairTwinStages && tremolo[0]->isMuted == 0 && tremolo[1]->isMuted == 0) {
        const double* const audio[] = {tremoloReturn[0].data(), tremoloReturn[1].data()};
        const double* const modulator[] = {mainOut[0].data(), mainOut[1].data()};
        double* const out[] = {tremoloOut[0].data(), tremoloOut[1].data()};
        Tarvel::TremoloContainer::processPair(*tremolo[0], *tremolo[1], audio, modulator, out, n);
        tremoloResult[0] = out[0];
        tremoloResult[1] = out[1];
    } else {
        for (int c = 0; c < 2; ++c) {
            const double* tremoloIn[] = {tremoloReturn[c].data(), mainOut[c].data()};
            tremoloResult[c] = runStage(*tremolo[c], tremoloIn, 2, tremoloOut[c], silence, n);
        }
    }
    if (pairTwinStages && reverb[0]->isMuted == 0 && reverb[1]->isMuted == 0) {
        Tarvel::Reverb::processPair(*reverb[0], *reverb[1], reverbReturn[0].data(), reverbReturn[1].data(), reverbOut[0],
                                    reverbOut[1], n);
        reverbResult[0] = reverbOut[0].data();
        reverbResult[1] = reverbOut[1].data();
    } else {
        for (int c = 0; c < 2; ++c) {
            const double* reverbIn[] = {reverbReturn[c].data()};
            reverbResult[c] = runStage(*reverb[c], reverbIn, 1, reverbOut[c], silence, n);
        }
    }

    // Left routing and output 1, then the right routing (its input by channel mode) and output 2.
    routeChannel(0, in1, driveResult[0], tremoloResult[0], reverbResult[0], n);
    if (testToneSounds)
        addSignals(testTone, mainOut[0], out1, n);
    else
        copySignal(mainOut[0], out1, n);
    const double* rightIn = rightSource == 1 ? in1 : in2;
    routeChannel(1, rightIn, driveResult[1], tremoloResult[1], reverbResult[1], n);
    // mainOut[0] still holds the left routing's main output, without the test tone.
    const int output2Source = selectedSource(output2Selector);
    if (output2Source != 0)
        copySignal(mainOut[output2Source - 1], out2, n);
    else
        zeroSignal(out2, n);
    sampleCounter += n;
}

void patchmatic::routeChannel(int c, const double* input, const double* driveResult, const double* tremoloResult,
                              const double* reverbResult, Index n) noexcept
{
    // A muted routing, or one steady on the dry row, sends the stages silence.
    const bool muted = routing[c]->isMuted != 0;
    bool plusZero = false;
    const bool dry = !muted && routing[c]->passesDryThrough(plusZero);
    if ((muted || dry) && silentReturnSamples[c] == returnDelayFrames) {
        // The return lines hold zeros already: moving them on changes nothing.
        if (muted)
            zeroSignal(mainOut[c], n);
        else
            routing[c]->processDryMain(input, reverbResult, mainOut[c], n);
        return;
    }
    double* routingOut[] = {mainOut[c], returnTarget(driveReturn[c], returnScratch[0], n),
                            returnTarget(tremoloReturn[c], returnScratch[1], n),
                            returnTarget(reverbReturn[c], returnScratch[2], n)};
    silentReturnSamples[c] = muted || dry ? std::min(returnDelayFrames, silentReturnSamples[c] + n) : 0;
    if (muted) {
        for (double* s : routingOut)
            zeroSignal(s, n);
    } else {
        const double* routingIn[] = {input, driveResult, tremoloResult, reverbResult};
        routing[c]->process(routingIn, 4, routingOut, 4, n);
    }
    finishReturn(driveReturn[c], routingOut[1], n);
    finishReturn(tremoloReturn[c], routingOut[2], n);
    finishReturn(reverbReturn[c], routingOut[3], n);
}

// --- pass-through -----------------------------------------------------------------------------

namespace {
// A dry path's main output in 32 bits: the input as resolveInput passes it (0 for a missing
// channel or a sample beyond the limit), plus 0 where the silent reverb is added to it.
void writeDryPath(const float* in, float* out, Index n, bool plusZero) noexcept
{
    if (in == nullptr) {
        std::fill(out, out + n, 0.0f);
        return;
    }
    Tarvel::VectorMath::keepWithin(in, out, n, static_cast<float>(patchmatic::inputLimit), plusZero);
}
} // namespace

bool patchmatic::stagesQuiet() const noexcept
{
    if (!signalsAllocated || lfo == nullptr || testGain != 0.0)
        return false;
    const bool allMuted = (tremolo[0]->isMuted & tremolo[1]->isMuted & reverb[0]->isMuted & reverb[1]->isMuted
                           & analog[0]->isMuted & analog[1]->isMuted) != 0;
    return allMuted && lfo->canSkip();
}

bool patchmatic::passesDryThrough(bool& leftPlusZero, bool& rightPlusZero) const noexcept
{
    if (!stagesQuiet())
        return false;
    rightPlusZero = false;
    return routing[0]->passesDryThrough(leftPlusZero)
           && (routing[1]->isMuted != 0 || routing[1]->passesDryThrough(rightPlusZero));
}

// The first answer leaves the routings to passThrough, which checks them after the events
// due: once every stage is muted they are steady on the dry row but for the few pieces of a
// crossfade.
bool patchmatic::mayPassThrough() const noexcept { return stagesQuiet(); }

Index patchmatic::passThrough(const float* const* inputs, Index numInputs, float* const* outputs, Index numOutputs,
                              Index frames) noexcept
{
    bool leftPlusZero = false, rightPlusZero = false;
    if (frames == 0 || !passesDryThrough(leftPlusZero, rightPlusZero))
        return 0;
    // The LFO's Speed sampling points go through process (they schedule the sampled value).
    const Index n = lfo->framesBeforeSpeedSample(frames);
    if (n == 0)
        return 0;
    beginBlockNow(n);

    const float* in1 = numInputs > 0 ? inputs[0] : nullptr;
    const float* in2 = numInputs > 1 ? inputs[1] : nullptr;
    const int rightSource = selectedSource(rightInputSelector);
    const float* rightIn = rightSource == 1 ? in1 : rightSource == 2 ? in2 : nullptr;
    float* out1 = numOutputs > 0 ? outputs[0] : nullptr;
    float* out2 = numOutputs > 1 ? outputs[1] : nullptr;
    // Output 2 first: in place, output 1 is input 1, which output 2 may read.
    if (out2 != nullptr) {
        const int output2Source = selectedSource(output2Selector);
        if (output2Source == 1)
            writeDryPath(in1, out2, n, leftPlusZero);
        else if (output2Source == 2)
            writeDryPath(routing[1]->isMuted != 0 ? nullptr : rightIn, out2, n, rightPlusZero);
        else
            std::fill(out2, out2 + n, 0.0f);
    }
    if (out1 != nullptr)
        writeDryPath(in1, out1, n, leftPlusZero);

    testPhase += static_cast<uint32_t>(static_cast<uint64_t>(testIncrement) * n);
    lfo->skip(n);
    routing[0]->skip(n);
    if (routing[1]->isMuted == 0)
        routing[1]->skip(n);
    // The routing sends the stages silence: it moves into the return lines.
    if (std::min(silentReturnSamples[0], silentReturnSamples[1]) < returnDelayFrames) {
        for (SignalBuffer* line : returnLines()) {
            double* d = line->data();
            const Index keep = n < returnDelayFrames ? returnDelayFrames - n : 0;
            std::copy(d + (returnDelayFrames - keep), d + returnDelayFrames, d);
            std::fill(d + keep, d + returnDelayFrames, 0.0);
        }
        for (Index& silent : silentReturnSamples)
            silent = std::min(returnDelayFrames, silent + n);
    }
    sampleCounter += n;
    return n;
}

// --- control objects ------------------------------------------------------------------------

void patchmatic::setChannelModeObject(double value)
{
    channelObject = value;
    if (const auto settings = Tarvel::channelModeSettings(value)) {
        rightInputSelector = settings->rightInputSelector;
        routing[1]->isMuted = settings->rightRoutingMuted ? 1 : 0;
        output2Selector = settings->output2Selector;
        report(idMonoToggle, monoToggle.set(value == 0.0 ? 1.0 : 0.0));
        report(idChannel, channelBox.set(settings->reported));
    }
    muteInputs.channel = value;
    updateStageMutes();
}

void patchmatic::setDryObject(double value)
{
    dryObject = value;
    routing[0]->setDryGain(value, eventTime);
    routing[1]->setDryGain(value, eventTime);
}

void patchmatic::updateStageMutes()
{
    const Tarvel::StageMuteDecision d = Tarvel::decideStageMutes(muteInputs, muteFlags);
    muteFlags = d.flags;
    applyDecidedMutes(true);
    setTailTimer(d.tailTimer);
}

// A stage the rules switch on runs from this sample. One they switch off keeps
// running through the routing's crossfade (its output is still in the mix)
// and is muted by the mute clock when the crossfade is over. A reverb that
// comes back after being muted starts from silence, not from its frozen tail.
void patchmatic::applyDecidedMutes(bool unmuteOnly)
{
    const std::pair<PatcherBase*, int> stages[] = {
        {tremolo[0], muteFlags.tremolo[0]}, {tremolo[1], muteFlags.tremolo[1]}, {reverb[0], muteFlags.reverb[0]},
        {reverb[1], muteFlags.reverb[1]},   {analog[0], muteFlags.drive[0]},    {analog[1], muteFlags.drive[1]},
    };
    constexpr ObjectId toggles[] = {idTremoloLeftToggle, idTremoloRightToggle, idReverbLeftToggle,
                                    idReverbRightToggle, idDriveLeftToggle,    idDriveRightToggle};
    bool mutesWaiting = false;
    for (int i = 0; i < 6; ++i) {
        PatcherBase& stage = *stages[i].first;
        if (stage.isMuted == stages[i].second)
            continue;
        if (stages[i].second == 0) {
            if (i == 2 || i == 3)
                reverb[i - 2]->clearTail();
        } else if (unmuteOnly) {
            mutesWaiting = true;
            continue;
        }
        stage.isMuted = stages[i].second;
        report(toggles[i], stages[i].second == 0 ? 1.0 : 0.0);
    }
    if (!unmuteOnly && deferredDriveVariant >= 0.0) {
        for (auto* a : analog)
            a->setDriveVariant(eventTime, deferredDriveVariant);
        deferredDriveVariant = -1.0;
    }
    if (mutesWaiting && engineRef != nullptr) {
        engineRef->flushClockEvents(this, muteClock, false);
        engineRef->scheduleClock(this, muteClock, eventTime + Tarvel::OutputRouting::switchFadeMs);
    }
}

// 1: the reverbs were disengaged with tails on; their input is silent from
// now, so they are muted once the tail has died away. 0: engaged again.
void patchmatic::setTailTimer(int signal)
{
    if (signal == 1 && !tailTimerPending) {
        tailTimerPending = true;
        report(idTailToggle, 1.0);
        if (engineRef != nullptr)
            engineRef->scheduleClock(this, tailClock, eventTime + tailMuteDelayMs);
    } else if (signal == 0 && tailTimerPending) {
        tailTimerPending = false;
        report(idTailToggle, 0.0);
        if (engineRef != nullptr)
            engineRef->flushClockEvents(this, tailClock, false);
    }
}

void patchmatic::muteReverbTails()
{
    tailTimerPending = false;
    report(idTailToggle, 0.0);
    if (muteInputs.reverbOn != 0.0)
        return; // engaged again meanwhile
    muteFlags.reverb[0] = muteFlags.reverb[1] = 1;
    for (int c = 0; c < 2; ++c) {
        if (reverb[c]->isMuted == 0) {
            reverb[c]->isMuted = 1;
            report(c == 0 ? idReverbLeftToggle : idReverbRightToggle, 0.0);
        }
    }
}

// --- remembered audio ------------------------------------------------------------------------

void patchmatic::onClearAudio() noexcept
{
    silentReturnSamples[0] = silentReturnSamples[1] = returnDelayFrames;
    for (SignalBuffer* line : returnLines())
        std::fill(line->data(), line->data() + line->length(), 0.0);
}

double patchmatic::tailSeconds() const
{
    if (reverb[0]->isMuted != 0 && reverb[1]->isMuted != 0)
        return 0.0; // muted reverbs neither sound nor ring
    const double dwellTail = std::max(reverb[0]->reverbCore().tailSeconds(), reverb[1]->reverbCore().tailSeconds());
    return std::min(dwellTail, tailMuteDelayMs / 1000.0);
}

} // namespace Patchkit
