/*
 * Colours the reverb's output block by block and fades between its two voicings when the mode
 * changes. Control arrives through onNumber or setReverbMode and ends in setBox, which stores and
 * reports the value and may start a fade. Audio runs through a Stepper: its constructor moves the
 * fade on by one block and copies the filter states out, the calls per sample work on those
 * copies, and finish() puts them back. sampleCount links the two paths, because setBox places a
 * new fade by it.
 */
#include "reverb/ReverbTone.h"

#include <algorithm>

namespace Tarvel {

using Patchkit::Index;
using Patchkit::tagHash;

namespace {

// Must keep the order of the Box enum: names, ids and boxes are paired by index.
const char* const boxNames[] = {"number_obj-6", "number_obj-8", "number_obj-175"};
const char* const tagNames[] = {"valin", "valout", "setup", "format"};
constexpr Patchkit::MessageTag tagValin = tagHash("valin");
constexpr Patchkit::MessageTag tagFormat = tagHash("format");

} // namespace

ReverbTone::ReverbTone(int channel)
{
    const std::string prefix = channel == 0 ? "Reverb/Reverb_mode/" : "Reverb[1]/Reverb_mode/";
    for (int i = 0; i < BoxCount; ++i) {
        paths[i] = prefix + boxNames[i];
        // Hashed from the full path, container included, so that the two channels' boxes can be
        // told apart.
        ids[i] = tagHash(paths[i].c_str());
    }
    registerSignals({&zeroBuffer, &scratchBuffer, &blendSignal});
}

void ReverbTone::setupObjects()
{
    for (int i = 0; i < BoxCount; ++i) {
        box(static_cast<Box>(i)).setFormat(6);
        // With no engine attached the formats are still set and the report is left out.
        if (engineRef != nullptr)
            engineRef->sendNumber(tagHash("setup"), ids[i], 1.0, eventTime);
    }
}

void ReverbTone::onPrepare(bool)
{
    for (OnePoleLowPass* f : {&shelfSplit, &brightTop, &darkFirst, &darkSecond})
        f->prepare(sr, maxBlockFrames);
    blend.prepare(sr, maxBlockFrames);
}

void ReverbTone::setReverbMode(double mode)
{
    setBox(Box6, mode);
    setBox(Box8, mode);
    // Last, so the other two boxes have stored and reported the mode before a fade begins.
    setBox(Box175, mode);
}

void ReverbTone::setBox(Box which, double value)
{
    // The report and the fade both use what the box returns, not the raw argument.
    const double stored = box(which).set(value);
    if (engineRef != nullptr)
        engineRef->sendNumber(tagHash("valout"), ids[which], stored, eventTime);
    if (which != Box175)
        return;
    // Any non-zero value means dark: a 2 after a 1 gives the target 1.0 again.
    const double target = stored != 0.0 ? 1.0 : 0.0;
    // The first element of blendPair doubles as the record of the last target. It starts at 0.0,
    // as blend does, so a first mode of 0 starts no fade.
    if (blendPair.data()[0] == target)
        return; // already there or on the way: a repeated value does not restart the fade
    blendPair.data()[0] = target;
    blend.setRampSegments(blendPair, sampleCount, sampleOffset);
}

// Finds the text by hashing each known name and comparing. A box path is returned as a pointer
// into paths, so it is valid no longer than this object.
const char* ReverbTone::ownTagName(Patchkit::MessageTag tag) const
{
    for (const char* text : tagNames)
        if (tagHash(text) == tag)
            return text;
    for (int i = 0; i < BoxCount; ++i)
        if (ids[i] == tag)
            return paths[i].c_str();
    return nullptr;
}

void ReverbTone::onNumber(Patchkit::MessageTag tag, Patchkit::ObjectId object, Patchkit::ParameterValue value)
{
    for (int i = 0; i < BoxCount; ++i) {
        if (ids[i] != object)
            continue;
        // A "valin" is answered with "valout" and can start a fade; a "format" goes to the box
        // without a report.
        if (tag == tagValin)
            setBox(static_cast<Box>(i), value);
        else if (tag == tagFormat)
            box(static_cast<Box>(i)).setFormat(value);
    }
}

void ReverbTone::process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                         Patchkit::Index numOutputs, Patchkit::Index n)
{
    ReverbTone* const self[] = {this};
    const double* const x = inputOr(inputs, numInputs, 0, zeroBuffer.data());
    double* const out = outputOr(outputs, numOutputs, 0, scratchBuffer.data());
    Stepper<1> tone(self, n);
    // Each input sample is read before the output at the same index is written, so both may be one
    // buffer.
    for (Index i = 0; i < n; ++i)
        out[i] = tone(x[i], i);
    tone.finish();
}

// The filters of N tone stages side by side in the lanes of one loop, each
// lane's arithmetic that of a stage on its own; the crossfades stay per stage.
template <std::size_t N>
ReverbTone::Stepper<N>::Stepper(ReverbTone* const (&stages)[N], Index n) noexcept : frames(n)
{
    bool steadyBlend[N];
    double steadyWeight[N];
    OnePoleLowPass::Runner splits[N], tops[N], firsts[N], seconds[N];
    for (std::size_t k = 0; k < N; ++k) {
        ReverbTone& t = *stages[k];
        tones[k] = &t;
        t.beginBlock(n);
        // A settled crossfade is one weight for the block.
        steadyBlend[k] = t.blend.isSteady();
        allSteady = allSteady && steadyBlend[k];
        // A steady fade is still performed, with no signal to write. Steadiness was asked
        // beforehand, so a fade that ends inside this block keeps its weights per sample.
        t.blend.perform(steadyBlend[k] ? nullptr : t.blendSignal.data(), n, t.sampleCount);
        steadyWeight[k] = t.blend.value();
        blendSignals[k] = t.blendSignal.data();
        splits[k] = t.shelfSplit.runner();
        tops[k] = t.brightTop.runner();
        firsts[k] = t.darkFirst.runner();
        seconds[k] = t.darkSecond.runner();
    }
    // One fading: the settled ones read their weight from their own signal.
    for (std::size_t k = 0; k < N && !allSteady; ++k)
        if (steadyBlend[k])
            std::fill(stages[k]->blendSignal.data(), stages[k]->blendSignal.data() + n, steadyWeight[k]);
    weight = Lanes::join(steadyWeight);
    // Half 0 of each pair carries the bright path and half 1 the dark one. finish() unpacks in the
    // same order; changing one side alone would swap the filters' states.
    if constexpr (N == 1) {
        splitAndFirst = LowPassPair::of(splits[0], firsts[0]);
        topAndSecond = LowPassPair::of(tops[0], seconds[0]);
    } else {
        split = joinRunners(splits);
        top = joinRunners(tops);
        first = joinRunners(firsts);
        second = joinRunners(seconds);
    }
}

template <std::size_t N>
void ReverbTone::Stepper<N>::finish() noexcept
{
    // The runners are copies: without this step the next block would start from old filter states
    // and an old sampleCount.
    for (std::size_t k = 0; k < N; ++k) {
        ReverbTone& t = *tones[k];
        if constexpr (N == 1) {
            t.shelfSplit.keep(splitAndFirst.half(0), false);
            t.darkFirst.keep(splitAndFirst.half(1), false);
            t.brightTop.keep(topAndSecond.half(0), false);
            t.darkSecond.keep(topAndSecond.half(1), false);
        } else {
            t.shelfSplit.keep(laneRunner<N>(split, k), false);
            t.brightTop.keep(laneRunner<N>(top, k), false);
            t.darkFirst.keep(laneRunner<N>(first, k), false);
            t.darkSecond.keep(laneRunner<N>(second, k), false);
        }
        t.sampleCount += frames;
    }
}

// The constructor and finish() are defined in this source file, so a further lane count needs its
// own line here to link elsewhere.
template class ReverbTone::Stepper<1>;
template class ReverbTone::Stepper<2>;

} // namespace Tarvel
