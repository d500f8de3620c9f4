// The whole plug-in as a host runs it: Tarvel.clap loaded through clap_entry
// by our test host, 48 kHz stereo float blocks through clap_plugin.process.
// Configurations: the preset the plug-in starts with, Original mode, Extended
// stereo with both effects on each route, and everything disengaged, each at
// several block sizes. Reports ns per stereo frame and the real-time factor.
// BM_PluginPlaying: the same with the host's transport playing, as in a DAW.
//
// The plug-in writes its default preset into the user's application-data
// folder on first load, so the benchmark points HOME and XDG_CONFIG_HOME at a
// temporary folder first. TARVEL_PLUGIN overrides the plug-in's path.
//
// Also: the cost of one block that carries many host changes, and the median
// and worst block while the host's main thread saves and loads the state on
// the audio thread's core.
#include "ClapHost.h"
#include "HostTraffic.h"
#include "TemporaryUserFolders.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using TarvelHost::ClapInstance;
using TarvelHost::ClapLibrary;
using TarvelHost::ParamChange;

constexpr double sampleRate = 48000.0;

enum Config : int { StartPreset = 0, Original, StereoParallel, StereoTremoloReverb, StereoReverbTremolo, Disengaged };

// Plain values by parameter name, as the plug-in shows them.
std::vector<std::pair<const char*, const char*>> settingsFor(Config config)
{
    switch (config) {
    case StartPreset:
        return {};
    case Original:
        return {{"Global Mode", "0"}, {"Tremolo Bypass", "1"}, {"Reverb Bypass", "1"}};
    case StereoParallel:
    case StereoTremoloReverb:
    case StereoReverbTremolo: {
        const char* route = config == StereoParallel ? "0" : (config == StereoTremoloReverb ? "1" : "2");
        return {{"Global Mode", "1"},    {"Channel Mode", "2"}, {"Tremolo Bypass", "1"},
                {"Reverb Bypass", "1"}, {"Tails", "1"},        {"FX Route", route}};
    }
    case Disengaged:
        return {{"Global Mode", "1"}, {"Channel Mode", "2"}, {"Tremolo Bypass", "0"}, {"Reverb Bypass", "0"},
                {"Tails", "0"}};
    }
    return {};
}

std::string pluginPath()
{
    const char* overridden = std::getenv("TARVEL_PLUGIN");
    return overridden != nullptr ? overridden : TARVEL_CLAP;
}

struct StartedPlugin {
    std::unique_ptr<ClapLibrary> library;
    std::unique_ptr<ClapInstance> plugin; // destroyed first
};

// Loads, activates for blocks up to `block` frames and starts processing; null plug-in (the state skipped) on failure.
StartedPlugin startPlugin(benchmark::State& state, uint32_t block, bool startProcessing = true)
{
    StartedPlugin started;
    std::string error;
    started.library = ClapLibrary::open(pluginPath(), error);
    const auto* descriptor = started.library != nullptr ? started.library->descriptor(0) : nullptr;
    started.plugin = descriptor != nullptr ? ClapInstance::create(*started.library, descriptor->id, error) : nullptr;
    if (started.plugin == nullptr || !started.plugin->activate(sampleRate, 1, block)
        || (startProcessing && !started.plugin->startProcessing())) {
        state.SkipWithError(error.empty() ? "the plug-in would not start" : error.c_str());
        started.plugin.reset();
    }
    return started;
}

// playing: the host sends a playing transport (120 bpm, 4/4) with every block, as a DAW
// does while it plays; otherwise no transport at all.
void runPlugin(benchmark::State& state, bool playing)
{
    const auto config = static_cast<Config>(state.range(0));
    const auto block = static_cast<uint32_t>(state.range(1));

    auto started = startPlugin(state, block);
    auto& plugin = started.plugin;
    if (plugin == nullptr)
        return;

    std::vector<ParamChange> changes;
    for (const auto& [name, text] : settingsFor(config)) {
        const auto param = plugin->findParam(name);
        const auto value = param ? plugin->textToValue(param->id, text) : std::nullopt;
        if (!value) {
            state.SkipWithError((std::string("no value '") + text + "' for '" + name + "'").c_str());
            return;
        }
        changes.push_back({param->id, *value, 0});
    }

    // A chord-like signal, different per channel, so both chains work.
    std::vector<float> inL(block), inR(block), outL(block), outR(block);
    for (uint32_t i = 0; i < block; ++i) {
        inL[i] = static_cast<float>(0.5 * std::sin(0.0577 * i) + 0.2 * std::sin(0.0861 * i));
        inR[i] = static_cast<float>(0.4 * std::sin(0.0391 * i) + 0.2 * std::sin(0.1013 * i));
    }
    const float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};

    TarvelHost::TransportState transport;
    transport.playing = true;
    const std::vector<ParamChange> none;
    auto processBlock = [&](const std::vector<ParamChange>& blockChanges) {
        if (!playing) {
            plugin->process(inputs, 2, outputs, 2, block, blockChanges);
            return;
        }
        const clap_event_transport_t clapTransport = transport.toClap();
        plugin->process(inputs, 2, outputs, 2, block, blockChanges, &clapTransport);
        transport.advance(block, sampleRate);
    };
    processBlock(changes);
    for (int i = 0; i < static_cast<int>(sampleRate / block) + 1; ++i) // a second to settle the ramps
        processBlock(none);
    for (auto _ : state) {
        processBlock(none);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
    }

    const auto frames = static_cast<double>(state.iterations()) * block;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    // Shown with the unit "s": the value is nanoseconds per stereo frame.
    state.counters["ns_per_frame"] =
        benchmark::Counter(frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter(frames / sampleRate, benchmark::Counter::kIsRate);
}
void BM_Plugin(benchmark::State& state) { runPlugin(state, false); }
BENCHMARK(BM_Plugin)
    ->ArgNames({"config", "block"})
    ->ArgsProduct({{StartPreset, Original, StereoParallel, StereoTremoloReverb, StereoReverbTremolo, Disengaged},
                   {32, 128, 512, 2048}});

void BM_PluginPlaying(benchmark::State& state) { runPlugin(state, true); }
BENCHMARK(BM_PluginPlaying)
    ->ArgNames({"config", "block"})
    ->ArgsProduct({{StartPreset, Original, StereoParallel, Disengaged}, {32, 128, 512, 2048}});

// One 256-frame block carrying `events` host changes: spread over the parameters and the
// block (layout 0), or all for Intensity at the block's first sample (layout 1).
void BM_EventsInOneBlock(benchmark::State& state)
{
    constexpr uint32_t block = 256;
    const auto events = static_cast<size_t>(state.range(0));
    const bool oneParameter = state.range(1) != 0;
    auto started = startPlugin(state, block);
    if (started.plugin == nullptr)
        return;
    auto& plugin = *started.plugin;
    const auto params = plugin.params();
    std::vector<ParamChange> changes;
    changes.reserve(events);
    const auto intensity = plugin.findParam("Intensity");
    for (size_t i = 0; i < events; ++i) {
        const auto& param = oneParameter && intensity ? *intensity : params[(i * 7) % params.size()];
        if (param.name == "Global Mode" || param.name == "Channel Mode")
            continue; // keep the configuration
        const auto at = oneParameter ? 0u : static_cast<uint32_t>(i * block / events);
        changes.push_back({param.id, static_cast<double>((i * 37) % 101) / 100.0, at});
    }
    PluginTests::SineBlocks signal(block);
    for (int i = 0; i < 20; ++i)
        plugin.process(signal.next(), 2, signal.out(), 2, block, changes);
    for (auto _ : state)
        plugin.process(signal.next(), 2, signal.out(), 2, block, changes);
    state.counters["ns_per_event"] = benchmark::Counter(static_cast<double>(state.iterations() * changes.size()) * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EventsInOneBlock)
    ->ArgNames({"events", "layout"})
    ->ArgsProduct({{1000, 20000, 60000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// 20,000 blocks of 128 frames with host automation, the audio and main threads pinned to one
// core; with traffic the main thread saves the state in a loop and loads it back every fourth
// time. Reports the median and the worst block in microseconds (one block lasts 2,667).
void BM_ProcessUnderHostTraffic(benchmark::State& state)
{
    constexpr uint32_t block = 128;
    const bool traffic = state.range(0) != 0;
    auto started = startPlugin(state, block, false);
    if (started.plugin == nullptr)
        return;
    auto& plugin = *started.plugin;
    const auto volume = plugin.findParam("Volume");
    const auto cores = PluginTests::trafficCores(true);
    for (auto _ : state) {
        PluginTests::BlockRecord record;
        std::atomic<bool> audioDone{false};
        std::thread audio([&] {
            PluginTests::pinThisThreadTo(cores.audio);
            plugin.startProcessing();
            PluginTests::SineBlocks signal(block);
            std::vector<ParamChange> changes;
            for (uint32_t i = 0; i < 20000; ++i) {
                changes.clear();
                if (volume && i % 2 == 0)
                    changes.push_back({volume->id, 0.5 + 0.05 * (i % 7), i % block});
                const auto begin = std::chrono::steady_clock::now();
                plugin.process(signal.next(), 2, signal.out(), 2, block, changes);
                record.add(std::chrono::steady_clock::now() - begin, signal.outputHeard(), 0);
            }
            plugin.stopProcessing();
            audioDone = true;
        });
        PluginTests::pinThisThreadTo(cores.main);
        for (int i = 0; traffic && !audioDone.load(); ++i) {
            const auto saved = plugin.saveState();
            if (saved && i % 4 == 3)
                plugin.loadState(*saved);
            plugin.pumpMainThread();
        }
        audio.join();
        PluginTests::pinThisThreadTo(-1);
        state.counters["median_us"] = record.medianMicroseconds();
        state.counters["worst_us"] = record.worstMicroseconds();
        state.counters["silent_blocks"] = static_cast<double>(record.silentBlocks);
    }
}
BENCHMARK(BM_ProcessUnderHostTraffic)->ArgName("traffic")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const TarvelHost::TemporaryUserFolders userFolders("tarvel-bench");
    if (!userFolders.ok()) {
        std::fprintf(stderr, "tarvel_plugin_bench: cannot make a temporary folder\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
