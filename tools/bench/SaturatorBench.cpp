// Cost of each saturator on a 512-sample block at 48 kHz.
#include "drive/HifiCoefficients.h"
#include "drive/HifiSaturator.h"
#include "drive/Tanh4xSaturator.h"
#include "drive/TanhSaturator.h"

#include "host/patchkit/Denormals.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr Patchkit::Index blockSize = 512;

std::vector<double> guitarLikeBlock()
{
    std::vector<double> x(blockSize);
    for (Patchkit::Index i = 0; i < blockSize; ++i)
        x[i] = 0.8 * std::sin(0.037 * static_cast<double>(i)) + 0.2 * std::sin(0.41 * static_cast<double>(i));
    return x;
}

void runBlocks(benchmark::State& state, Patchkit::PatcherBase& saturator)
{
    Patchkit::ScopedDenormalFlush flush;
    saturator.prepare(48000.0, blockSize, false);
    const std::vector<double> in = guitarLikeBlock();
    std::vector<double> out(blockSize);
    const double* inputs[] = {in.data()};
    double* outputs[] = {out.data()};
    for (auto _ : state) {
        saturator.process(inputs, 1, outputs, 1, blockSize);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(blockSize));
}

void BM_TanhSaturator(benchmark::State& state)
{
    Tarvel::TanhSaturator saturator;
    saturator.initialize();
    runBlocks(state, saturator);
}
BENCHMARK(BM_TanhSaturator);

void BM_Tanh4xSaturator(benchmark::State& state)
{
    Tarvel::Tanh4xSaturator saturator;
    saturator.initialize();
    runBlocks(state, saturator);
}
BENCHMARK(BM_Tanh4xSaturator);

void BM_HifiSaturator(benchmark::State& state)
{
    Tarvel::HifiSaturator saturator;
    saturator.initialize();
    std::vector<double> table(Tarvel::hifiTableLength);
    saturator.prepare(48000.0, blockSize, false);
    saturator.attachCoefficients(table.data(), table.size());
    runBlocks(state, saturator);
}
BENCHMARK(BM_HifiSaturator);

} // namespace
