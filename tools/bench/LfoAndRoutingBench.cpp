// Cost of the LFO (argument: Sync Mode 0 free, 1 tap, 2 host tempo with the
// transport running) and of one routing stage (both effects, tremolo then
// reverb) on a 512-sample block at 48 kHz.
#include "engine/Lfo.h"
#include "engine/OutputRouting.h"

#include "StageBench.h"

#include "host/patchkit/Denormals.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using StageBench::blockSize;
// Times Lfo::process and OutputRouting::process separately. Each benchmark sets up its object and
// buffers once before the loop, so the timed part holds little more than block processing; the
// LFO's also includes the beat position update. Items are counted in samples, which makes the
// reported rate samples per second.
constexpr double rate = StageBench::sampleRate;

void BM_Lfo(benchmark::State& state)
{
    Patchkit::ScopedDenormalFlush flush;
    Tarvel::Lfo lfo;
    lfo.initialize();
    lfo.prepare(rate, blockSize, false);
    lfo.receiveBang(Patchkit::tagHash("startupbang"), Patchkit::tagHash("LFO/loadbang_obj-31"), 0.0);
    lfo.setSyncMode(static_cast<double>(state.range(0)), 0.0);
    lfo.setSpeed(0.6, 0.0);
    lfo.setTapTempo(120.0, 0.0);
    lfo.setPhase(0.5, 0.0);
    lfo.receiveTempo(0.0, 120.0);
    // The transport runs only for argument 2; the other modes get the same tempo with it stopped.
    lfo.receiveTransport(0.0, state.range(0) == 2 ? 1 : 0);

    std::vector<double> left(blockSize), right(blockSize);
    double* outputs[2] = {left.data(), right.data()};
    double beat = 0.0;
    for (auto _ : state) {
        lfo.receiveBeatTime(0.0, beat);
        // Matches the 120 bpm sent above, which is 2 beats per second: 2 * 512 / 48000 moves the
        // beat on by about 0.0213 per block.
        beat += 2.0 * blockSize / rate;
        // The LFO takes no audio input, hence the null pointer with a count of 0.
        lfo.process(nullptr, 0, outputs, 2, blockSize);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}
BENCHMARK(BM_Lfo)->Arg(0)->Arg(1)->Arg(2);

void BM_OutputRouting(benchmark::State& state)
{
    Tarvel::OutputRouting routing;
    routing.initialize();
    routing.prepare(rate, blockSize, false);
    routing.setTremoloOn(1.0, 0.0);
    routing.setReverbOn(1.0, 0.0);
    routing.setRoute(1.0, 0.0);
    routing.setDryGain(0.8, 0.0);
    routing.setDriveMode(2.0, 0.0);

    std::vector<double> dry(blockSize, 0.1), drive(blockSize, 0.2), tremolo(blockSize, 0.3), reverb(blockSize, 0.4);
    std::vector<double> o1(blockSize), o2(blockSize), o3(blockSize), o4(blockSize);
    // process receives its inputs by position: dry, drive, tremolo, reverb.
    const double* inputs[4] = {dry.data(), drive.data(), tremolo.data(), reverb.data()};
    double* outputs[4] = {o1.data(), o2.data(), o3.data(), o4.data()};
    for (auto _ : state) {
        routing.process(inputs, 4, outputs, 4, blockSize);
        benchmark::DoNotOptimize(o1.data());
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}
BENCHMARK(BM_OutputRouting);

} // namespace
