#include "reverb/ReverbCore.h"

#include "reverb/ReverbCoreLanes.h"
#include "host/patchkit/Signals.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

namespace Tarvel {

namespace {

constexpr double lineLengthSeconds = 0.1;
constexpr double sweepRateHz = 0.8;

// 100 ms of samples, at least 2.
Patchkit::Index lineRequestFor(double sampleRate) noexcept
{
    const double samples = std::floor(sampleRate * lineLengthSeconds);
    return samples >= 2.0 ? static_cast<Patchkit::Index>(samples) : 2;
}

const char* const firstChannelNames[ReverbCore::lineCount] = {"gen_11_delay_1", "gen_11_delay_2", "gen_11_delay_3"};
const char* const secondChannelNames[ReverbCore::lineCount] = {"gen_12_delay_1", "gen_12_delay_2", "gen_12_delay_3"};

} // namespace

bool ReverbCore::acrossTime = true;

void ReverbCore::setAcrossTime(bool on) noexcept { acrossTime = on; }

ReverbCore::ReverbCore(int channel) : channelIndex(channel == 0 ? 0 : 1)
{
    registerSignals({&zeroBuffer, &scratchBuffer});
    for (Patchkit::Index l = 0; l < lineCount; ++l) {
        lineRefs[l].setName(lineName(l));
        lineRefs[l].setType("buffer");
        lineRefs[l].setIndex(lineIndex(l));
    }
}

Patchkit::DataRef* ReverbCore::dataRef(Patchkit::Index index)
{
    return index >= lineIndex(0) && index < lineIndex(lineCount) ? &lineRefs[index - lineIndex(0)] : nullptr;
}

void ReverbCore::receiveDataRefUpdate(Patchkit::Index index, Patchkit::MillisecondTime time)
{
    setEventTime(time);
    if (Patchkit::DataRef* line = dataRef(index))
        lines[index - lineIndex(0)].attach(line->buffer().data(), line->buffer().frames(), requestedSamples);
}

const char* ReverbCore::lineName(Patchkit::Index line) const noexcept
{
    if (line >= lineCount)
        return nullptr;
    return channelIndex == 0 ? firstChannelNames[line] : secondChannelNames[line];
}

void ReverbCore::setDecay(double amount) noexcept
{
    decay = amount;
    feedbackTarget = dwellToFeedback.map(amount);
    tailAtDecay = tailSecondsAt(amount);
}

double ReverbCore::tailSecondsAt(double amount) noexcept
{
    // Measured on this network in steps of 5 % of the decay amount: full-scale
    // noise, then silence, until both outputs stay below -90 dBFS (the bright
    // tone, which rings longest; 44.1 to 96 kHz agree within 0.4 s). A tenth is
    // added; between the steps the line runs above the curve, which bends up.
    static constexpr double measured[] = {1.36, 2.32, 2.62, 2.96, 3.19, 3.49, 3.81, 3.99, 4.37, 4.77, 5.00,
                                          5.27, 5.68, 6.18, 6.45, 6.94, 7.52, 8.09, 8.94, 10.04, 11.60};
    constexpr int steps = static_cast<int>(std::size(measured)) - 1;
    const double at = std::clamp(amount, 0.0, 1.0) * steps;
    const int below = std::min(static_cast<int>(at), steps - 1);
    const double seconds = measured[below] + (measured[below + 1] - measured[below]) * (at - below);
    return 1.1 * seconds;
}

double ReverbCore::lowestEntry(const double* samples, Patchkit::Index count) noexcept
{
    // The sweep comes no nearer than the table's lowest entry lets it; an
    // entry that is not a modest number (NaN, say) bounds nothing.
    double low = 0.0;
    for (Patchkit::Index i = 0; samples != nullptr && count >= sineTableLength && i < sineTableLength; ++i)
        low = !(std::fabs(samples[i]) <= 1e6) ? -HUGE_VAL : std::min(low, samples[i]);
    return low;
}

void ReverbCore::attachSineTable(const double* samples, Patchkit::Index count) noexcept
{
    attachSineTable(samples, count, lowestEntry(samples, count));
}

void ReverbCore::attachSineTable(const double* samples, Patchkit::Index count, double lowest) noexcept
{
    sineTable = count >= sineTableLength ? samples : nullptr;
    sineLow = sineTable != nullptr ? lowest : 0.0;
}

void ReverbCore::allocateBuffers()
{
    const Patchkit::Index request = lineRequestFor(sr);
    requestedSamples = request;
    const Patchkit::Index size = Patchkit::nextPowerOfTwo(request);
    for (Patchkit::Index l = 0; l < lineCount; ++l) {
        const bool fresh = lineRefs[l].requestSize(size, 1); // new storage comes zero-filled
        lineRefs[l].buffer().setSampleRate(sr);
        lineRefs[l].markFilled();
        lines[l].attach(lineRefs[l].buffer().data(), lineRefs[l].buffer().frames(), request);
        if (fresh || !linesWritten)
            lines[l].resetIndices();
        else
            lines[l].reset();
        if (engineRef != nullptr)
            engineRef->notifyDataRefUpdated(lineIndex(l));
    }
    linesWritten = false;
}

void ReverbCore::clearLines() noexcept
{
    for (DelayLine& line : lines) {
        if (linesWritten)
            line.reset();
        else
            line.resetIndices();
    }
    linesWritten = false;
}

void ReverbCore::onPrepare(bool changed)
{
    sweepIncrement = static_cast<uint32_t>(static_cast<uint64_t>(sweepRateHz * 4294967296.0 * invSampleRate));
    // Only a new line length clears the lines; a new block size keeps the tail.
    if (!lines[0].hasStorage() || lineRequestFor(sr) != requestedSamples)
        allocateBuffers();
}

ReverbCore::BlockPlan ReverbCore::beginNetwork(Patchkit::Index frames) noexcept
{
    beginBlockNow(frames);
    linesWritten = true;
    BlockPlan plan;
    plan.frames = frames;
    plan.msToSamples = sr * 0.001;
    plan.delayA = (69.0 - delayOffsetMs) * plan.msToSamples;
    plan.delayB = (50.0 + delayOffsetMs) * plan.msToSamples;
    plan.sweptCentreMs = 90.0 + delayOffsetMs;

    // The feedback h moves to its target at no more than its whole range per
    // glide time, then holds the target exactly.
    const double h = feedbackGain();
    if (!feedbackPrimed) {
        feedbackNow = h;
        feedbackPrimed = true;
    }
    if (feedbackNow != h) {
        if (glideSamplesLeft == 0 || glideTarget != h) {
            const double fullRange = dwellToFeedback.map(1.0) - dwellToFeedback.map(0.0);
            const double maxStep = fullRange / std::max(1.0, feedbackGlideMs * plan.msToSamples);
            const double remaining = std::max(1.0, std::ceil(std::fabs(h - feedbackNow) / maxStep));
            glideTarget = h;
            glideStep = (h - feedbackNow) / remaining;
            glideSamplesLeft = static_cast<Patchkit::Index>(remaining);
        }
        plan.glideEnd = std::min(glideSamplesLeft, frames);
    } else {
        glideSamplesLeft = 0;
    }
    return plan;
}

bool ReverbCore::steadyLane(const BlockPlan& plan, SteadyLane& lane) const noexcept
{
    const DelayLine& line1 = lines[0];
    const DelayLine& line2 = lines[1];
    const DelayLine& line3 = lines[2];
    // The usual case: the three lines of one size moving on one index (they
    // were set up together and step together), each having been written before.
    const bool oneIndex = sineTable != nullptr && line1.hasStorage() && line2.hasStorage() && line3.hasStorage() &&
                          line1.size() == line2.size() && line1.size() == line3.size() &&
                          line1.position() == line2.position() && line1.position() == line3.position() &&
                          line1.beforeWrite() && line2.beforeWrite() && line3.beforeWrite() && line1.size() > 1;
    if (!oneIndex)
        return false;
    lane.buffer1 = line1.samples();
    lane.buffer2 = line2.samples();
    lane.buffer3 = line3.samples();
    lane.size = line1.size();
    lane.mask = lane.size - 1;
    lane.r = line1.position();
    // read() at each delay as it stands before the write, on the shared index r.
    lane.limitedA = line2.limitBeforeWrite(plan.delayA);
    lane.limitedB = line1.limitBeforeWrite(plan.delayB);
    // Fixed delays of whole samples read their sample as it is: the
    // interpolation adds an exact zero there.
    lane.wholeFixed = std::floor(lane.limitedA) == lane.limitedA && std::floor(lane.limitedB) == lane.limitedB;
    lane.wholeA = static_cast<Patchkit::Index>(lane.limitedA);
    lane.wholeB = static_cast<Patchkit::Index>(lane.limitedB);
    lane.swept = &line3;
    lane.longestSwept = static_cast<double>(static_cast<int64_t>(line3.maximumDelay()));
    // A sample below the lowest delay the table gives, as its limit takes it
    // (NaN, for a NaN in the table, compares as none).
    const double lowest = (sineLow - 1.0 + plan.sweptCentreMs) * plan.msToSamples - 1.0;
    lane.shortestSwept = lowest < lane.longestSwept ? lowest : lane.longestSwept - 1.0;
    lane.sweptCentreMs = plan.sweptCentreMs;
    lane.msToSamples = plan.msToSamples;
    lane.fixedGain = 0.9 * feedbackGain() * 1.1;
    lane.table = sineTable;
    lane.phase = sweepPhase;
    lane.increment = sweepIncrement;
    return true;
}

void ReverbCore::endSteadyLane(const SteadyLane& lane) noexcept
{
    for (DelayLine& line : lines)
        line.moveTo(lane.r);
    sweepPhase = lane.phase;
}

void ReverbCore::runNetwork(const BlockPlan& plan, const double* x, double* y) noexcept
{
    const Patchkit::Index frames = plan.frames;
    const double msToSamples = plan.msToSamples;
    const double delayA = plan.delayA, delayB = plan.delayB, sweptCentreMs = plan.sweptCentreMs;
    const double h = feedbackGain();

    // Working copies, so that the indices and the phase stay in registers
    // through the loop; stored back after it.
    DelayLine line1 = lines[0];
    DelayLine line2 = lines[1];
    DelayLine line3 = lines[2];
    const double* const table = sineTable;
    uint32_t phase = sweepPhase;
    // Samples from..to-1 with the fixed lines' gain 0.99 (feedback + step k)
    // for the k-th sample. `Stored`: every line has storage and the sine table
    // is there, so the loop skips those checks; `Gliding`: the step is not 0.
    auto run = [&](auto stored, auto gliding, Patchkit::Index from, Patchkit::Index to, double feedback, double step) {
        constexpr bool Stored = decltype(stored)::value;
        constexpr bool Gliding = decltype(gliding)::value;
        auto get = [](const DelayLine& line, double delay) { return Stored ? line.readStored(delay) : line.read(delay); };
        auto put = [](DelayLine& line, double value) {
            if constexpr (Stored) {
                line.writeStoredAndStep(value);
            } else {
                line.write(value);
                line.step();
            }
        };
        double fixedGain = 0.9 * feedback * 1.1;
        for (Patchkit::Index n = from; n < to; ++n) {
            if constexpr (Gliding) {
                feedback += step;
                fixedGain = 0.9 * feedback * 1.1;
            }
            const double in = x[n]; // before y[n]: the caller may process in place
            const double m = get(line2, delayA);
            const double o = get(line1, delayB);
            y[n] = o + m;
            // Without a table the sweep rests at its centre.
            const double sweep = Stored || table != nullptr ? sweepAt(table, phase) : 0.0;
            const double swept = get(line3, (sweep - 1.0 + sweptCentreMs) * msToSamples);
            phase += sweepIncrement;
            const double g = (swept + m + o) * -0.68;
            put(line2, (g + m) * fixedGain);
            put(line3, (in * 0.9 + swept + g) * 0.75 * 1.1);
            put(line1, (g + o) * fixedGain);
        }
        return feedback;
    };
    using Yes = std::true_type;
    using No = std::false_type;
    const bool stored = table != nullptr && line1.hasStorage() && line2.hasStorage() && line3.hasStorage();
    if (plan.glideEnd > 0) {
        const double reached = stored ? run(Yes{}, Yes{}, 0, plan.glideEnd, feedbackNow, glideStep)
                                      : run(No{}, Yes{}, 0, plan.glideEnd, feedbackNow, glideStep);
        glideSamplesLeft -= plan.glideEnd;
        feedbackNow = glideSamplesLeft == 0 ? h : reached;
    }
    lines[0] = line1;
    lines[1] = line2;
    lines[2] = line3;
    sweepPhase = phase;
    if (plan.glideEnd < frames) {
        SteadyLane lane[1];
        if (steadyLane(plan, lane[0])) {
            auto input = [x](Patchkit::Index n) { return x[n]; };
            auto output = [y](Patchkit::Index n, double v) { y[n] = v; };
            runSteadyLanes(lane, plan.glideEnd, frames, input, output);
            endSteadyLane(lane[0]);
            sampleCount += frames;
            return;
        }
        if (stored)
            run(Yes{}, No{}, plan.glideEnd, frames, h, 0.0);
        else
            run(No{}, No{}, plan.glideEnd, frames, h, 0.0);
        lines[0] = line1;
        lines[1] = line2;
        lines[2] = line3;
        sweepPhase = phase;
    }
    sampleCount += frames;
}

void ReverbCore::process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                         Patchkit::Index numOutputs, Patchkit::Index frames)
{
    ReverbCore* const self[] = {this};
    const double* const x = inputOr(inputs, numInputs, 0, zeroBuffer.data());
    double* const y = outputOr(outputs, numOutputs, 0, scratchBuffer.data());
    processLanesThrough(
        self, frames, [x](Patchkit::Index n) { return x[n]; }, [y](Patchkit::Index n, double v) { y[n] = v; });
}

} // namespace Tarvel
