// Cost of one channel's reverb container (high-pass, noise, core, tone
// stage) on a 512-sample block at 48 kHz; the argument is the hardware-mode
// flag (1: Original, with the noise generator running).
#include "reverb/Reverb.h"

#include "host/patchkit/Denormals.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr Patchkit::Index blockSize = 512;

void BM_Reverb(benchmark::State& state)
{
    Patchkit::ScopedDenormalFlush flush;
    std::vector<double> sine(Tarvel::ReverbCore::sineTableLength);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = std::cos(6.283185307179586 * static_cast<double>(i) / static_cast<double>(sine.size()));

    Tarvel::Reverb reverb(0);
    reverb.initialize();
    reverb.prepare(48000.0, blockSize, false);
    reverb.setupObjects();
    reverb.allocateBuffers();
    reverb.attachSineTable(sine.data(), sine.size());
    reverb.startupObjects();
    reverb.setDwell(0, 0.85);
    reverb.setReverbLevel(0, 0.5);
    reverb.setHardwareMode(0, static_cast<double>(state.range(0)));

    std::vector<double> in(blockSize), out(blockSize);
    for (Patchkit::Index i = 0; i < blockSize; ++i)
        in[i] = 0.5 * std::sin(0.057 * static_cast<double>(i));
    const double* inputs[] = {in.data()};
    double* outputs[] = {out.data()};
    for (auto _ : state) {
        reverb.process(inputs, 1, outputs, 1, blockSize);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(blockSize));
}
BENCHMARK(BM_Reverb)->Arg(0)->Arg(1)->ArgName("original");

} // namespace
