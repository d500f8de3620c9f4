/*
 * Keeps a ramp as a queue of triples ending at absolute sample positions. Setting new pairs cuts
 * the pending queue at the new start and chains the new segments from the value reached there.
 * Performing steps through the queue from head and leaves the value in current, which seeds the
 * next ramp when nothing is pending.
 */
#include "RampGenerator.h"

#include <cmath>

namespace Tarvel {

// Moves the pending triples to index 0; the setLength(t * 3) cuts in setRampSegments count from
// there and need head to be 0.
void RampGenerator::compact() noexcept
{
    if (head == 0)
        return;
    const Index remaining = segments.size() - head;
    double* d = segments.data();
    for (Index i = 0; i < remaining; ++i)
        d[i] = d[head + i];
    segments.setLength(remaining);
    head = 0;
}

void RampGenerator::setRampSegments(const Patchkit::list& pairs, SampleIndex counter, Patchkit::Int offset)
{
    lastList.assign(pairs);
    if (pairs.empty())
        return;
    compact();

    const double now = static_cast<double>(counter) + static_cast<double>(offset < 0 ? 0 : offset);
    double end = static_cast<double>(counter);
    double last = current;

    const Index triples = pendingTriples();
    for (Index t = 0; t < triples; ++t) {
        const double segmentEnd = field(t, 2);
        if (segmentEnd > now) {
            if (t > 0 && field(t - 1, 2) >= now) {
                // Cut to nothing: drop it, or a stage that is not performing
                // (muted) would pile up empty segments with every new ramp.
                segments.setLength(t * 3);
                break;
            }
            // Cut where the new ramp starts and drop whatever came after.
            const double cutTarget = field(t, 0) - field(t, 1) * (segmentEnd - now);
            // The value the old line has at now: target 1, increment 0.01, end 100 and now 40 give
            // 1 - 0.01 * 60 = 0.4.
            field(t, 0) = cutTarget;
            field(t, 2) = now;
            segments.setLength((t + 1) * 3);
            last = cutTarget;
            end = now;
            break;
        }
        last = field(t, 0);
        end = segmentEnd;
    }

    // A flat segment fills the gap up to now; without it an offset ramp would start early.
    if (end < now) {
        segments.push(last);
        segments.push(0.0);
        segments.push(now);
        end = now;
    }

    for (Index i = 0; i < pairs.size(); i += 2) {
        const double target = pairs.data()[i];
        const double timeMs = i + 1 < pairs.size() ? pairs.data()[i + 1] : defaultTimeMs;
        double samples = timeMs * rate * 0.001;
        // Zero, negative or NaN times become one sample, so the division below stays finite.
        if (!(samples > 0.0))
            samples = 1.0;
        segments.push(target);
        segments.push((target - last) / samples);
        end += samples;
        segments.push(end);
        last = target;
    }
}

bool RampGenerator::performSegments(double* out, Index n, SampleIndex counter) noexcept
{
    Index i = 0;
    bool ranEmpty = false;
    double v = current;
    while (head < segments.size() && i < n) {
        const double* seg = segments.data() + head;
        const double samplesLeft = seg[2] - static_cast<double>(counter + i);
        if (samplesLeft > 0.0) {
            const double room = static_cast<double>(n - i);
            // Ends can be fractional: 2.5 samples left take 3 steps. Rounding down would give 0
            // steps at 0.5 left and loop forever.
            const Index steps = samplesLeft < room ? static_cast<Index>(std::ceil(samplesLeft)) : n - i;
            const double increment = seg[1];
            if (out == nullptr) {
                for (Index k = 0; k < steps; ++k)
                    v += increment;
                i += steps;
            } else {
                for (Index k = 0; k < steps; ++k) {
                    out[i++] = v;
                    v += increment;
                }
            }
        }
        // Landing on the exact target removes rounding drift and the overshoot of a fractional
        // end.
        if (static_cast<double>(counter + i) >= seg[2]) {
            v = seg[0];
            head += 3;
            if (head >= segments.size()) {
                segments.clear();
                head = 0;
                ranEmpty = true;
            }
        }
    }
    if (out != nullptr)
        for (; i < n; ++i)
            out[i] = v;
    current = v;
    return ranEmpty;
}

} // namespace Tarvel
