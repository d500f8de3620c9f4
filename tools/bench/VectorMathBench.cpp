// Cost per value of the block transcendentals on each instruction set
// (argument: 0 SSE2, 1 AVX2, 2 AVX-512F), over 512 values of the range each
// one sees in use.
#include "stages/blocks/VectorMath.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Tarvel::VectorMath::LaneSet;
constexpr Patchkit::Index values = 512;

// The block function is a template argument, so each benchmark gets its own copy of the loop.
template <void (*Block)(const double*, double*, Patchkit::Index) noexcept>
void runBlock(benchmark::State& state, double from, double to)
{
    // The lane set chosen below stays in force after this run, so the earlier one is kept and put
    // back at the end.
    const LaneSet before = Tarvel::VectorMath::laneSetInUse();
    if (!Tarvel::VectorMath::useLaneSet(static_cast<LaneSet>(state.range(0)))) {
        state.SkipWithError("not on this CPU");
        return;
    }
    std::vector<double> x(values), y(values);
    // The upper end is left out: from -6 to 6 the step is 12 / 512 = 0.0234375 and the last value
    // 5.9765625.
    for (Patchkit::Index i = 0; i < values; ++i)
        x[i] = from + (to - from) * static_cast<double>(i) / values;
    for (auto _ : state) {
        Block(x.data(), y.data(), values);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    // The rate divides by elapsed time and the inversion turns it into seconds per value: 512000
    // values in 1.024 ms give 2e-9, which is 2 ns.
    state.counters["ns_per_value"] = benchmark::Counter(static_cast<double>(state.iterations() * values),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Tarvel::VectorMath::useLaneSet(before);
}

void BM_CosBlock(benchmark::State& state) { runBlock<Tarvel::VectorMath::cosBlock>(state, 0.0, 2.0 * 6.283185307179586); }
void BM_TanhBlock(benchmark::State& state) { runBlock<Tarvel::VectorMath::tanhBlock>(state, -6.0, 6.0); }
BENCHMARK(BM_CosBlock)->ArgName("lanes")->DenseRange(0, 2);
BENCHMARK(BM_TanhBlock)->ArgName("lanes")->DenseRange(0, 2);

} // namespace
