#include "reverb/ReverbTone.h"

namespace Tarvel {

using Patchkit::Index;
using Patchkit::tagHash;

namespace {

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
        ids[i] = tagHash(paths[i].c_str());
    }
    registerSignals({&zeroBuffer, &scratchBuffer, &blendSignal});
}

void ReverbTone::setupObjects()
{
    for (int i = 0; i < BoxCount; ++i) {
        box(static_cast<Box>(i)).setFormat(6);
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
    setBox(Box175, mode);
}

void ReverbTone::setBox(Box which, double value)
{
    const double stored = box(which).set(value);
    if (engineRef != nullptr)
        engineRef->sendNumber(tagHash("valout"), ids[which], stored, eventTime);
    if (which != Box175)
        return;
    const double target = stored != 0.0 ? 1.0 : 0.0;
    if (blendPair.data()[0] == target)
        return; // already there or on the way: a repeated value does not restart the fade
    blendPair.data()[0] = target;
    blend.setRampSegments(blendPair, sampleCount, sampleOffset);
}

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
        if (tag == tagValin)
            setBox(static_cast<Box>(i), value);
        else if (tag == tagFormat)
            box(static_cast<Box>(i)).setFormat(value);
    }
}

void ReverbTone::process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                         Patchkit::Index numOutputs, Patchkit::Index n)
{
    beginBlock(n);
    const double* x = inputOr(inputs, numInputs, 0, zeroBuffer.data());
    double* out = outputOr(outputs, numOutputs, 0, scratchBuffer.data());

    // A settled crossfade is one weight for the block.
    const bool steadyBlend = blend.isSteady();
    blend.perform(steadyBlend ? nullptr : blendSignal.data(), n, sampleCount);
    const double steadyWeight = blend.value();
    OnePoleLowPass::Runner split = shelfSplit.runner(), top = brightTop.runner(), first = darkFirst.runner(),
                           second = darkSecond.runner();
    for (Index i = 0; i < n; ++i) {
        const double in = x[i];
        const double bright = top(in + shelfAmount * (in - split(in)));
        const double dark = darkMakeupGain * second(first(in));
        const double w = steadyBlend ? steadyWeight : blendSignal[i];
        out[i] = bright + w * (dark - bright);
    }
    shelfSplit.keep(split, false);
    brightTop.keep(top, false);
    darkFirst.keep(first, false);
    darkSecond.keep(second, false);
    sampleCount += n;
}

} // namespace Tarvel
