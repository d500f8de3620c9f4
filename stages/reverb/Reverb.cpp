#include "reverb/Reverb.h"

#include "host/patchkit/Signals.h"

#include <cmath>

namespace Tarvel {

using Patchkit::Index;
using Patchkit::tagHash;

Reverb::Reverb(int channel) : channelIndex(channel == 0 ? 0 : 1)
{
    isMuted = 1;
    startupPath = std::string(channelIndex == 0 ? "Reverb" : "Reverb[1]") + "/loadmess_obj-5";
    startupId = tagHash(startupPath.c_str());
    registerSignals({&zeroBuffer, &dummyBuffer, &b0, &b1, &b2, &b3});
}

void Reverb::initialize()
{
    tone = createChild<ReverbTone>("Reverb_mode", channelIndex);
    core = createChild<ReverbCore>("p_obj-118", channelIndex);
}

void Reverb::clearTail() noexcept
{
    inputHighPass.reset();
    noise.reset();
    core->clearLines();
    tone->clearFilters();
}

void Reverb::setupObjects()
{
    noise.seed(Patchkit::clockSeed() + Patchkit::randomSeed() * 10000.0);
    noiseLevel.setHeld(noiseLevelDb);
    tone->setupObjects();
    core->allocateBuffers();
}

void Reverb::startupObjects()
{
    setEventTime(currentTime());
    if (engineRef != nullptr)
        engineRef->scheduleClock(this, startupClock, eventTime);
    else
        fireStartupValue();
}

void Reverb::fireStartupValue() noexcept
{
    startupValue = startupList.empty() ? 0.0 : startupList.data()[0];
    makeup = std::pow(10.0, startupValue * 0.05);
}

void Reverb::onPrepare(bool)
{
    inputHighPass.prepare(sr, maxBlockFrames);
    noise.prepare(sr, maxBlockFrames);
    noiseGate.prepare(sr, maxBlockFrames);
    noiseLevel.prepare(sr, maxBlockFrames);
    levelGlide.prepare(sr, maxBlockFrames);
}

// --- controls ----------------------------------------------------------------

void Reverb::setReverbLevel(Patchkit::MillisecondTime time, double value)
{
    setEventTime(time);
    level = value;
    levelPair.data()[0] = value;
    levelGlide.setRampSegments(levelPair, sampleCount, sampleOffset);
}

void Reverb::setDwell(Patchkit::MillisecondTime time, double dwell)
{
    setEventTime(time);
    core->setEventTime(eventTime);
    core->setDecay(dwell);
}

void Reverb::setDelayOffset(Patchkit::MillisecondTime time, double ms)
{
    setEventTime(time);
    core->setEventTime(eventTime);
    core->setDelayOffset(ms);
}

void Reverb::setReverbMode(Patchkit::MillisecondTime time, double mode)
{
    setEventTime(time);
    tone->setEventTime(eventTime);
    tone->setReverbMode(mode);
}

void Reverb::setHardwareMode(Patchkit::MillisecondTime time, double flag)
{
    setEventTime(time);
    gatePair.data()[0] = flag;
    gatePair.data()[1] = noiseGateMs;
    noiseGate.setRampSegments(gatePair, sampleCount, sampleOffset);
}

// --- events ------------------------------------------------------------------

const char* Reverb::ownTagName(Patchkit::MessageTag tag) const
{
    if (tag == startupId)
        return startupPath.c_str();
    if (tag == tagHash("startupbang"))
        return "startupbang";
    return nullptr;
}

void Reverb::onBang(Patchkit::MessageTag tag, Patchkit::ObjectId object)
{
    if (tag == tagHash("startupbang") && object == startupId)
        fireStartupValue();
}

void Reverb::onClock(Patchkit::ClockId id, bool, Patchkit::ParameterValue)
{
    if (id == startupClock)
        fireStartupValue();
}

void Reverb::receiveDataRefUpdate(Patchkit::Index index, Patchkit::MillisecondTime time)
{
    setEventTime(time);
    for (const auto& child : childList())
        child->receiveDataRefUpdate(index, time);
}

// --- signal ------------------------------------------------------------------

void Reverb::process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                     Patchkit::Index numOutputs, Patchkit::Index n)
{
    beginBlock(n);
    setEventTime(currentTime());
    const double* x = inputOr(inputs, numInputs, 0, zeroBuffer.data());
    double* out = outputOr(outputs, numOutputs, 0, dummyBuffer.data());

    // b2: the input above 340 Hz.
    inputHighPass.process(x, b2, n);

    // Noise band times its gate and level, added to b2. A closed gate adds
    // exact zeros, so the generator rests while it stays closed.
    const bool gateHeld = noiseGate.isSteady();
    const double heldGate = noiseGate.value();
    const bool gateClosed = gateHeld && heldGate == 0.0;
    noiseGate.perform(gateHeld ? nullptr : b1.data(), n, sampleCount);
    if (gateClosed) {
        noiseLevel.reset();
    } else {
        noise.addFloor(b2, gateHeld, heldGate, b1, noiseLevel, b0, b3, n);
    }

    const double* coreIn[] = {b2.data()};
    double* coreOut[] = {b1.data()};
    core->process(coreIn, 1, coreOut, 1, n);
    const double* toneIn[] = {b1.data()};
    double* toneOut[] = {b3.data()};
    tone->process(toneIn, 1, toneOut, 1, n);

    if (levelGlide.isSteady()) {
        const double gain = levelGlide.value();
        for (Index i = 0; i < n; ++i)
            out[i] = (b3[i] * gain) * makeup;
    } else {
        levelGlide.perform(b0, n, sampleCount);
        for (Index i = 0; i < n; ++i)
            out[i] = (b3[i] * b0[i]) * makeup;
    }
    sampleCount += n;
}

} // namespace Tarvel
