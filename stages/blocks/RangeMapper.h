// Range mapper ("scale" with exponent): t = (v - inLow) / (inHigh - inLow),
// shaped by t^exponent (mirrored for t <= 0), then mapped to outLow..outHigh.
// No state besides the last mapped list (room for a pair kept from the start); nothing to prepare.
#pragma once

#include "RampGenerator.h"

#include "host/patchkit/List.h"

#include <cmath>
#include <utility>

namespace Tarvel {

class RangeMapper {
public:
    RangeMapper(double fromLow, double fromHigh, double toLow, double toHigh, double shape = 1.0)
        : inLow(fromLow), inHigh(fromHigh), outLow(toLow), outHigh(toHigh), exponent(shape)
    {
        // Messages are mapped on the audio thread: room for a (value, time) pair up front.
        output.reserve(2);
    }

    double map(double v) const noexcept
    {
        const double span = inHigh - inLow;
        double t = span != 0.0 ? (v - inLow) / span : 0.0;
        if (exponent != 1.0) {
            t = t > 0.0 ? std::pow(t, exponent) : -std::pow(-t, exponent);
            if (!std::isfinite(t))
                t = 0.0;
        }
        return t * (outHigh - outLow) + outLow;
    }

    // Maps every element; the result is kept as the last output list.
    const Patchkit::list& mapList(const Patchkit::list& values)
    {
        output.clear();
        for (Patchkit::UInt i = 0; i < values.size(); ++i)
            output.push(map(values.data()[i]));
        return output;
    }
    const Patchkit::list& lastOutput() const noexcept { return output; }

private:
    double inLow, inHigh, outLow, outHigh, exponent;
    Patchkit::list output;
};

// A range mapper feeding a ramp: the mapped list's first element becomes the
// target and its second, when present, the ramp time (ms); both are kept.
class ScaledRamp {
public:
    ScaledRamp(RangeMapper rangeMapper, double initialRampMs) : mapper(std::move(rangeMapper)), rampMs(initialRampMs)
    {
        pair.reserve(2);
    }

    void scaleListToRamp(const Patchkit::list& values, RampGenerator& ramp, Patchkit::SampleIndex counter,
                         Patchkit::Int offset)
    {
        const Patchkit::list& mapped = mapper.mapList(values);
        if (mapped.empty())
            return;
        target = mapped.data()[0];
        if (mapped.size() > 1)
            rampMs = mapped.data()[1];
        pair.clear();
        pair.push(target);
        pair.push(rampMs);
        ramp.setRampSegments(pair, counter, offset);
    }

    double storedValue() const noexcept { return target; }
    double storedRampMs() const noexcept { return rampMs; }
    const RangeMapper& rangeMapper() const noexcept { return mapper; }

private:
    RangeMapper mapper;
    double target = 0.0;
    double rampMs;
    Patchkit::list pair; // (target, time) handed to the ramp; kept to avoid allocating per message
};

} // namespace Tarvel
