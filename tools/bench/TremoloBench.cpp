// Cost of one channel's tremolo container (noise, variant, make-up, filters,
// volume) on a 512-sample block at 48 kHz; the argument is Tremolo Mode
// (0 harmonic, 1 amplitude). The intensity ramp runs in every other block
// so that both the held and the ramped make-up paths are measured.
#include "stages/tremolo/TremoloContainer.h"

#include "StageBench.h"

#include "host/patchkit/Denormals.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using StageBench::blockSize;
constexpr double rate = StageBench::sampleRate;

void BM_TremoloContainer(benchmark::State& state)
{
    Patchkit::ScopedDenormalFlush flush;
    Tarvel::TremoloContainer tremolo;
    tremolo.initialize();
    tremolo.prepare(rate, blockSize, false);
    tremolo.setupObjects();
    tremolo.setTremoloMode(static_cast<double>(state.range(0)), 0.0);
    tremolo.setNoiseGate(1.0, 0.0);
    tremolo.setVolume(0.5, 0.0);

    std::vector<double> in(blockSize), modulator(blockSize), out(blockSize);
    for (Patchkit::Index i = 0; i < blockSize; ++i) {
        in[i] = 0.5 * std::sin(0.05 * static_cast<double>(i));
        modulator[i] = std::sin(6.283185307179586 * 4.0 * static_cast<double>(i) / rate);
    }
    const double* inputs[2] = {in.data(), modulator.data()};
    double* outputs[1] = {out.data()};
    int blocks = 0;
    for (auto _ : state) {
        if (++blocks % 2 == 0)
            tremolo.setIntensity((blocks % 4 == 0) ? 0.9 : 0.5, 0.0);
        tremolo.process(inputs, 2, outputs, 1, blockSize);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}
BENCHMARK(BM_TremoloContainer)->Arg(0)->Arg(1);

} // namespace
