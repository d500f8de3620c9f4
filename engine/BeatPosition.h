// The LFO's running beat position while the host's transport plays: one
// advance per sample, summed with compensation (what each addition lost to
// rounding goes into the next), so that late in a song it keeps step with the
// host's own count. stepBeat is one step. advanceBeat makes n steps of one
// advance to the same bits in a few integer operations where they are proven
// exact, for a position nobody reads (no tremolo engaged), and says so; where
// it cannot prove them it changes nothing and the caller steps.
//
// Why n steps have a closed form: let u be the last place of the advance a.
// While the position P is at least twice the top of a's binade and the carry C is a
// multiple of u with a + |C| below the top of a's binade, d = a - C is exact;
// P + d rounds to M, and C' = (M - P) - d is that rounding's exact error (P is
// the larger term), again a multiple of u and at most half a last place of
// M. So P - C grows by exactly a per step, and after n steps P = round(T),
// C = P - T with T = P0 - C0 + n a: a whole number of u's, rounded once.
#pragma once

#include "host/patchkit/Types.h"

#include <cstdint>
#include <cstring>

namespace Tarvel {

inline void stepBeat(double& position, double& carry, double advance) noexcept
{
    const double d = advance - carry;
    const double moved = position + d;
    carry = (moved - position) - d;
    position = moved;
}

namespace BeatPositionDetail {

__extension__ typedef unsigned __int128 Count; // GCC and MinGW: whole numbers of u, up to 2^126

struct Parts {
    int exponent;      // unbiased
    uint64_t mantissa; // with the leading one: 2^52 .. 2^53 - 1
};

// A positive normal double's exponent and mantissa.
inline Parts partsOf(double v) noexcept
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return {static_cast<int>(bits >> 52) - 1023, (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52)};
}

// mantissa * 2^(exponent - 52) for a mantissa of 2^52 .. 2^53 and a normal result.
inline double fromParts(uint64_t mantissa, int exponent) noexcept
{
    if (mantissa == uint64_t{1} << 53) {
        mantissa >>= 1;
        ++exponent;
    }
    const uint64_t bits = (static_cast<uint64_t>(exponent + 1023) << 52) | (mantissa & ((uint64_t{1} << 52) - 1));
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline double powerOfTwo(int exponent) noexcept { return fromParts(uint64_t{1} << 52, exponent); }

inline int bitLength(Count v) noexcept
{
    const auto high = static_cast<uint64_t>(v >> 64), low = static_cast<uint64_t>(v);
    return high != 0 ? 128 - __builtin_clzll(high) : low != 0 ? 64 - __builtin_clzll(low) : 0;
}

} // namespace BeatPositionDetail

// n steps of stepBeat with `advance`, to the same bits; false, with nothing
// changed, where the closed form is not proven for these values.
inline bool advanceBeat(double& position, double& carry, double advance, Patchkit::Index n) noexcept
{
    using namespace BeatPositionDetail;
    // Far inside the normal range, and counts that fit: P below 2^40 beats, a above 2^-60.
    if (!(position >= 0x1p-56 && position < 0x1p40 && advance >= 0x1p-60 && advance < 0x1p-4) || n > (Patchkit::Index{1} << 40))
        return false;
    if (n == 0)
        return true;
    const Parts a = partsOf(advance), p = partsOf(position);
    if (p.exponent < a.exponent + 2 || p.exponent - a.exponent > 72)
        return false; // P0 not above every d, or P0 in u's would not fit
    // Every position of the run stays below this bound, every carry within half its last place.
    const double bound = position + 2.0 * static_cast<double>(n) * advance + 2.0;
    const int halfPlace = partsOf(bound).exponent - 53 - (a.exponent - 52); // in u's: 2^halfPlace
    if (halfPlace < 0 || halfPlace > 51 || a.mantissa + (uint64_t{1} << halfPlace) >= uint64_t{1} << 53)
        return false; // d could reach the next binade
    // The carry as a whole number of u's, at most half a last place.
    int64_t carryUnits = 0;
    if (carry != 0.0) {
        const bool negative = carry < 0.0;
        const Parts c = partsOf(negative ? -carry : carry);
        const int shift = c.exponent - a.exponent; // c.mantissa * 2^shift u's
        if (shift > 0 || shift <= -53 || (c.mantissa & ((uint64_t{1} << -shift) - 1)) != 0)
            return false; // above half a place, or not a multiple of u
        const auto units = static_cast<int64_t>(c.mantissa >> -shift);
        if (units > (int64_t{1} << halfPlace))
            return false;
        carryUnits = negative ? -units : units;
    }
    // T = P0 - C0 + n a in u's, rounded to 53 places, ties to even.
    const Count total = (static_cast<Count>(p.mantissa) << (p.exponent - a.exponent)) - static_cast<Count>(carryUnits)
                        + static_cast<Count>(n) * a.mantissa;
    const int shift = bitLength(total) - 53;
    if (shift <= 0)
        return false; // not reached for a position above the advance
    Count kept = total >> shift;
    const Count rest = total - (kept << shift), half = Count{1} << (shift - 1);
    if (rest > half || (rest == half && (kept & 1) != 0))
        ++kept;
    const Count rounded = kept << shift;
    const auto error = rounded >= total ? static_cast<int64_t>(rounded - total) : -static_cast<int64_t>(total - rounded);
    position = fromParts(static_cast<uint64_t>(kept), a.exponent + shift);
    carry = static_cast<double>(error) * powerOfTwo(a.exponent - 52);
    return true;
}

// n steps of stepBeat with `advance`: in one go where advanceBeat proves it, else one by one.
inline void stepBeats(double& position, double& carry, double advance, Patchkit::Index n) noexcept
{
    if (!advanceBeat(position, carry, advance, n))
        for (Patchkit::Index i = 0; i < n; ++i)
            stepBeat(position, carry, advance);
}

} // namespace Tarvel
