#include "TremoloContainer.h"

#include <algorithm>
#include <cmath>

namespace Tarvel {

using namespace Patchkit;

namespace {
// Only moves the event time when it comes back: marks the end of a ramp.
constexpr ClockId rampDoneClock = tagHash("Tremolo/line");
} // namespace

TremoloContainer::TremoloContainer(const char* instanceName)
{
    name = instanceName;
    scratchPair.reserve(2);
    registerSignals({&b0, &b1, &b2, &b3, &b4, &b5, &zeroBuffer, &dummyBuffer});
}

void TremoloContainer::initialize()
{
    harmonicTremolo = createChild<HarmonicTremolo>("TremoloArmonico");
    amplitudeTremolo = createChild<AmplitudeTremolo>("TremoloAmplitud", objectName() + "/TremoloAmplitud");
}

void TremoloContainer::setupObjects()
{
    noise.seed(clockSeed() + randomSeed() * 10000.0);
    noiseLevel.setHeld(noiseLevelDb);
    if (harmonicTremolo != nullptr)
        harmonicTremolo->setupObjects();
    if (amplitudeTremolo != nullptr)
        amplitudeTremolo->setupObjects();
}

void TremoloContainer::onPrepare(bool)
{
    noise.prepare(sr);
    noiseLevel.prepare(sr, maxBlockFrames);
    topCut.prepare(sr);
    lowCut.prepare(sr);
    for (auto* ramp : {&noiseGateRamp, &intensityRamp, &volumeRamp})
        ramp->prepare(sr);
}

const list& TremoloContainer::pair(double target, double timeMs)
{
    scratchPair.clear();
    scratchPair.push(target);
    scratchPair.push(timeMs);
    return scratchPair;
}

void TremoloContainer::setIntensity(double normalised, MillisecondTime time)
{
    setEventTime(time);
    storedIntensity = normalised;
    intensityRamp.setRampSegments(pair(normalised, rampMs), sampleCounter, sampleOffset);
}

void TremoloContainer::setVolume(double normalised, MillisecondTime time)
{
    setEventTime(time);
    scratchPair.clear();
    scratchPair.push(normalised);
    volumeScale.scaleListToRamp(scratchPair, volumeRamp, sampleCounter, sampleOffset);
}

void TremoloContainer::setTremoloMode(double normalised, MillisecondTime time)
{
    setEventTime(time);
    modeInput = normalised;
    modeResult = normalised == 0.0 ? 1.0 : 0.0;
    if (amplitudeTremolo != nullptr)
        amplitudeTremolo->isMuted = modeResult != 0.0 ? 1 : 0;
    if (harmonicTremolo != nullptr)
        harmonicTremolo->isMuted = normalised != 0.0 ? 1 : 0;
}

void TremoloContainer::setNoiseGate(double flag, MillisecondTime time)
{
    setEventTime(time);
    noiseGateRamp.setRampSegments(pair(flag, rampMs), sampleCounter, sampleOffset);
}

void TremoloContainer::performRamp(RampGenerator& ramp, double* out, Index n)
{
    if (ramp.perform(out, n, sampleCounter) && engineRef != nullptr)
        engineRef->scheduleClock(this, rampDoneClock, eventTime + static_cast<double>(n) * 1000.0 * invSampleRate);
}

void TremoloContainer::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames)
{
    beginBlock(frames);
    setEventTime(currentTime());
    const double* audio = inputOr(inputs, numInputs, 0, zeroBuffer.data());
    const double* modulator = inputOr(inputs, numInputs, 1, zeroBuffer.data());
    double* out = outputOr(outputs, numOutputs, 0, dummyBuffer.data());
    const Index n = frames;

    // Audio plus the gated noise band at its level. A closed gate adds exact
    // zeros, so the generator rests while it stays closed (and the audio is used as it is).
    const bool gateHeld = noiseGateRamp.isSteady();
    const double heldGate = noiseGateRamp.value();
    const bool gateClosed = gateHeld && heldGate == 0.0;
    performRamp(noiseGateRamp, gateHeld ? nullptr : b1.data(), n);
    const double* withNoise = audio;
    if (gateClosed) {
        noiseLevel.reset();
    } else {
        std::copy_n(audio, n, b2.data());
        noise.addFloor(b2, gateHeld, heldGate, b1, noiseLevel, b3, b0, n);
        withNoise = b2;
    }

    const bool steadyVolume = volumeRamp.isSteady();
    performRamp(volumeRamp, steadyVolume ? nullptr : b0.data(), n);
    const double volume = volumeRamp.value();
    const bool steadyIntensity = intensityRamp.isSteady();
    performRamp(intensityRamp, b1, n);

    // Make-up gain: 0 dB at intensity 0 rising to +6 dB at 75 % and above.
    auto makeUp = [this](double depth) {
        double db = depth / 0.75 * 6.0;
        db = db < 0.0 ? 0.0 : (db > 6.0 ? 6.0 : db);
        return makeUpGain(db);
    };
    const double steadyMakeUp = steadyIntensity ? makeUp(intensityRamp.value()) : 0.0;
    if (!steadyIntensity)
        for (Index i = 0; i < n; ++i)
            b3[i] = makeUp(b1[i]);

    // The tremolo that Tremolo Mode lets sound; the other one reads as silence.
    const double* childInputs[3] = {withNoise, modulator, b1};
    const double* amplitudeResult = zeroBuffer.data();
    const double* harmonicResult = zeroBuffer.data();
    if (amplitudeTremolo->isMuted == 0) {
        double* amplitudeOut[1] = {b4};
        amplitudeTremolo->process(childInputs, 3, amplitudeOut, 1, n);
        amplitudeResult = b4;
    }
    if (harmonicTremolo->isMuted == 0) {
        double* harmonicOut[1] = {b5};
        harmonicTremolo->process(childInputs, 3, harmonicOut, 1, n);
        harmonicResult = b5;
    }

    // Make-up, 15 kHz low-pass, 35 Hz high-pass and volume in one loop.
    OnePoleLowPass::Runner top = topCut.runner();
    OnePoleLowPass::Runner low = lowCut.runner();
    for (Index i = 0; i < n; ++i) {
        const double shaped = (harmonicResult[i] + amplitudeResult[i]) * (steadyIntensity ? steadyMakeUp : b3[i]);
        const double smoothed = top(shaped);
        const double highPassed = smoothed - low(smoothed);
        out[i] = highPassed * (steadyVolume ? volume : b0[i]);
    }
    topCut.keep(top, true);
    lowCut.keep(low);

    sampleCounter += n;
    sampleOffset = 0;
}

} // namespace Tarvel
