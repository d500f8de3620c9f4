// One-pole low-pass y = a x + (1 - a) y_prev, a = 1 - e^(-2 pi fc / sr)
// limited to 0.00001..0.99999, and the high-pass made from it (x - LP(x)).
// Call prepare before processing. reset() zeroes the state and keeps the
// cutoff; the coefficient is recomputed on the first sample after a reset
// (or a prepare) and whenever the cutoff differs from the one it was made for.
#pragma once

#include "host/patchkit/Types.h"

#include <cmath>

namespace Tarvel {

class OnePoleLowPass {
public:
    using Index = Patchkit::Index;

    explicit OnePoleLowPass(double cutoffHz = 1000.0) noexcept : cutoff(cutoffHz) {}

    void prepare(double sampleRate, Index /*maxBlockSize*/ = 0) noexcept
    {
        rate = sampleRate;
        reset();
    }

    // Zeroes the state; the coefficient is refreshed on the next sample.
    void reset() noexcept
    {
        previous = 0.0;
        dirty = true;
    }

    // Stores the target; it takes effect on the next sample.
    void setCutoff(double hz) noexcept { cutoff = hz; }
    double cutoffHz() const noexcept { return cutoff; }
    double coefficient() const noexcept { return a; }
    double state() const noexcept { return previous; }

    void updateCoefficient() noexcept
    {
        double c = 1.0 - std::exp(-6.283185307179586 * cutoff / rate);
        if (!(c >= 0.00001)) // also catches NaN from a zero rate
            c = 0.00001;
        if (c > 0.99999)
            c = 0.99999;
        a = c;
        oneMinusA = 1.0 - c;
        coefficientCutoff = cutoff;
        dirty = false;
    }

    double processSample(double x) noexcept
    {
        refreshIfNeeded();
        previous = a * x + oneMinusA * previous;
        return previous;
    }

    // in and out may be the same buffer.
    void process(const double* in, double* out, Index n) noexcept
    {
        if (n == 0)
            return;
        refreshIfNeeded(); // the cutoff cannot change inside a block
        double y = previous;
        for (Index i = 0; i < n; ++i) {
            y = a * in[i] + oneMinusA * y;
            out[i] = y;
        }
        previous = flushDenormal(y);
    }

    // out = in - LP(in), sample for sample as processSample would give it
    // (no flush at the block's end). in and out may be the same buffer.
    void processComplement(const double* in, double* out, Index n) noexcept
    {
        if (n == 0)
            return;
        refreshIfNeeded();
        double y = previous;
        for (Index i = 0; i < n; ++i) {
            const double x = in[i];
            y = a * x + oneMinusA * y;
            out[i] = x - y;
        }
        previous = y;
    }

    // For loops that run several filters side by side: a runner steps one
    // sample as processSample does; keep() hands its state back (flushed as
    // process() flushes at a block's end, or as it stands). RunnerOf steps
    // the filters of several channels at once in the lanes of V.
    template <class V>
    struct RunnerOf {
        V a, oneMinusA, y;
        V operator()(V x) noexcept
        {
            y = a * x + oneMinusA * y;
            return y;
        }
    };
    using Runner = RunnerOf<double>;
    Runner runner() noexcept
    {
        refreshIfNeeded();
        return {a, oneMinusA, previous};
    }
    void keep(const Runner& r, bool flush) noexcept { previous = flush ? flushDenormal(r.y) : r.y; }

private:
    void refreshIfNeeded() noexcept
    {
        if (dirty || cutoff != coefficientCutoff)
            updateCoefficient();
    }
    static double flushDenormal(double y) noexcept { return std::fabs(y) < 1e-300 ? 0.0 : y; }

    double cutoff;                 // target, Hz
    double coefficientCutoff = 0;  // the cutoff a was computed for
    double rate = 44100.0;
    double a = 0.00001;
    double oneMinusA = 0.99999;
    double previous = 0.0;         // audio thread only
    bool dirty = true;
};

// x - LP(x): the high-pass of the stages.
class OnePoleHighPass {
public:
    using Index = Patchkit::Index;

    explicit OnePoleHighPass(double cutoffHz = 1000.0) noexcept : lowPass(cutoffHz) {}

    void prepare(double sampleRate, Index maxBlockSize = 0) noexcept { lowPass.prepare(sampleRate, maxBlockSize); }
    void reset() noexcept { lowPass.reset(); }
    void setCutoff(double hz) noexcept { lowPass.setCutoff(hz); }
    double cutoffHz() const noexcept { return lowPass.cutoffHz(); }

    double processSample(double x) noexcept { return x - lowPass.processSample(x); }

    // in and out may be the same buffer.
    void process(const double* in, double* out, Index n) noexcept { lowPass.processComplement(in, out, n); }

    // The low-pass inside, for a loop of its own: the high-pass sample is
    // x - r(x); keep() takes the state as it stands, as process() leaves it.
    OnePoleLowPass::Runner runner() noexcept { return lowPass.runner(); }
    void keep(const OnePoleLowPass::Runner& r) noexcept { lowPass.keep(r, false); }

private:
    OnePoleLowPass lowPass;
};

} // namespace Tarvel
