#include "reverb/Reverb.h"

#include "reverb/ReverbCoreLanes.h"

#include "blocks/ChannelLanes.h"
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
    Reverb* const self[] = {this};
    const double* const x[] = {inputOr(inputs, numInputs, 0, zeroBuffer.data())};
    double* const out[] = {outputOr(outputs, numOutputs, 0, dummyBuffer.data())};
    processLanes(self, x, out, n);
}

void Reverb::processPair(Reverb& first, Reverb& second, const double* firstIn, const double* secondIn, double* firstOut,
                         double* secondOut, Patchkit::Index n) noexcept
{
    Reverb* const pair[] = {&first, &second};
    const double* const x[] = {firstIn, secondIn};
    double* const out[] = {firstOut, secondOut};
    processLanes(pair, x, out, n);
}

namespace {

// The network's input for sample i of N channels: the input above 340 Hz
// (plus the held open floor's noise band at its gain, as the floor adds it:
// an open gate multiplies by exactly 1), also kept in b2. A plain value, so
// that the network's loop can keep its copy in registers (ReverbCoreLanes.h).
template <std::size_t N, bool WithBand>
struct HighPassed {
    using Lanes = ChannelLanes<N>;
    using Value = typename Lanes::Value;
    OnePoleLowPass::RunnerOf<Value> filter;
    const double* x[N];
    double* out[N];
    const double* band[N];
    Value gains;
    Value operator()(Index i) noexcept
    {
        const Value in = Lanes::load(x, i);
        Value above = in - filter(in);
        if constexpr (WithBand)
            above = above + Lanes::load(band, i) * gains;
        Lanes::store(out, i, above);
        return above;
    }
};

// The tone stage's output for sample i into b3 (a plain value, likewise).
template <std::size_t N>
struct ToneInto {
    // Made member by member: an aggregate's braces would first clear the whole object.
    ToneInto(ReverbTone* const (&tones)[N], double* const (&into)[N], Index n) noexcept : tone(tones, n)
    {
        for (std::size_t k = 0; k < N; ++k)
            wet[k] = into[k];
    }
    ReverbTone::Stepper<N> tone;
    double* wet[N];
    void operator()(Index i, typename ChannelLanes<N>::Value v) noexcept { ChannelLanes<N>::store(wet, i, tone(v, i)); }
};

} // namespace

// N containers (the twin channels) through one pass: the filters and the delay
// network run side by side, each lane's arithmetic that of a reverb on its
// own; the noise floor, the level glide and the bookkeeping stay per reverb.
// Without noise (every gate closed), or with every gate open and every level
// held (Original), the input high-pass (plus the noise band at its gain), the
// network and the tone stage run in one loop, so that the filters' recurrences
// overlap the network.
template <std::size_t N>
void Reverb::processLanes(Reverb* const (&reverbs)[N], const double* const (&x)[N], double* const (&out)[N],
                          Index n) noexcept
{
    using Lanes = ChannelLanes<N>;
    OnePoleLowPass::Runner highPass[N];
    ReverbCore* cores[N];
    ReverbTone* tones[N];
    double* highPassed[N]; // b2: the input above 340 Hz (plus noise), the core's input
    double* wet[N];        // b3: the tone stage's output
    bool quiet = true, steadyFloor = true;
    for (std::size_t k = 0; k < N; ++k) {
        Reverb& r = *reverbs[k];
        r.beginBlockNow(n);
        highPass[k] = r.inputHighPass.runner();
        cores[k] = r.core;
        tones[k] = r.tone;
        highPassed[k] = r.b2.data();
        wet[k] = r.b3.data();
        quiet = quiet && r.noiseGate.isSteady() && r.noiseGate.value() == 0.0;
        steadyFloor = steadyFloor && r.noiseGate.isSteady() && r.noiseGate.value() == 1.0 && r.noiseLevel.isConstant();
    }
    // The network's input, made as it asks for it (or read from b2 when the floor moved).
    HighPassed<N, false> plain{joinRunners(highPass), {}, {}, {}, {}};
    for (std::size_t k = 0; k < N; ++k) {
        plain.x[k] = x[k];
        plain.out[k] = highPassed[k];
    }
    auto& filter = plain.filter;
    auto readHighPassed = [&](Index i) { return Lanes::load(highPassed, i); };
    const double* band[N] = {}; // the held open floor's noise band and its gain
    double gain[N] = {};
    const bool highPassInLoop = quiet || steadyFloor;

    if (!highPassInLoop) {
        // On a copy that nothing else sees, so that the filter's state stays in a register.
        auto pass = plain;
        for (Index i = 0; i < n; ++i)
            pass(i);
        filter = pass.filter;
    }
    for (std::size_t k = 0; k < N; ++k) {
        Reverb& r = *reverbs[k];
        // Noise band times its gate and level, added to b2. A closed gate adds
        // exact zeros, so the generator rests while it stays closed.
        const bool gateHeld = r.noiseGate.isSteady();
        const double heldGate = r.noiseGate.value();
        const bool gateClosed = gateHeld && heldGate == 0.0;
        r.noiseGate.perform(gateHeld ? nullptr : r.b1.data(), n, r.sampleCount);
        if (gateClosed) {
            r.noiseLevel.reset();
        } else if (steadyFloor) {
            r.noise.process(r.b1, n);
            band[k] = r.b1.data();
            gain[k] = r.noiseLevel.heldGain();
        } else {
            r.noise.addFloor(r.b2, gateHeld, heldGate, r.b1, r.noiseLevel, r.b0, r.b3, n);
        }
    }

    ToneInto<N> toneAt(tones, wet, n);
    if (quiet) {
        ReverbCore::processLanesThrough(cores, n, plain, toneAt);
    } else if (steadyFloor) {
        HighPassed<N, true> withNoise{filter, {}, {}, {}, Lanes::join(gain)};
        for (std::size_t k = 0; k < N; ++k) {
            withNoise.x[k] = x[k];
            withNoise.out[k] = highPassed[k];
            withNoise.band[k] = band[k];
        }
        ReverbCore::processLanesThrough(cores, n, withNoise, toneAt);
        filter = withNoise.filter;
    } else {
        ReverbCore::processLanesThrough(cores, n, readHighPassed, toneAt);
    }
    toneAt.tone.finish();
    for (std::size_t k = 0; k < N; ++k)
        reverbs[k]->inputHighPass.keep(laneRunner<N>(filter, k));

    for (std::size_t k = 0; k < N; ++k) {
        Reverb& r = *reverbs[k];
        double* y = out[k];
        if (r.levelGlide.isSteady()) {
            const double gain = r.levelGlide.value();
            for (Index i = 0; i < n; ++i)
                y[i] = (wet[k][i] * gain) * r.makeup;
        } else {
            r.levelGlide.perform(r.b0, n, r.sampleCount);
            for (Index i = 0; i < n; ++i)
                y[i] = (wet[k][i] * r.b0[i]) * r.makeup;
        }
        r.sampleCount += n;
    }
}

} // namespace Tarvel
