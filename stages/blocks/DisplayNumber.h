// A display number box ("number", "toggle"): keeps the last value it was
// given, rounded to an integer unless its display format is 6 (decimal);
// the owner reports it with "valout". A toggle keeps 0 or 1.
// No signal, nothing to prepare.
#pragma once

#include "host/patchkit/Signals.h"

namespace Tarvel {

class DisplayNumber {
public:
    enum class Kind { Number, Toggle };

    explicit DisplayNumber(int displayFormat = 6, Kind boxKind = Kind::Number) noexcept : format(displayFormat), kind(boxKind) {}

    // Returns the stored value (what the owner reports).
    double set(double v) noexcept
    {
        if (kind == Kind::Toggle)
            stored = v != 0.0 ? 1.0 : 0.0;
        else
            stored = format != 6 ? Patchkit::roundToNearest(v) : v;
        return stored;
    }

    // "format": clamped to 0..6 and truncated.
    void setFormat(double f) noexcept
    {
        if (!(f >= 0.0))
            f = 0.0;
        if (f > 6.0)
            f = 6.0;
        format = static_cast<int>(f);
    }

    double value() const noexcept { return stored; }
    int displayFormat() const noexcept { return format; }

private:
    double stored = 0.0;
    int format;
    Kind kind;
};

} // namespace Tarvel
