// The whole top-level patcher through the engine at 48 kHz stereo: the
// declared defaults (Original: drive, tremolo and reverb in parallel),
// Extended stereo with both effects on each route, everything disengaged,
// Extended mono (the default preset's paths), Extended stereo with the twin
// stages one after the other (BM_PatcherTwinsApart: what side by side saves),
// and a long silent tail after loud input (denormals must not slow it down).
// Reports ns per stereo frame and the real-time factor.
#include "patchmatic.h"

#include "host/patchkit/Engine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace Patchkit;

constexpr double sampleRate = 48000.0;

// ExtendedMono takes the default preset's paths: Extended, Mono->Mono, harmonic tremolo and bright reverb.
enum Config : int { Original = 0, StereoParallel, StereoTremoloReverb, StereoReverbTremolo, Disengaged, ExtendedMono };

class BenchPatcher {
public:
    explicit BenchPatcher(Index block) : block(block), a(block), b(block), l(block), r(block)
    {
        auto owned = makePatcher<patchmatic>();
        top = static_cast<patchmatic*>(owned.get());
        engine.installPatcher(std::move(owned));
        engine.prepare(sampleRate, block);
        for (Index i = 0; i < block; ++i) {
            a[i] = 0.5 * std::sin(0.0577 * static_cast<double>(i));
            b[i] = 0.4 * std::sin(0.0391 * static_cast<double>(i));
        }
        run(); // start-up values
    }

    void set(Index index, double value) { top->setParameter(index, value, engine.currentTime()); }
    // false: the left and right stages one after the other, as without side-by-side lanes.
    void pairTwinStages(bool paired) { top->setTwinStagesPaired(paired); }

    void configure(Config c)
    {
        if (c == Original)
            return;
        set(Param::GlobalMode, 1);
        if (c == ExtendedMono)
            return;
        set(Param::ChannelMode, 2);
        set(Param::TremoloBypass, c == Disengaged ? 0 : 1);
        set(Param::ReverbBypass, c == Disengaged ? 0 : 1);
        set(Param::Tails, c == Disengaged ? 0 : 1);
        set(Param::FxRoute, c == StereoTremoloReverb ? 1 : (c == StereoReverbTremolo ? 2 : 0));
    }

    void run(bool silent = false)
    {
        const double* ins[] = {silent ? zeros() : a.data(), silent ? zeros() : b.data()};
        double* outs[] = {l.data(), r.data()};
        engine.process(ins, 2, outs, 2, block);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
    }

private:
    const double* zeros()
    {
        silence.assign(block, 0.0);
        return silence.data();
    }

    Engine engine;
    patchmatic* top = nullptr;
    Index block;
    std::vector<double> a, b, l, r, silence;
};

void report(benchmark::State& state, Index block)
{
    const auto frames = static_cast<double>(state.iterations()) * static_cast<double>(block);
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    // Shown with the unit "s": the value is nanoseconds per stereo frame.
    state.counters["ns_per_frame"] = benchmark::Counter(frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter(frames / sampleRate, benchmark::Counter::kIsRate);
}

// Arguments: configuration, block size. pairedTwins false: the left and right stages one after the other.
void runPatcher(benchmark::State& state, bool pairedTwins)
{
    const auto block = static_cast<Index>(state.range(1));
    BenchPatcher p(block);
    p.configure(static_cast<Config>(state.range(0)));
    p.pairTwinStages(pairedTwins);
    for (int i = 0; i < 50; ++i)
        p.run();
    for (auto _ : state)
        p.run();
    report(state, block);
}

void BM_Patcher(benchmark::State& state) { runPatcher(state, true); }
BENCHMARK(BM_Patcher)
    ->ArgNames({"config", "block"})
    ->ArgsProduct({{Original, StereoParallel, StereoTremoloReverb, StereoReverbTremolo, Disengaged, ExtendedMono},
                   {32, 128, 512, 2048}});

void BM_PatcherTwinsApart(benchmark::State& state) { runPatcher(state, false); }
BENCHMARK(BM_PatcherTwinsApart)
    ->ArgNames({"config", "block"})
    ->ArgsProduct({{StereoParallel, StereoTremoloReverb, StereoReverbTremolo}, {512}});

// Silence after 10 s of loud input, reverb at full Dwell with tails on: the
// tails decay through the denormal range while this runs.
void BM_PatcherSilentTail(benchmark::State& state)
{
    constexpr Index block = 512;
    BenchPatcher p(block);
    p.configure(StereoParallel);
    p.set(Param::Dwell, 100);
    for (int i = 0; i < static_cast<int>(10.0 * sampleRate / block); ++i)
        p.run();
    p.set(Param::ReverbBypass, 0); // rings on until the tail timer mutes it
    for (int i = 0; i < static_cast<int>(state.range(0) * sampleRate / block); ++i)
        p.run(true);
    for (auto _ : state)
        p.run(true);
    report(state, block);
}
BENCHMARK(BM_PatcherSilentTail)->ArgName("seconds_after")->Arg(0)->Arg(12)->Arg(17);

} // namespace
