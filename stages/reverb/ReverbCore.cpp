#include "reverb/ReverbCore.h"

#include "host/patchkit/Signals.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

namespace Tarvel {

namespace {

constexpr double lineLengthSeconds = 0.1;
constexpr double sweepRateHz = 0.8;
constexpr double sweepFractionScale = 1.0 / 262143.0;

// 100 ms of samples, at least 2.
Patchkit::Index lineRequestFor(double sampleRate) noexcept
{
    const double samples = std::floor(sampleRate * lineLengthSeconds);
    return samples >= 2.0 ? static_cast<Patchkit::Index>(samples) : 2;
}

const char* const firstChannelNames[ReverbCore::lineCount] = {"gen_11_delay_1", "gen_11_delay_2", "gen_11_delay_3"};
const char* const secondChannelNames[ReverbCore::lineCount] = {"gen_12_delay_1", "gen_12_delay_2", "gen_12_delay_3"};

} // namespace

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
}

double ReverbCore::tailSeconds() const noexcept
{
    // Measured on this network in steps of 5 % of the decay amount: full-scale
    // noise, then silence, until both outputs stay below -90 dBFS (the bright
    // tone, which rings longest; 44.1 to 96 kHz agree within 0.4 s). A tenth is
    // added; between the steps the line runs above the curve, which bends up.
    static constexpr double measured[] = {1.36, 2.32, 2.62, 2.96, 3.19, 3.49, 3.81, 3.99, 4.37, 4.77, 5.00,
                                          5.27, 5.68, 6.18, 6.45, 6.94, 7.52, 8.09, 8.94, 10.04, 11.60};
    constexpr int steps = static_cast<int>(std::size(measured)) - 1;
    const double at = std::clamp(decay, 0.0, 1.0) * steps;
    const int below = std::min(static_cast<int>(at), steps - 1);
    const double seconds = measured[below] + (measured[below + 1] - measured[below]) * (at - below);
    return 1.1 * seconds;
}

void ReverbCore::attachSineTable(const double* samples, Patchkit::Index count) noexcept
{
    sineTable = count >= sineTableLength ? samples : nullptr;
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

namespace {

// The sweep's sine at a phase: table entry (phase >> 18), interpolated by
// the low 18 bits.
inline double sweepAt(const double* table, uint32_t phase) noexcept
{
    const uint32_t i = phase >> 18;
    const double a = table[i];
    const double b = table[(i + 1) & (ReverbCore::sineTableLength - 1)];
    return a + (b - a) * static_cast<double>(phase & 0x3ffffu) * sweepFractionScale;
}

// Without a table the sweep rests at its centre.
inline double sweepOrCentre(const double* table, uint32_t phase) noexcept
{
    return table != nullptr ? sweepAt(table, phase) : 0.0;
}

} // namespace

// --- the network's loop ---------------------------------------------------------

// What one block needs, worked out once per block: the delays at this rate
// and offset, and the feedback glide still to run.
struct ReverbCore::BlockPlan {
    const double* x = nullptr;
    double* y = nullptr;
    Patchkit::Index frames = 0;
    double msToSamples = 0, delayA = 0, delayB = 0, sweptCentreMs = 0;
    Patchkit::Index glideEnd = 0; // samples 0..glideEnd-1 glide
    double feedbackStep = 0;
    bool glideEndsInBlock = true;
};

// One network's state for the steady loop: the three lines of one size on one
// shared index, each written before, the sine table there, h held. Copied out
// of the core so that it stays in registers through the loop.
struct ReverbCore::SteadyLane {
    const double* x = nullptr;
    double* y = nullptr;
    double* buffer1 = nullptr;
    double* buffer2 = nullptr;
    double* buffer3 = nullptr;
    Patchkit::Index size = 0, mask = 0, r = 0;
    double limitedA = 0, limitedB = 0;
    Patchkit::Index wholeA = 0, wholeB = 0;
    bool wholeFixed = false; // the fixed delays are whole samples (48 kHz, say)
    DelayLine swept;         // line 3, for the limit of its swept delay
    double sweptCentreMs = 0, msToSamples = 0, fixedGain = 0;
    const double* table = nullptr;
    uint32_t phase = 0, increment = 0;
};

ReverbCore::BlockPlan ReverbCore::beginNetwork(const double* x, double* y, Patchkit::Index frames) noexcept
{
    beginBlock(frames);
    setEventTime(currentTime());
    linesWritten = true;
    BlockPlan plan;
    plan.x = x;
    plan.y = y;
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
        const double fullRange = dwellToFeedback.map(1.0) - dwellToFeedback.map(0.0);
        const double maxStep = fullRange / std::max(1.0, feedbackGlideMs * plan.msToSamples);
        const double remaining = std::max(1.0, std::ceil(std::fabs(h - feedbackNow) / maxStep));
        plan.feedbackStep = (h - feedbackNow) / remaining;
        plan.glideEndsInBlock = remaining <= static_cast<double>(frames);
        plan.glideEnd = plan.glideEndsInBlock ? static_cast<Patchkit::Index>(remaining) : frames;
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
    lane.x = plan.x;
    lane.y = plan.y;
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
    lane.swept = line3;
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

// Samples from..to-1 of N networks side by side: N independent recurrences
// in one loop, each lane's arithmetic exactly that of a network on its own.
template <std::size_t N, bool WholeFixed>
void ReverbCore::runSteady(SteadyLane (&lanes)[N], Patchkit::Index from, Patchkit::Index to) noexcept
{
    SteadyLane l[N];
    for (std::size_t k = 0; k < N; ++k)
        l[k] = lanes[k];
    auto readAt = [](const double* buffer, Patchkit::Index mask, double base, double delay) {
        return DelayLine::interpolate(buffer, mask, base - delay);
    };
    for (Patchkit::Index n = from; n < to; ++n) {
        double in[N], m[N], o[N], base[N];
        for (std::size_t k = 0; k < N; ++k) {
            in[k] = l[k].x[n]; // before y[n]: the caller may process in place
            base[k] = static_cast<double>(static_cast<int64_t>(l[k].r + l[k].size));
            const Patchkit::Index back = l[k].r + l[k].size;
            m[k] = WholeFixed ? l[k].buffer2[(back - l[k].wholeA) & l[k].mask]
                              : readAt(l[k].buffer2, l[k].mask, base[k], l[k].limitedA);
            o[k] = WholeFixed ? l[k].buffer1[(back - l[k].wholeB) & l[k].mask]
                              : readAt(l[k].buffer1, l[k].mask, base[k], l[k].limitedB);
        }
        for (std::size_t k = 0; k < N; ++k)
            l[k].y[n] = o[k] + m[k];
        for (std::size_t k = 0; k < N; ++k) {
            const double sweptDelay = (sweepAt(l[k].table, l[k].phase) - 1.0 + l[k].sweptCentreMs) * l[k].msToSamples;
            const double swept = readAt(l[k].buffer3, l[k].mask, base[k], l[k].swept.limitBeforeWrite(sweptDelay));
            l[k].phase += l[k].increment;
            const double g = (swept + m[k] + o[k]) * -0.68;
            const Patchkit::Index r = l[k].r;
            l[k].buffer2[r] = (g + m[k]) * l[k].fixedGain;
            l[k].buffer3[r] = (in[k] * 0.9 + swept + g) * 0.75 * 1.1;
            l[k].buffer1[r] = (g + o[k]) * l[k].fixedGain;
            l[k].r = (r + 1) & l[k].mask;
        }
    }
    for (std::size_t k = 0; k < N; ++k)
        lanes[k] = l[k];
}

template <std::size_t N>
void ReverbCore::runSteadyLanes(SteadyLane (&lanes)[N], Patchkit::Index from, Patchkit::Index to) noexcept
{
    if (lanes[0].wholeFixed)
        runSteady<N, true>(lanes, from, to);
    else
        runSteady<N, false>(lanes, from, to);
}

void ReverbCore::runNetwork(const BlockPlan& plan) noexcept
{
    const double* const x = plan.x;
    double* const y = plan.y;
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
            const double sweep = Stored ? sweepAt(table, phase) : sweepOrCentre(table, phase);
            const double swept = get(line3, (sweep - 1.0 + sweptCentreMs) * msToSamples);
            phase += sweepIncrement;
            const double g = (swept + m + o) * -0.68;
            put(line2, (g + m) * fixedGain);
            put(line3, (in * 0.9 + swept + g) * 0.75 * 1.1);
            put(line1, (g + o) * fixedGain);
        }
    };
    using Yes = std::true_type;
    using No = std::false_type;
    const bool stored = table != nullptr && line1.hasStorage() && line2.hasStorage() && line3.hasStorage();
    if (plan.glideEnd > 0) {
        if (stored)
            run(Yes{}, Yes{}, 0, plan.glideEnd, feedbackNow, plan.feedbackStep);
        else
            run(No{}, Yes{}, 0, plan.glideEnd, feedbackNow, plan.feedbackStep);
        feedbackNow = plan.glideEndsInBlock ? h : feedbackNow + plan.feedbackStep * static_cast<double>(plan.glideEnd);
    }
    lines[0] = line1;
    lines[1] = line2;
    lines[2] = line3;
    sweepPhase = phase;
    if (plan.glideEnd < frames) {
        SteadyLane lane[1];
        if (steadyLane(plan, lane[0])) {
            runSteadyLanes(lane, plan.glideEnd, frames);
            endSteadyLane(lane[0]);
            sampleCount += frames;
            return;
        }
        line1 = lines[0];
        line2 = lines[1];
        line3 = lines[2];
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
    const double* const x[] = {inputOr(inputs, numInputs, 0, zeroBuffer.data())};
    double* const y[] = {outputOr(outputs, numOutputs, 0, scratchBuffer.data())};
    processLanes(self, x, y, frames);
}

template <std::size_t N>
void ReverbCore::processLanes(ReverbCore* const (&cores)[N], const double* const (&x)[N], double* const (&y)[N],
                              Patchkit::Index frames) noexcept
{
    BlockPlan plans[N];
    for (std::size_t k = 0; k < N; ++k)
        plans[k] = cores[k]->beginNetwork(x[k], y[k], frames);
    if constexpr (N > 1) {
        // Side by side when every network is steady for the whole block on one index.
        SteadyLane lanes[N];
        bool together = true;
        for (std::size_t k = 0; k < N && together; ++k)
            together = plans[k].glideEnd == 0 && cores[k]->steadyLane(plans[k], lanes[k]) &&
                       lanes[k].wholeFixed == lanes[0].wholeFixed;
        if (together) {
            runSteadyLanes(lanes, 0, frames);
            for (std::size_t k = 0; k < N; ++k) {
                cores[k]->endSteadyLane(lanes[k]);
                cores[k]->sampleCount += frames;
            }
            return;
        }
    }
    for (std::size_t k = 0; k < N; ++k)
        cores[k]->runNetwork(plans[k]);
}

template void ReverbCore::processLanes<1>(ReverbCore* const (&)[1], const double* const (&)[1], double* const (&)[1],
                                          Patchkit::Index) noexcept;
template void ReverbCore::processLanes<2>(ReverbCore* const (&)[2], const double* const (&)[2], double* const (&)[2],
                                          Patchkit::Index) noexcept;

} // namespace Tarvel
