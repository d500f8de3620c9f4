// The delay network's loop, for one network or the twin channels' networks
// side by side (included by the reverb and its container).
#pragma once

#include "reverb/ReverbCore.h"

#include "blocks/ChannelLanes.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace Tarvel {

// The sweep's sine at a phase: table entry (phase >> 18), interpolated by
// the low 18 bits; for N networks at once, each at its own phase.
template <std::size_t N>
inline typename ChannelLanes<N>::Value ReverbCore::sweepLanes(const double* const (&table)[N], const uint32_t (&phase)[N]) noexcept
{
    using Lanes = ChannelLanes<N>;
    using Value = typename Lanes::Value;
    Patchkit::Index entry[N], next[N];
    double fraction[N];
    for (std::size_t k = 0; k < N; ++k) {
        const uint32_t i = phase[k] >> 18;
        entry[k] = i;
        next[k] = (i + 1) & (ReverbCore::sineTableLength - 1);
        fraction[k] = static_cast<double>(phase[k] & 0x3ffffu);
    }
    const Value a = Lanes::loadAt(table, entry);
    const Value b = Lanes::loadAt(table, next);
    return a + (b - a) * Lanes::join(fraction) * Value(1.0 / 262143.0);
}

inline double ReverbCore::sweepAt(const double* table, uint32_t phase) noexcept
{
    const double* const tables[] = {table};
    const uint32_t phases[] = {phase};
    return sweepLanes<1>(tables, phases);
}

// --- the network's loop ---------------------------------------------------------

// What one block needs, worked out once per block: the delays at this rate
// and offset, and the feedback glide still to run.
struct ReverbCore::BlockPlan {
    Patchkit::Index frames = 0;
    double msToSamples = 0, delayA = 0, delayB = 0, sweptCentreMs = 0;
    Patchkit::Index glideEnd = 0; // samples 0..glideEnd-1 glide (by the core's glideStep)
};

// Samples from..to-1 of N networks side by side in the lanes of one loop,
// each lane's arithmetic exactly that of a network on its own.
template <std::size_t N, bool WholeFixed, class Input, class Output>
void ReverbCore::runSteady(SteadyLane (&lanes)[N], Patchkit::Index from, Patchkit::Index to, Input& input,
                           Output& output) noexcept
{
    using Lanes = ChannelLanes<N>;
    using Value = typename Lanes::Value;
    // Every lane's state in locals, so that it stays in registers.
    double* buffer1[N];
    double* buffer2[N];
    double* buffer3[N];
    const double* table[N];
    Patchkit::Index size[N], mask[N], r[N], wholeA[N], wholeB[N];
    double limitedA[N], limitedB[N], centre[N], msToSamples[N], fixedGain[N];
    uint32_t phase[N], increment[N];
    const DelayLine* swept[N];
    for (std::size_t k = 0; k < N; ++k) {
        const SteadyLane& l = lanes[k];
        buffer1[k] = l.buffer1;
        buffer2[k] = l.buffer2;
        buffer3[k] = l.buffer3;
        table[k] = l.table;
        size[k] = l.size;
        mask[k] = l.mask;
        r[k] = l.r;
        wholeA[k] = l.wholeA;
        wholeB[k] = l.wholeB;
        limitedA[k] = l.limitedA;
        limitedB[k] = l.limitedB;
        centre[k] = l.sweptCentreMs;
        msToSamples[k] = l.msToSamples;
        fixedGain[k] = l.fixedGain;
        phase[k] = l.phase;
        increment[k] = l.increment;
        swept[k] = l.swept;
    }
    const Value sweptCentreMs = Lanes::join(centre), toSamples = Lanes::join(msToSamples),
                fixedGains = Lanes::join(fixedGain);
    for (Patchkit::Index n = from; n < to; ++n) {
        const Value in = input(n); // before output(n): the caller may process in place
        double base[N];
        Value m, o;
        if constexpr (WholeFixed) {
            Patchkit::Index atA[N], atB[N];
            for (std::size_t k = 0; k < N; ++k) {
                base[k] = static_cast<double>(static_cast<int64_t>(r[k] + size[k]));
                atA[k] = (r[k] + size[k] - wholeA[k]) & mask[k];
                atB[k] = (r[k] + size[k] - wholeB[k]) & mask[k];
            }
            m = Lanes::loadAt(buffer2, atA);
            o = Lanes::loadAt(buffer1, atB);
        } else {
            double ms[N], os[N];
            for (std::size_t k = 0; k < N; ++k) {
                base[k] = static_cast<double>(static_cast<int64_t>(r[k] + size[k]));
                ms[k] = DelayLine::interpolate(buffer2[k], mask[k], base[k] - limitedA[k]);
                os[k] = DelayLine::interpolate(buffer1[k], mask[k], base[k] - limitedB[k]);
            }
            m = Lanes::join(ms);
            o = Lanes::join(os);
        }
        output(n, o + m);
        const Value sweptDelay = (sweepLanes<N>(table, phase) - Value(1.0) + sweptCentreMs) * toSamples;
        double sweptValues[N];
        for (std::size_t k = 0; k < N; ++k) {
            const double delay = swept[k]->limitBeforeWrite(Lanes::lane(sweptDelay, k));
            sweptValues[k] = DelayLine::interpolate(buffer3[k], mask[k], base[k] - delay);
            phase[k] += increment[k];
        }
        const Value sweptValue = Lanes::join(sweptValues);
        const Value g = (sweptValue + m + o) * Value(-0.68);
        Lanes::storeAt(buffer2, r, (g + m) * fixedGains);
        Lanes::storeAt(buffer3, r, (in * Value(0.9) + sweptValue + g) * Value(0.75) * Value(1.1));
        Lanes::storeAt(buffer1, r, (g + o) * fixedGains);
        for (std::size_t k = 0; k < N; ++k)
            r[k] = (r[k] + 1) & mask[k];
    }
    for (std::size_t k = 0; k < N; ++k) {
        lanes[k].r = r[k];
        lanes[k].phase = phase[k];
    }
}

template <std::size_t N, class Input, class Output>
void ReverbCore::runSteadyLanes(SteadyLane (&lanes)[N], Patchkit::Index from, Patchkit::Index to, Input& input,
                                Output& output) noexcept
{
    if (lanes[0].wholeFixed)
        runSteady<N, true>(lanes, from, to, input, output);
    else
        runSteady<N, false>(lanes, from, to, input, output);
}

// A copy's state back into the step it was made from, where the step is a
// plain value (a lambda that captures by reference keeps its state where it is).
template <class Step>
inline void handBack(Step& original, const Step& copy) noexcept
{
    if constexpr (std::is_copy_assignable_v<Step>)
        original = copy;
}

template <std::size_t N, class Input, class Output>
void ReverbCore::processLanesThrough(ReverbCore* const (&cores)[N], Patchkit::Index frames, Input&& input,
                                     Output&& output) noexcept
{
    using Lanes = ChannelLanes<N>;
    BlockPlan plans[N];
    SteadyLane lanes[N];
    bool together = true;
    for (std::size_t k = 0; k < N; ++k) {
        plans[k] = cores[k]->beginNetwork(frames);
        together = together && plans[k].glideEnd == 0 && cores[k]->steadyLane(plans[k], lanes[k]) &&
                   lanes[k].wholeFixed == lanes[0].wholeFixed;
    }
    if (together) {
        // Each network across time, in groups of samples side by side, where
        // those are more than the networks side by side (SSE2 holds two of
        // either: the twins then run as they are, which measured faster).
        const ReverbNetwork::Kernel& kernel = ReverbNetwork::kernelInUse();
        const Patchkit::Index width = kernel.width, grouped = frames - frames % width;
        bool inTime = acrossTime && width > static_cast<Patchkit::Index>(N) && grouped > 0;
        for (std::size_t k = 0; k < N; ++k)
            inTime = inTime && ReverbNetwork::readsBeforeGroups(lanes[k], timeChunkFrames);
        if (!inTime) {
            runSteadyLanes(lanes, 0, frames, input, output);
        } else {
            // In chunks: each network's outputs (they do not depend on the
            // chunk's inputs), then one loop that makes the chunk's inputs and
            // hands on its outputs (the caller's two filter recurrences side by
            // side), then the line-3 writes from those inputs. The caller's steps
            // are copies, so that their filters' states stay in registers
            // (handed back after, where they are values).
            std::decay_t<Input> in = input;
            std::decay_t<Output> out = output;
            alignas(64) double y[N][timeChunkFrames], x[N][timeChunkFrames], swept[N][timeChunkFrames],
                feedback[N][timeChunkFrames];
            double* xs[N];
            const double* ys[N];
            for (std::size_t k = 0; k < N; ++k) {
                xs[k] = x[k];
                ys[k] = y[k];
            }
            for (Patchkit::Index start = 0; start < grouped; start += timeChunkFrames) {
                const Patchkit::Index length = std::min(timeChunkFrames, grouped - start);
                for (std::size_t k = 0; k < N; ++k)
                    kernel.read(lanes[k], y[k], swept[k], feedback[k], length);
                for (Patchkit::Index i = 0; i < length; ++i) {
                    Lanes::store(xs, i, in(start + i));
                    out(start + i, Lanes::load(ys, i));
                }
                for (std::size_t k = 0; k < N; ++k)
                    kernel.write(lanes[k], x[k], swept[k], feedback[k], length);
            }
            // The last samples, short of a group, as the networks run side by side.
            runSteadyLanes(lanes, grouped, frames, in, out);
            handBack(input, in);
            handBack(output, out);
        }
        for (std::size_t k = 0; k < N; ++k) {
            cores[k]->endSteadyLane(lanes[k]);
            cores[k]->sampleCount += frames;
        }
        return;
    }
    // A glide, or lines apart: each network on its own, in place in its scratch buffer.
    double* scratch[N];
    for (std::size_t k = 0; k < N; ++k)
        scratch[k] = cores[k]->scratchBuffer.data();
    for (Patchkit::Index n = 0; n < frames; ++n)
        Lanes::store(scratch, n, input(n));
    for (std::size_t k = 0; k < N; ++k)
        cores[k]->runNetwork(plans[k], scratch[k], scratch[k]);
    for (Patchkit::Index n = 0; n < frames; ++n)
        output(n, Lanes::load(scratch, n));
}

} // namespace Tarvel
