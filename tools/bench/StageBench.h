// Shared by the stage benchmarks: the block size and rate they run at, a
// test block, and the loop that times a one-input, one-output stage on it.
#pragma once

#include "host/patchkit/PatcherBase.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace StageBench {

constexpr Patchkit::Index blockSize = 512;
constexpr double sampleRate = 48000.0;

// amplitude * sin(step * i) over one block.
inline std::vector<double> sineBlock(double amplitude, double step)
{
    std::vector<double> x(blockSize);
    for (Patchkit::Index i = 0; i < blockSize; ++i)
        x[i] = amplitude * std::sin(step * static_cast<double>(i));
    return x;
}

// Processes the same input block once per iteration; the caller has
// prepared the stage and holds the denormal flush.
inline void runMonoBlocks(benchmark::State& state, Patchkit::PatcherBase& stage, const std::vector<double>& in)
{
    std::vector<double> out(blockSize);
    const double* inputs[] = {in.data()};
    double* outputs[] = {out.data()};
    for (auto _ : state) {
        stage.process(inputs, 1, outputs, 1, blockSize);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(blockSize));
}

} // namespace StageBench
