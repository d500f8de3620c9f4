// Block-wise signal arithmetic, rounding, buffer-size requests and the
// seeding of the noise generators. The signal functions are straight loops;
// the output may be one of the inputs.
#pragma once

#include "Platform.h"
#include "Types.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace Patchkit {

inline void subtractSignals(const double* a, const double* b, double* out, Index n) noexcept { for (Index i = 0; i < n; ++i) out[i] = a[i] - b[i]; }
inline void multiplySignals(const double* a, const double* b, double* out, Index n) noexcept { for (Index i = 0; i < n; ++i) out[i] = a[i] * b[i]; }
inline void addSignals(const double* a, const double* b, double* out, Index n) noexcept { for (Index i = 0; i < n; ++i) out[i] = a[i] + b[i]; }
// out = 1 - 0.5 d (1 - m)
inline void depthGain(const double* m, const double* d, double* out, Index n) noexcept { for (Index i = 0; i < n; ++i) out[i] = 1.0 - 0.5 * d[i] * (1.0 - m[i]); }
// out = 1 - 0.5 d (1 + m)
inline void depthGainOpposite(const double* m, const double* d, double* out, Index n) noexcept { for (Index i = 0; i < n; ++i) out[i] = 1.0 - 0.5 * d[i] * (1.0 + m[i]); }

// Nearest integer, halves away from zero: 2.5 -> 3, -0.5 -> -1.
inline double roundToNearest(double x) noexcept
{
    if (x < 0)
        return -roundToNearest(-x);
    const double c = std::ceil(x);
    return (c - x > 0.5) ? c - 1.0 : c;
}

inline void fillSignal(double* s, Index n, double value, Index start = 0) noexcept { for (Index i = start; i < n; ++i) s[i] = value; }
inline void zeroSignal(double* s, Index n) noexcept { if (s != nullptr && n > 0) platform().fillZero(s, n * sizeof(double)); }

// Reallocates to newLength through the platform allocator; samples from the old length on are zeroed.
inline double* resizeSignal(double* s, Index oldLength, Index newLength)
{
    auto* grown = static_cast<double*>(platform().reallocate(s, newLength * sizeof(double)));
    for (Index i = oldLength; i < newLength; ++i)
        grown[i] = 0.0;
    return grown;
}

// Smallest power of two >= x; 0 stays 0, and so does an x above 2^63, which no 64-bit power reaches.
inline uint64_t nextPowerOfTwo(uint64_t x) noexcept
{
    constexpr uint64_t highest = uint64_t(1) << 63;
    if (x == 0 || x > highest)
        return 0;
    uint64_t p = x - 1;
    for (unsigned shift = 1; shift < 64; shift <<= 1)
        p |= p >> shift;
    return p + 1;
}

inline double clockSeed() noexcept { return static_cast<double>(std::clock()); }
inline double randomSeed() noexcept { return static_cast<double>(std::rand()) / 32767.0; }

struct BufferSizeRequest {
    uint64_t sampleCount = 0;
    uint64_t bufferSize = 0; // a power of two
    uint64_t reserved = 0;
};
// A count that is negative or not a number asks for nothing; one beyond 64 bits for the most there is.
inline BufferSizeRequest makeBufferSizeRequest(double sampleCount, uint64_t bufferSize) noexcept
{
    uint64_t count = 0;
    if (sampleCount >= 18446744073709551616.0)
        count = UINT64_MAX;
    else if (sampleCount >= 1.0)
        count = static_cast<uint64_t>(sampleCount);
    return {count, bufferSize, 0};
}

struct RandomState {
    uint64_t s[4] = {0, 0, 0, 0};
};

// SplitMix64, with each mixed value fed back as the next state.
inline void seedRandomState(double seed, RandomState& state) noexcept
{
    const double scaled = seed * 1000000.0;
    uint64_t s;
    if (!(scaled >= 0.0) && !(scaled < 0.0))
        s = 0x8000000000000000ull; // NaN
    else if (scaled >= 18446744073709551616.0 || scaled <= -9223372036854775808.0)
        s = 0x8000000000000000ull;
    else if (scaled >= 9223372036854775808.0)
        s = static_cast<uint64_t>(scaled);
    else
        s = static_cast<uint64_t>(static_cast<int64_t>(scaled));
    for (auto& word : state.s) {
        s += 0x9E3779B97F4A7C15ull;
        uint64_t z = (s ^ (s >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        word = z;
        s = z;
    }
}

// e^-52, read by the tremolo and reverb noise generators.
extern const double expMinus52;

} // namespace Patchkit
