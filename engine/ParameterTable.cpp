/*
 * Brings parameter values onto the grid the table allows and maps them to and from a 0..1 scale.
 * For a known index the conversions clamp first and round second, so NaN or out-of-range input
 * lands at an end of the range. No state is kept, so calls may come in any order.
 */
#include "ParameterTable.h"

#include "Signals.h"

#include <algorithm>
#include <cmath>

namespace Patchkit {

namespace {
// 47999 / 480 and 480 / 47999: Tap Tempo's grid of 48000 steps over 20..500.
constexpr double kTapTempoScale = 99.99791666666667;
constexpr double kTapTempoGrid = 0.010000208337673702;

double clampToRange(double v, double lo, double hi) noexcept
{
    // NaN fails both comparisons below and would otherwise pass through unchanged.
    if (std::isnan(v))
        return lo;
    return v < lo ? lo : (v > hi ? hi : v);
}

double stepOf(const ParameterSpec& p) noexcept
{
    // Steps count both end positions: 101 steps give 0.01. A table entry needs at least two.
    return 1.0 / static_cast<double>(p.steps - 1);
}
} // namespace

ParameterValue constrainParameter(Index index, ParameterValue value)
{
    if (index >= Param::Count)
        return value;
    const ParameterSpec& p = kParameterTable[index];
    const double v = clampToRange(value, p.minimum, p.maximum);
    // For example, 120 scales to 11999.75, rounds to 12000 and returns as about 120.0025.
    if (index == Param::TapTempo)
        return roundToNearest(v * kTapTempoScale) * kTapTempoGrid;
    return roundToNearest(v);
}

ParameterValue parameterToNormalized(Index index, ParameterValue value)
{
    if (index >= Param::Count)
        return value;
    const ParameterSpec& p = kParameterTable[index];
    const double v = clampToRange(value, p.minimum, p.maximum);
    const double n = (v - p.minimum) / (p.maximum - p.minimum);
    const double step = stepOf(p);
    return roundToNearest(n / step) * step;
}

ParameterValue parameterFromNormalized(Index index, ParameterValue normalized)
{
    // Clamped before the index check, so even an unknown index yields 0..1.
    const double n = clampToRange(normalized, 0.0, 1.0);
    if (index >= Param::Count)
        return n;
    const ParameterSpec& p = kParameterTable[index];
    const double step = stepOf(p);
    // Drive at 0.6: 1.8 steps round to 2, giving the value 2.
    return roundToNearest(n / step) * step * (p.maximum - p.minimum) + p.minimum;
}

void fillParameterInfo(Index index, ParameterInfo& info)
{
    if (index >= Param::Count)
        return;
    const ParameterSpec& p = kParameterTable[index];
    info.type = 0;   // ParameterTypeNumber
    info.ioType = 2; // IOTypeUndefined
    info.min = p.minimum;
    info.max = p.maximum;
    info.initialValue = p.initialValue;
    info.exponent = 1;
    info.steps = p.steps;
    info.debug = false;
    info.saveable = true;
    info.transmittable = true;
    info.initialized = true;
    info.visible = true;
    info.unit = "";
    info.displayName = "";
    info.signalIndex = -1;
}

std::array<Index, Param::Count> parameterStartupOrder()
{
    std::array<Index, Param::Count> order{};
    for (Index i = 0; i < Param::Count; ++i)
        order[i] = i;
    // Stability keeps equal orders by index; Global Mode, with 20, ends last.
    std::stable_sort(order.begin(), order.end(), [](Index a, Index b) { return kParameterTable[a].order < kParameterTable[b].order; });
    return order;
}

} // namespace Patchkit
