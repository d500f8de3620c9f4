#include "TremoloContainer.h"

#include "stages/blocks/ChannelLanes.h"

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
    TremoloContainer* const self[] = {this};
    const double* const audio[] = {inputOr(inputs, numInputs, 0, zeroBuffer.data())};
    const double* const modulator[] = {inputOr(inputs, numInputs, 1, zeroBuffer.data())};
    double* const out[] = {outputOr(outputs, numOutputs, 0, dummyBuffer.data())};
    processLanes(self, audio, modulator, out, frames);
}

void TremoloContainer::processPair(TremoloContainer& first, TremoloContainer& second, const double* const (&audio)[2],
                                   const double* const (&modulator)[2], double* const (&out)[2], Index n) noexcept
{
    TremoloContainer* const pair[] = {&first, &second};
    processLanes(pair, audio, modulator, out, n);
}

namespace {
// Runs the variant of each lane that Tremolo Mode lets sound: side by side
// where every lane runs it, else each on its own; a muted one reads as silence.
template <typename Variant, std::size_t N>
void runVariant(Variant* const (&variants)[N], const TremoloLane (&lanes)[N], const double* silence,
                const double* (&result)[N], Index n) noexcept
{
    bool all = true;
    for (std::size_t k = 0; k < N; ++k)
        all = all && variants[k]->isMuted == 0;
    for (std::size_t k = 0; k < N; ++k)
        result[k] = variants[k]->isMuted == 0 ? lanes[k].out : silence;
    if (all) {
        Variant::processLanes(variants, lanes, n);
        return;
    }
    for (std::size_t k = 0; k < N; ++k) {
        if (variants[k]->isMuted != 0)
            continue;
        Variant* const one[] = {variants[k]};
        const TremoloLane lane[] = {lanes[k]};
        Variant::processLanes(one, lane, n);
    }
}
} // namespace

// N containers (the twin channels) in one pass: the variants' filters and the
// output filters run side by side, each lane's arithmetic that of a container
// on its own; noise, ramps and make-up stay per container.
template <std::size_t N>
void TremoloContainer::processLanes(TremoloContainer* const (&stages)[N], const double* const (&audio)[N],
                                    const double* const (&modulator)[N], double* const (&out)[N], Index n) noexcept
{
    bool steadyVolume[N], steadyIntensity[N];
    double volume[N], steadyMakeUp[N], depth[N];
    AmplitudeTremolo* amplitude[N];
    HarmonicTremolo* harmonic[N];
    TremoloLane amplitudeLanes[N], harmonicLanes[N];
    for (std::size_t k = 0; k < N; ++k) {
        TremoloContainer& t = *stages[k];
        t.beginBlockNow(n);

        // Audio plus the gated noise band at its level. A closed gate adds exact
        // zeros, so the generator rests while it stays closed (and the audio is used as it is).
        const bool gateHeld = t.noiseGateRamp.isSteady();
        const double heldGate = t.noiseGateRamp.value();
        const bool gateClosed = gateHeld && heldGate == 0.0;
        t.performRamp(t.noiseGateRamp, gateHeld ? nullptr : t.b1.data(), n);
        const double* withNoise = audio[k];
        if (gateClosed) {
            t.noiseLevel.reset();
        } else {
            std::copy_n(audio[k], n, t.b2.data());
            t.noise.addFloor(t.b2, gateHeld, heldGate, t.b1, t.noiseLevel, t.b3, t.b0, n);
            withNoise = t.b2;
        }

        steadyVolume[k] = t.volumeRamp.isSteady();
        t.performRamp(t.volumeRamp, steadyVolume[k] ? nullptr : t.b0.data(), n);
        volume[k] = t.volumeRamp.value();
        // A held depth is listed in b1 only where a loop reads it from there (below).
        steadyIntensity[k] = t.intensityRamp.isSteady();
        t.performRamp(t.intensityRamp, steadyIntensity[k] ? nullptr : t.b1.data(), n);
        depth[k] = t.intensityRamp.value();

        // Make-up gain: 0 dB at intensity 0 rising to +6 dB at 75 % and above.
        auto makeUp = [&t](double depth) {
            double db = depth / 0.75 * 6.0;
            db = db < 0.0 ? 0.0 : (db > 6.0 ? 6.0 : db);
            return t.makeUpGain(db);
        };
        steadyMakeUp[k] = steadyIntensity[k] ? makeUp(t.intensityRamp.value()) : 0.0;
        if (!steadyIntensity[k])
            for (Index i = 0; i < n; ++i)
                t.b3[i] = makeUp(t.b1[i]);

        amplitude[k] = t.amplitudeTremolo;
        harmonic[k] = t.harmonicTremolo;
        amplitudeLanes[k] = {withNoise, modulator[k], t.b1.data(), t.b4.data()};
        harmonicLanes[k] = {withNoise, modulator[k], t.b1.data(), t.b5.data()};
    }

    // Make-up, 15 kHz low-pass, 35 Hz high-pass and volume in one loop, the
    // twins in the other lanes. Where one moves and another holds, the held
    // one reads its value from its own signal.
    using Lanes = ChannelLanes<N>;
    using Value = typename Lanes::Value;
    OnePoleLowPass::Runner top[N], low[N];
    bool allIntensitySteady = true, allVolumeSteady = true, harmonicAlone = true;
    for (std::size_t k = 0; k < N; ++k) {
        allIntensitySteady = allIntensitySteady && steadyIntensity[k];
        allVolumeSteady = allVolumeSteady && steadyVolume[k];
        harmonicAlone = harmonicAlone && harmonic[k]->isMuted == 0 && amplitude[k]->isMuted != 0;
        top[k] = stages[k]->topCut.runner();
        low[k] = stages[k]->lowCut.runner();
    }
    auto topLanes = joinRunners(top), lowLanes = joinRunners(low);
    const Value heldMakeUp = Lanes::join(steadyMakeUp), heldVolume = Lanes::join(volume);
    if (harmonicAlone && allIntensitySteady && allVolumeSteady) {
        // Settled controls and the harmonic tremolo alone (the classic one adds
        // its silence, as the mix adds it): the harmonic tremolo's filters run in
        // the same loop; the output filters step local copies, so that every
        // filter's state stays in a register.
        typename HarmonicTremolo::template Stepper<N> harmonicAt(harmonic, harmonicLanes, n);
        harmonicAt.holdDepth(depth);
        auto topStep = topLanes, lowStep = lowLanes;
        harmonicAt.template steps<true>([&](Index i, Value harmonicOut) {
            const Value smoothed = topStep((harmonicOut + Value(0.0)) * heldMakeUp);
            Lanes::store(out, i, (smoothed - lowStep(smoothed)) * heldVolume);
        });
        topLanes = topStep;
        lowLanes = lowStep;
    } else {
        const double* makeUpSignal[N];
        const double* volumeSignal[N];
        for (std::size_t k = 0; k < N; ++k) {
            TremoloContainer& t = *stages[k];
            makeUpSignal[k] = t.b3.data();
            volumeSignal[k] = t.b0.data();
            if (steadyIntensity[k])
                std::fill(t.b1.data(), t.b1.data() + n, depth[k]);
            if (!allIntensitySteady && steadyIntensity[k])
                std::fill(t.b3.data(), t.b3.data() + n, steadyMakeUp[k]);
            if (!allVolumeSteady && steadyVolume[k])
                std::fill(t.b0.data(), t.b0.data() + n, volume[k]);
        }
        // The tremolo that Tremolo Mode lets sound; the other one reads as silence.
        const double* amplitudeResult[N];
        const double* harmonicResult[N];
        runVariant(amplitude, amplitudeLanes, stages[0]->zeroBuffer.data(), amplitudeResult, n);
        runVariant(harmonic, harmonicLanes, stages[0]->zeroBuffer.data(), harmonicResult, n);
        for (Index i = 0; i < n; ++i) {
            const Value shaped = (Lanes::load(harmonicResult, i) + Lanes::load(amplitudeResult, i)) *
                                 (allIntensitySteady ? heldMakeUp : Lanes::load(makeUpSignal, i));
            const Value smoothed = topLanes(shaped);
            const Value highPassed = smoothed - lowLanes(smoothed);
            Lanes::store(out, i, highPassed * (allVolumeSteady ? heldVolume : Lanes::load(volumeSignal, i)));
        }
    }
    for (std::size_t k = 0; k < N; ++k) {
        top[k] = laneRunner<N>(topLanes, k);
        low[k] = laneRunner<N>(lowLanes, k);
    }
    for (std::size_t k = 0; k < N; ++k) {
        TremoloContainer& t = *stages[k];
        t.topCut.keep(top[k], true);
        t.lowCut.keep(low[k]);
        t.sampleCounter += n;
        t.sampleOffset = 0;
    }
}

} // namespace Tarvel
