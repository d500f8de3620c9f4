// Cost of a channel's two noise floors (Original: the tremolo container's at
// -70 dB and the reverb's at -45 dB, gates open) over a 512-sample block at
// 48 kHz, in the patcher's 32-sample pieces.
#include "blocks/NoiseSource.h"

#include "StageBench.h"

#include "host/patchkit/Denormals.h"

#include <cmath>
#include <vector>

namespace {

using StageBench::blockSize;

void BM_NoiseFloors(benchmark::State& state)
{
    Patchkit::ScopedDenormalFlush flush;
    Tarvel::BandLimitedNoise tremoloFloor, reverbFloor;
    tremoloFloor.seed(1.5);
    reverbFloor.seed(2.5);
    tremoloFloor.prepare(StageBench::sampleRate);
    reverbFloor.prepare(StageBench::sampleRate);
    const double tremoloGain = std::pow(10.0, -70.0 / 20.0), reverbGain = std::pow(10.0, -45.0 / 20.0);
    std::vector<double> tremoloIo = StageBench::sineBlock(0.5, 0.057), reverbIo = StageBench::sineBlock(0.5, 0.031);
    constexpr Patchkit::Index piece = 32;
    for (auto _ : state) {
        for (Patchkit::Index i = 0; i < blockSize; i += piece) {
            tremoloFloor.addHeld(tremoloIo.data() + i, 1.0, tremoloGain, piece);
            reverbFloor.addHeld(reverbIo.data() + i, 1.0, reverbGain, piece);
        }
        benchmark::DoNotOptimize(tremoloIo.data());
        benchmark::DoNotOptimize(reverbIo.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(blockSize));
}
BENCHMARK(BM_NoiseFloors);

} // namespace
