// The whole plug-in as a host runs it: Tarvel.clap loaded through clap_entry
// by our test host, 48 kHz stereo float blocks through clap_plugin.process.
// Configurations: the preset the plug-in starts with, Original mode, Extended
// stereo with both effects on each route, and everything disengaged, each at
// several block sizes. Reports ns per stereo frame and the real-time factor.
//
// The plug-in writes its default preset into the user's application-data
// folder on first load, so the benchmark points HOME and XDG_CONFIG_HOME at a
// temporary folder first. TARVEL_PLUGIN overrides the plug-in's path.
#include "ClapHost.h"
#include "TemporaryUserFolders.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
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

void BM_Plugin(benchmark::State& state)
{
    const auto config = static_cast<Config>(state.range(0));
    const auto block = static_cast<uint32_t>(state.range(1));

    std::string error;
    auto library = ClapLibrary::open(pluginPath(), error);
    const auto* descriptor = library != nullptr ? library->descriptor(0) : nullptr;
    auto plugin = descriptor != nullptr ? ClapInstance::create(*library, descriptor->id, error) : nullptr;
    if (plugin == nullptr || !plugin->activate(sampleRate, 1, block) || !plugin->startProcessing()) {
        state.SkipWithError(error.empty() ? "the plug-in would not start" : error.c_str());
        return;
    }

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

    plugin->process(inputs, 2, outputs, 2, block, changes);
    for (int i = 0; i < static_cast<int>(sampleRate / block) + 1; ++i) // a second to settle the ramps
        plugin->process(inputs, 2, outputs, 2, block);
    for (auto _ : state) {
        plugin->process(inputs, 2, outputs, 2, block);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
    }

    const auto frames = static_cast<double>(state.iterations()) * block;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    // Shown with the unit "s": the value is nanoseconds per stereo frame.
    state.counters["ns_per_frame"] =
        benchmark::Counter(frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter(frames / sampleRate, benchmark::Counter::kIsRate);

    plugin.reset();
    library.reset();
}
BENCHMARK(BM_Plugin)
    ->ArgNames({"config", "block"})
    ->ArgsProduct({{StartPreset, Original, StereoParallel, StereoTremoloReverb, StereoReverbTremolo, Disengaged},
                   {32, 128, 512, 2048}});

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
