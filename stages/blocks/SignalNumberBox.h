// The signal number box ("number~"): in monitor mode it passes its input
// through, otherwise it outputs its own value, ramped linearly over
// max(1, ramp time) samples when that value changes. Either way it watches
// the input and asks its owner to report it when it has changed and the
// report countdown has run out (a rate limit for displays and for the
// objects that follow the report). The countdown runs per sample and the
// report names its sample, so reports do not depend on how the audio was
// cut into blocks.
// Call prepare before processing; reset() stops the ramp and the countdown
// and keeps the value and the mode.
#pragma once

#include "host/patchkit/Types.h"

namespace Tarvel {

class SignalNumberBox {
public:
    using Index = Patchkit::Index;

    enum class Mode { Value = 0, Monitor = 1 };

    struct Report {
        bool due = false;
        double mean = 0.0; // the input at the reported sample
        Index at = 0;      // that sample's offset in the block
    };

    // Shortest time between two reports.
    static constexpr double reportIntervalMs = 10.0;

    void prepare(double sampleRate, Index /*maxBlockSize*/ = 0) noexcept
    {
        countdownLength = static_cast<Index>(reportIntervalMs * 0.001 * sampleRate);
        reset();
    }

    void reset() noexcept
    {
        current = target;
        rampRemaining = 0;
        countdown = 0;
    }

    // "mode": 1 selects the value mode, 2 the monitor mode; others are ignored.
    void setModeMessage(double m) noexcept
    {
        if (m == 1.0)
            mode = Mode::Value;
        else if (m == 2.0)
            mode = Mode::Monitor;
    }
    void setMode(Mode m) noexcept { mode = m; }
    Mode currentMode() const noexcept { return mode; }

    // "sig": the value output in value mode, reached over the ramp time.
    void setValue(double v) noexcept
    {
        if (v == target)
            return;
        target = v;
        rampRemaining = rampSamples > 1 ? rampSamples : 1;
        increment = (target - current) / static_cast<double>(rampRemaining);
    }
    void setRampSamples(Index samples) noexcept { rampSamples = samples; }
    double value() const noexcept { return target; }
    double lastReportedMean() const noexcept { return reportedMean; }

    Report process(const double* in, double* out, Index n) noexcept
    {
        if (n == 0)
            return {};
        Report report;
        for (Index i = 0; i < n; ++i) {
            if (countdown > 0) {
                --countdown;
            } else if (in[i] != reportedMean && !report.due) {
                reportedMean = in[i];
                countdown = countdownLength;
                report = {true, in[i], i};
            }
        }
        if (mode == Mode::Monitor) {
            for (Index i = 0; i < n; ++i)
                out[i] = in[i];
        } else {
            for (Index i = 0; i < n; ++i) {
                if (rampRemaining > 0) {
                    current += increment;
                    if (--rampRemaining == 0)
                        current = target;
                }
                out[i] = current;
            }
        }

        return report;
    }

private:
    Mode mode = Mode::Value;
    double target = 0.0;
    double current = 0.0;   // audio thread only
    double increment = 0.0;
    Index rampSamples = 0;
    Index rampRemaining = 0;
    double reportedMean = 0.0;
    Index countdown = 0;
    Index countdownLength = 441;
};

} // namespace Tarvel
