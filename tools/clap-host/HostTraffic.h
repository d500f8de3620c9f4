// Pieces shared by the plug-in tests and the plug-in benchmark that play a
// plug-in while its host's main thread is busy with it: pinning threads to
// cores, a sine input whose output must be heard, and a record of the blocks.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace PluginTests {

// The cores of the audio and main threads: the same one, or two different ones;
// audio < 0 when there are not enough cores for the choice.
struct TrafficCores {
    int audio = -1;
    int main = -1;
};

inline TrafficCores trafficCores(bool oneCore)
{
    TrafficCores cores;
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return cores;
    std::vector<int> usable;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            usable.push_back(cpu);
    if (usable.empty() || (!oneCore && usable.size() < 2))
        return cores;
    cores.audio = usable[0];
    cores.main = oneCore ? usable[0] : usable[1];
#else
    cores.audio = 0;
    cores.main = oneCore ? 0 : 1;
#endif
    return cores;
}

// Pins the calling thread to one core; -1 lets it run on every core again.
inline void pinThisThreadTo(int cpu)
{
#if defined(__linux__)
    static const cpu_set_t everyCore = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof(set), &set);
        return set;
    }();
    cpu_set_t set = everyCore;
    if (cpu >= 0) {
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
    }
    pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
#else
    (void)cpu;
#endif
}

// Stereo sine blocks in, and the check that the block that came out is not silent.
class SineBlocks {
public:
    explicit SineBlocks(uint32_t frames)
        : left(frames), right(frames), outLeft(frames), outRight(frames), inputs{left.data(), right.data()},
          outputs{outLeft.data(), outRight.data()}
    {
    }

    const float* const* next()
    {
        for (size_t i = 0; i < left.size(); ++i, ++position) {
            const double t = static_cast<double>(position) / 48000.0;
            left[i] = static_cast<float>(0.4 * std::sin(2.0 * 3.141592653589793 * 220.0 * t));
            right[i] = static_cast<float>(0.4 * std::sin(2.0 * 3.141592653589793 * 330.0 * t));
        }
        return inputs;
    }
    float* const* out() { return outputs; }

    // A dropped block comes out as zeros; the dry sine never falls this low over a whole block.
    bool outputHeard() const
    {
        float peak = 0.0f;
        for (size_t i = 0; i < outLeft.size(); ++i)
            peak = std::max({peak, std::abs(outLeft[i]), std::abs(outRight[i])});
        return peak > 1.0e-3f;
    }

private:
    std::vector<float> left, right, outLeft, outRight;
    const float* inputs[2];
    float* outputs[2];
    uint64_t position = 0;
};

// What the audio thread saw, block by block.
struct BlockRecord {
    size_t blocks = 0;
    size_t silentBlocks = 0;
    size_t gestures = 0;
    std::vector<double> microseconds;

    BlockRecord() { microseconds.reserve(1u << 20); }

    void add(std::chrono::steady_clock::duration took, bool heard, size_t gesturesInBlock)
    {
        ++blocks;
        // The first blocks fade the output in.
        if (!heard && blocks > 8)
            ++silentBlocks;
        gestures += gesturesInBlock;
        if (microseconds.size() < microseconds.capacity())
            microseconds.push_back(std::chrono::duration<double, std::micro>(took).count());
    }
    double medianMicroseconds() const
    {
        if (microseconds.empty())
            return 0.0;
        std::vector<double> sorted = microseconds;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double worstMicroseconds() const
    {
        return microseconds.empty() ? 0.0 : *std::max_element(microseconds.begin(), microseconds.end());
    }
};

} // namespace PluginTests
