// Basic value types shared by the runtime, the patcher and the stages.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Patchkit {

using Index = uint64_t;            // parameter or data-reference index
using ParameterIndex = uint64_t;
using ParameterValue = double;
using MillisecondTime = double;    // engine clock, ms
using MessageTag = uint32_t;       // tagHash of a tag text
using ObjectId = uint32_t;         // tagHash of an object name or path
using ClockId = uint64_t;
using Int = int64_t;
using UInt = uint64_t;
using SampleIndex = uint64_t;
using SampleValue = double;
using SampleRate = double;
// The rates an audio interface runs, from telephony to eight times 96 kHz; the engine refuses any other.
constexpr SampleRate kLowestSampleRate = 8000.0;
constexpr SampleRate kHighestSampleRate = 768000.0;
using Signal = double*;
using ConstSignal = const double*;
using ConstSampleArray = const SampleValue* const*;
using SampleArray = SampleValue* const*;

constexpr Index INVALID_INDEX = static_cast<Index>(-1);

// 32-bit hash naming parameters, message tags and objects: every byte is taken
// as a signed 8-bit value, h = c + h * 65599 (mod 2^32). "abc" -> 0x3025F862.
constexpr uint32_t tagHash(const char* text) noexcept
{
    uint32_t h = 0;
    if (text == nullptr)
        return 0;
    for (; *text != 0; ++text)
        h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*text))) + h * 65599u;
    return h;
}

constexpr MessageTag TAG(const char* text) noexcept { return tagHash(text); }

} // namespace Patchkit
