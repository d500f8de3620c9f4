// Cost of one channel's analog drive (wrapper, drive stage, chosen saturator)
// on a 512-sample block at 48 kHz; the argument is the drive variant
// (0 none, 1 tanh, 2 tanh_4x, 3 hifi).
#include "drive/AnalogDrive.h"

#include "host/patchkit/Denormals.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr Patchkit::Index blockSize = 512;

void BM_AnalogDrive(benchmark::State& state)
{
    Patchkit::ScopedDenormalFlush flush;
    Tarvel::AnalogDrive drive(0);
    drive.initialize();
    drive.prepare(48000.0, blockSize, false);
    drive.setupObjects();
    drive.allocateBuffers();
    drive.startupObjects();
    drive.setDriveVariant(0, static_cast<double>(state.range(0)));
    drive.setDriveLevel(0, 0.7);

    std::vector<double> in(blockSize), out(blockSize);
    for (Patchkit::Index i = 0; i < blockSize; ++i)
        in[i] = 0.5 * std::sin(0.057 * static_cast<double>(i));
    const double* inputs[] = {in.data()};
    double* outputs[] = {out.data()};
    for (auto _ : state) {
        drive.process(inputs, 1, outputs, 1, blockSize);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(blockSize));
}
BENCHMARK(BM_AnalogDrive)->DenseRange(0, 3)->ArgName("variant");

} // namespace
