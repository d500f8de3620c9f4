// Cost of each saturator on a 512-sample block at 48 kHz.
#include "drive/HifiCoefficients.h"
#include "drive/HifiSaturator.h"
#include "drive/Tanh4xSaturator.h"
#include "drive/TanhSaturator.h"

#include "StageBench.h"

#include "host/patchkit/Denormals.h"

#include <vector>

namespace {

using StageBench::blockSize;

void runBlocks(benchmark::State& state, Patchkit::PatcherBase& saturator)
{
    // The flush object lives until this function returns, so it covers the timed loop;
    // runMonoBlocks leaves that to its caller.
    Patchkit::ScopedDenormalFlush flush;
    saturator.prepare(StageBench::sampleRate, blockSize, false);
    std::vector<double> in = StageBench::sineBlock(0.8, 0.037);
    const std::vector<double> overtone = StageBench::sineBlock(0.2, 0.41);
    // The overtone keeps the input from being a pure sine; the sum cannot exceed 0.8 + 0.2 = 1.0
    // in magnitude.
    for (Patchkit::Index i = 0; i < blockSize; ++i)
        in[i] += overtone[i];
    StageBench::runMonoBlocks(state, saturator, in);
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
    // The stage is prepared before the table is attached, and runBlocks prepares it again with the
    // same arguments. The table is a local of this function, so it outlives the timed loop.
    saturator.prepare(StageBench::sampleRate, blockSize, false);
    saturator.attachCoefficients(table.data(), table.size());
    runBlocks(state, saturator);
}
BENCHMARK(BM_HifiSaturator);

} // namespace
