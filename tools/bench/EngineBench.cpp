// Cost of the engine's block around a patcher: queue moves, event delivery,
// notification flush and the float conversion, with the silent placeholder
// patcher so that only the runtime is measured (512 frames, 48 kHz, stereo).
#include "host/patchkit/Engine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct StereoPlaceholder : Patchkit::PatcherInterfaceImpl {
    Patchkit::Index inputChannelCount() const override { return 2; }
};

void BM_EngineProcessNullPatcher(benchmark::State& state)
{
    constexpr Patchkit::Index frames = 512;
    Patchkit::Engine engine;
    engine.installPatcher(Patchkit::makePatcher<Patchkit::NullPatcher>());
    engine.prepare(48000.0, frames);
    std::vector<double> l(frames, 0.1), r(frames, 0.1), ol(frames), orr(frames);
    const double* in[2] = {l.data(), r.data()};
    double* out[2] = {ol.data(), orr.data()};
    for (auto _ : state) {
        engine.process(in, 2, out, 2, frames);
        benchmark::DoNotOptimize(ol.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames));
}
BENCHMARK(BM_EngineProcessNullPatcher);

void BM_EngineProcessFloatWithEvents(benchmark::State& state)
{
    constexpr Patchkit::Index frames = 512;
    Patchkit::Engine engine;
    engine.installPatcher(Patchkit::makePatcher<StereoPlaceholder>());
    engine.prepare(48000.0, frames);
    std::vector<float> l(frames, 0.1f), r(frames, 0.1f), ol(frames), orr(frames);
    const float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i)
            engine.scheduleParameterChange(0, i, i * 1.0);
        engine.process(in, 2, out, 2, frames);
        benchmark::DoNotOptimize(ol.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames));
}
BENCHMARK(BM_EngineProcessFloatWithEvents);

} // namespace
