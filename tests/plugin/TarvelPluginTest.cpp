// The built Tarvel.clap through the CLAP ABI with the test host: its 21 host
// parameters, host and plug-in changes, transport, and the host state.
#include "tests/support/AllocationCounter.h"
#include "PluginTestSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#if defined(__linux__)
#include <sys/resource.h>
#endif

namespace {

using TarvelHost::CapturedEvent;
using TarvelHost::ClapInstance;
using TarvelHost::ParamChange;

struct ParameterRow {
    const char* name;
    double minimum, maximum, initial;
    int steps;
};

constexpr ParameterRow parameterTable[] = {
    {"Global Mode", 0, 1, 0, 2},
    {"Intensity", 0, 100, 80, 101},
    {"Speed", 0, 100, 45, 101},
    {"Volume", 0, 100, 80, 101},
    {"Dwell", 0, 100, 85, 101},
    {"Reverb ", 0, 100, 50, 101},
    {"Tremolo Mode", 0, 1, 0, 2},
    {"Reverb Mode", 0, 1, 0, 2},
    {"Tremolo Bypass", 0, 1, 1, 2},
    {"Reverb Bypass", 0, 1, 1, 2},
    {"Sync Mode", 0, 2, 0, 3},
    {"FX Route", 0, 2, 0, 3},
    {"Tails", 0, 1, 1, 2},
    {"Dry", 0, 100, 100, 101},
    {"Drive", 0, 3, 2, 4},
    {"Gain", 0, 100, 30, 101},
    {"Noise", 0, 100, 0, 101},
    {"Channel Mode", 0, 2, 0, 3},
    {"Phase", 0, 100, 0, 101},
    {"Tap", 0, 1, 0, 2},
    {"Tap Tempo", 20, 500, 120, 48000},
};

constexpr uint32_t frames = 128;

double normalised(const ParameterRow& row, double plain)
{
    return (plain - row.minimum) / (row.maximum - row.minimum);
}

std::string twoDecimals(double v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", v);
    return text;
}

class TarvelPlugin : public PluginTests::PluginInstanceTest {
protected:
    void SetUp() override
    {
        if (!PluginTests::fileExists(TARVEL_CLAP))
            GTEST_SKIP() << TARVEL_CLAP << " is not built yet";
        load(TARVEL_CLAP);
    }

    clap_process_status block(const std::vector<ParamChange>& changes = {},
                              const clap_event_transport_t* transport = nullptr)
    {
        PluginTests::StereoBlock in(frames, 0.1f), out(frames);
        const auto status = plugin().process(in.channels(), 2, out.channels(), 2, frames, changes, transport);
        for (uint32_t i = 0; i < frames; ++i) {
            EXPECT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << "sample " << i;
            if (!std::isfinite(out.left[i]))
                break;
        }
        return status;
    }

    std::vector<double> allValues()
    {
        std::vector<double> values;
        for (const auto& row : parameterTable)
            values.push_back(plugin().value(Patchkit::tagHash(row.name)).value_or(-1.0));
        return values;
    }

    nlohmann::json savedState()
    {
        const auto blob = plugin().saveState();
        EXPECT_TRUE(blob.has_value());
        if (!blob || blob->empty() || blob->back() != 0)
            return nullptr;
        return nlohmann::json::parse(reinterpret_cast<const char*>(blob->data()), nullptr, false);
    }
};

TEST_F(TarvelPlugin, TwentyOneParametersWithTheirIdsRangesDefaultsAndTexts)
{
    const auto params = plugin().params();
    ASSERT_EQ(params.size(), std::size(parameterTable));
    for (size_t i = 0; i < params.size(); ++i) {
        const auto& row = parameterTable[i];
        const auto& p = params[i];
        SCOPED_TRACE(std::string("parameter ") + std::to_string(i) + " '" + row.name + "'");
        EXPECT_EQ(p.name, row.name);
        EXPECT_EQ(p.id, Patchkit::tagHash(row.name)) << "the id of \"hashed_0x...\"";
        EXPECT_EQ(p.minValue, 0.0);
        EXPECT_EQ(p.maxValue, 1.0);
        EXPECT_TRUE(p.flags & CLAP_PARAM_IS_AUTOMATABLE);
        const double step = 1.0 / (row.steps - 1);
        EXPECT_NEAR(p.defaultValue, std::round(normalised(row, row.initial) / step) * step, 1e-6);

        // Texts are the plain values with two decimals, and read back to the same value.
        const double probe = row.steps == 2 ? 1.0 : 0.5;
        const auto text = plugin().valueToText(p.id, probe);
        ASSERT_TRUE(text.has_value());
        const double plain = row.minimum + std::round(probe / step) * step * (row.maximum - row.minimum);
        EXPECT_EQ(*text, twoDecimals(plain));
        const auto back = plugin().textToValue(p.id, *text);
        ASSERT_TRUE(back.has_value());
        EXPECT_NEAR(*back, std::round(probe / step) * step, 1e-4);
    }
}

TEST_F(TarvelPlugin, OneStereoInputOneStereoOutputNoNotePorts)
{
    auto* p = plugin().plugin();
    auto* ports = plugin().extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE(ports, nullptr);
    for (bool isInput : {true, false}) {
        SCOPED_TRACE(isInput ? "input" : "output");
        ASSERT_EQ(ports->count(p, isInput), 1u);
        clap_audio_port_info_t info{};
        ASSERT_TRUE(ports->get(p, 0, isInput, &info));
        EXPECT_EQ(info.channel_count, 2u);
        EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
        EXPECT_EQ(info.flags & (CLAP_AUDIO_PORT_SUPPORTS_64BITS | CLAP_AUDIO_PORT_PREFERS_64BITS), 0u);
        EXPECT_TRUE(info.flags & CLAP_AUDIO_PORT_IS_MAIN);
    }
    auto* notes = plugin().extension<clap_plugin_note_ports_t>(CLAP_EXT_NOTE_PORTS);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->count(p, true) + notes->count(p, false), 0u);
}

TEST_F(TarvelPlugin, AHostChangeReachesThePatcherInItsBlockAndIsNotEchoed)
{
    startAudio();
    block();
    const clap_id intensity = Patchkit::tagHash("Intensity");
    const clap_id phase = Patchkit::tagHash("Phase");
    ASSERT_EQ(block({{intensity, 0.33, 0}, {phase, 0.5, frames - 1}}), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE(plugin().outputEvents().empty());

    // The state is the patcher's own: the values are there right after that block.
    const auto state = savedState();
    ASSERT_TRUE(state.is_object());
    EXPECT_DOUBLE_EQ(state["Intensity"]["value"].get<double>(), 33.0);
    EXPECT_DOUBLE_EQ(state["Phase"]["value"].get<double>(), 50.0);

    for (int i = 0; i < 10; ++i) {
        plugin().pumpFor(std::chrono::milliseconds(5));
        block();
        for (const auto& e : plugin().outputEvents())
            EXPECT_TRUE(e.paramId != intensity && e.paramId != phase) << "echoed event of type " << e.type;
    }
    for (const auto& e : plugin().flush())
        EXPECT_TRUE(e.paramId != intensity && e.paramId != phase) << "echoed event of type " << e.type;
    EXPECT_NEAR(plugin().value(intensity).value_or(-1), 0.33, 1e-6);
}

TEST_F(TarvelPlugin, APatcherChangeReachesTheHostWithAGesture)
{
    // Switching to "Original" makes the patcher rewrite the parameters it limits
    // (Drive to 1..3 among them); the host hears of those as changes of the plug-in.
    startAudio();
    const clap_id globalMode = Patchkit::tagHash("Global Mode");
    const clap_id drive = Patchkit::tagHash("Drive");
    block({{globalMode, 1.0, 0}, {drive, 0.0, 0}});
    plugin().pumpFor(std::chrono::milliseconds(20));
    block();
    block({{globalMode, 0.0, 0}});

    // The news travels audio thread -> main thread -> next block, at the pace of the
    // main-thread timers: a slow machine (wine in CI) needs far longer than a fast one.
    std::vector<CapturedEvent> events;
    auto driveEventCount = [&] {
        return std::count_if(events.begin(), events.end(), [&](const CapturedEvent& e) { return e.paramId == drive; });
    };
    auto pumpAndProcess = [&] {
        plugin().pumpFor(std::chrono::milliseconds(3));
        block();
        const auto& got = plugin().outputEvents();
        events.insert(events.end(), got.begin(), got.end());
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (driveEventCount() < 3 && std::chrono::steady_clock::now() < deadline)
        pumpAndProcess();
    // A while longer, so that a late echo or a second report would be seen.
    for (int i = 0; i < 20; ++i)
        pumpAndProcess();

    std::vector<CapturedEvent> driveEvents;
    for (const auto& e : events) {
        EXPECT_NE(e.paramId, globalMode) << "the host's own change came back, type " << e.type;
        if (e.paramId == drive)
            driveEvents.push_back(e);
    }
    ASSERT_EQ(driveEvents.size(), 3u);
    EXPECT_EQ(driveEvents[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(driveEvents[1].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_NEAR(driveEvents[1].value, 1.0 / 3.0, 1e-6);
    EXPECT_EQ(driveEvents[2].type, CLAP_EVENT_PARAM_GESTURE_END);
    EXPECT_NEAR(plugin().value(drive).value_or(-1), 1.0 / 3.0, 1e-6);

    // Every value the plug-in reports sits inside a gesture of its own parameter.
    std::map<clap_id, int> open;
    for (const auto& e : events) {
        if (e.type == CLAP_EVENT_PARAM_GESTURE_BEGIN) {
            EXPECT_EQ(open[e.paramId]++, 0) << "nested gesture of " << e.paramId;
        } else if (e.type == CLAP_EVENT_PARAM_GESTURE_END) {
            EXPECT_EQ(--open[e.paramId], 0) << "end without begin of " << e.paramId;
        } else if (e.type == CLAP_EVENT_PARAM_VALUE) {
            EXPECT_EQ(open[e.paramId], 1) << "value outside a gesture of " << e.paramId;
        }
    }
}

TEST_F(TarvelPlugin, SteadyProcessingAllocatesNothing)
{
    if (!PluginTests::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";
    startAudio();
    EXPECT_EQ(allocationsWhileProcessing(frames, 0.1f,
                                         {
                                             {{Patchkit::tagHash("Intensity"), 0.25, 0}},
                                             {{Patchkit::tagHash("Speed"), 0.75, 3}, {Patchkit::tagHash("Dwell"), 0.5, 9}},
                                             {},
                                         }),
              0u);
}

TEST_F(TarvelPlugin, ManyChangesInOneBlockAllocateNothing)
{
    // Up to the room fixed when the plug-in is made, changes queue without allocating; beyond
    // it (60,000 in one block) each parameter's changes fold into its latest value.
    if (!PluginTests::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";
    startAudio();
    const auto params = plugin().params();
    for (size_t count : {8000u, 60000u}) {
        SCOPED_TRACE(count);
        std::vector<ParamChange> changes;
        for (size_t i = 0; i < count; ++i) {
            const auto& param = params[i % params.size()];
            if (param.name != "Global Mode" && param.name != "Channel Mode")
                changes.push_back({param.id, static_cast<double>(i % 101) / 100.0, static_cast<uint32_t>(i * frames / count)});
        }
        EXPECT_EQ(allocationsWhileProcessing(frames, 0.1f, {changes, {}}), 0u);
    }
}

// A host that runs its audio work on a pool of threads (as most DAWs do): block i runs on
// thread i % size, one block at a time.
class AudioThreadPool {
public:
    AudioThreadPool(int size, std::function<void(int thread, int block)> step) : runBlock(std::move(step))
    {
        for (int t = 0; t < size; ++t)
            threads.emplace_back([this, t] {
                std::unique_lock<std::mutex> lock(mutex);
                for (;;) {
                    changed.wait(lock, [&] { return quit || turn == t; });
                    if (quit)
                        return;
                    runBlock(t, block);
                    turn = -1;
                    changed.notify_all();
                }
            });
    }
    ~AudioThreadPool()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        changed.notify_all();
        for (auto& thread : threads)
            thread.join();
    }
    void run(int blocks)
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (int b = 0; b < blocks; ++b) {
            block = b;
            turn = b % static_cast<int>(threads.size());
            changed.notify_all();
            changed.wait(lock, [&] { return turn == -1; });
        }
    }

private:
    std::function<void(int, int)> runBlock;
    std::mutex mutex;
    std::condition_variable changed;
    int turn = -1, block = 0;
    bool quit = false;
    std::vector<std::thread> threads;
};

TEST_F(TarvelPlugin, BlocksOnEveryThreadOfAHostsPoolAllocateNothing)
{
    // Host changes and the playing transport are queued from whichever thread runs the block;
    // none of them may make that thread allocate, from the run's first block on.
    if (!PluginTests::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";
    startAudio();
    const clap_id gain = Patchkit::tagHash("Gain");
    TarvelHost::TransportState transport;
    transport.playing = true;
    PluginTests::StereoBlock in(frames, 0.1f), out(frames);
    // The number of heap calls the plug-in made in the block.
    auto process = [&](int block) -> size_t {
        std::vector<ParamChange> changes;
        if (block % 3 != 2) // and some blocks with no event at all
            changes.push_back({gain, (block % 10) / 10.0, static_cast<uint32_t>(block) % frames});
        const auto clap = transport.toClap();
        PluginTests::CountAllocations counter;
        plugin().process(in.channels(), 2, out.channels(), 2, frames, changes, &clap);
        const size_t count = counter.count();
        transport.advance(frames, 48000.0);
        return count;
    };
    EXPECT_EQ(process(0), 0u) << "the first block";
    constexpr int poolSize = 12;
    std::vector<size_t> allocations(poolSize, 0);
    {
        AudioThreadPool pool(poolSize,
                             [&](int thread, int block) { allocations[static_cast<size_t>(thread)] += process(block + 1); });
        pool.run(poolSize * 20);
    }
    for (int t = 0; t < poolSize; ++t)
        EXPECT_EQ(allocations[static_cast<size_t>(t)], 0u) << "pool thread " << t;
}

#if defined(__linux__)
// Page faults the calling thread takes while the plug-in processes one block.
long faultsInBlock(TarvelHost::ClapInstance& plugin, PluginTests::StereoBlock& in, PluginTests::StereoBlock& out, uint32_t frames,
                   const std::vector<ParamChange>& changes)
{
    auto faults = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    };
    const long before = faults();
    plugin.process(in.channels(), 2, out.channels(), 2, frames, changes);
    return faults() - before;
}

TEST_F(TarvelPlugin, AStageThatStartsDuringPlaybackTakesNoPageFaultsOnTheAudioThread)
{
    // The lines of a stage that has not run yet (the drive's alignment lines before Original
    // mode, a reverb switched on) are backed when they are made, on the main thread; their
    // first writes on the audio thread take no fault. A stage's first run may still map a few
    // pages of its code.
    startAudio();
    PluginTests::StereoBlock in(frames, 0.1f), out(frames);
    const struct {
        const char* what;
        std::vector<ParamChange> before, start;
    } cases[] = {
        {"Original mode", {{Patchkit::tagHash("Global Mode"), 1.0, 0}}, {{Patchkit::tagHash("Global Mode"), 0.0, 0}}},
        {"reverb engaged", {{Patchkit::tagHash("Reverb Bypass"), 1.0, 0}}, {{Patchkit::tagHash("Reverb Bypass"), 0.0, 0}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        for (int b = 0; b < 400; ++b) // long enough for whatever runs to have touched its pages
            plugin().process(in.channels(), 2, out.channels(), 2, frames, b == 0 ? row.before : std::vector<ParamChange>{});
        long taken = 0;
        for (int b = 0; b < 800; ++b) { // more than a second: every line has gone round
            taken += faultsInBlock(plugin(), in, out, frames, b == 0 ? row.start : std::vector<ParamChange>{});
        }
        EXPECT_LE(taken, 8);
    }
}

TEST_F(TarvelPlugin, HostAutomationTakesNoPageFaultsOnTheAudioThread)
{
    // Host changes go through the parameter queues, whose room is backed when they are made:
    // automation filling the queue's blocks for the first time takes no fault on the audio thread.
    startAudio();
    PluginTests::StereoBlock in(frames, 0.1f), out(frames);
    const clap_id gain = Patchkit::tagHash("Gain");
    for (int b = 0; b < 50; ++b) // the first blocks set the patcher up
        plugin().process(in.channels(), 2, out.channels(), 2, frames, {{gain, 0.5, 0}});
    long taken = 0;
    for (int b = 0; b < 2000; ++b) {
        std::vector<ParamChange> changes{{gain, (b % 10) / 10.0, static_cast<uint32_t>(b) % frames}};
        if (b % 100 == 50) // a burst, as a host sends when a lane is drawn or a song is located
            for (int i = 0; i < 300; ++i)
                changes.push_back({gain, (i % 7) / 7.0, static_cast<uint32_t>(i) % frames});
        taken += faultsInBlock(plugin(), in, out, frames, changes);
    }
    EXPECT_LE(taken, 8);
}
#endif

TEST_F(TarvelPlugin, TransportVariantsKeepTheAudioFinite)
{
    startAudio();
    TarvelHost::TransportState stopped;
    TarvelHost::TransportState playing;
    playing.playing = true;
    TarvelHost::TransportState odd;
    odd.tempo = std::nan("");
    odd.hasTimeSignature = false;
    const auto stoppedClap = stopped.toClap();
    const auto oddClap = odd.toClap();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(block({}, nullptr), CLAP_PROCESS_CONTINUE);
        EXPECT_EQ(block({}, &stoppedClap), CLAP_PROCESS_CONTINUE);
        const auto playingClap = playing.toClap();
        EXPECT_EQ(block({}, &playingClap), CLAP_PROCESS_CONTINUE);
        playing.advance(frames, 48000.0);
        EXPECT_EQ(block({}, &oddClap), CLAP_PROCESS_CONTINUE);
    }
}

TEST_F(TarvelPlugin, SaveThenLoadGivesTheSameValuesAndOneTerminatingNul)
{
    startAudio();
    std::vector<ParamChange> changes;
    for (const auto& row : parameterTable)
        changes.push_back({Patchkit::tagHash(row.name), 0.5, 0});
    block(changes);
    const auto saved = plugin().saveState(7); // partial writes
    ASSERT_TRUE(saved.has_value());
    ASSERT_GE(saved->size(), 2u);
    EXPECT_EQ(saved->back(), 0);
    EXPECT_NE((*saved)[saved->size() - 2], 0) << "more than one terminating NUL";
    EXPECT_TRUE(nlohmann::json::accept(std::string(saved->begin(), saved->end() - 1)));
    const auto before = allValues();

    std::vector<ParamChange> others;
    for (const auto& row : parameterTable)
        others.push_back({Patchkit::tagHash(row.name), 0.0, 0});
    block(others);
    ASSERT_NE(allValues(), before);

    EXPECT_TRUE(plugin().loadState(*saved, 5)); // partial reads
    block();
    const auto after = allValues();
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i], before[i], 1e-6) << parameterTable[i].name;
}

TEST_F(TarvelPlugin, HostileStateBlobsFailCleanlyAndChangeNothing)
{
    startAudio();
    block({{Patchkit::tagHash("Intensity"), 0.2, 0}, {Patchkit::tagHash("Dwell"), 0.7, 0}});
    const auto good = plugin().saveState();
    ASSERT_TRUE(good.has_value());
    const auto before = allValues();
    const std::string goodText(good->begin(), good->end() - 1);

    auto bytes = [](const std::string& s, bool nul = true) {
        std::vector<uint8_t> b(s.begin(), s.end());
        if (nul)
            b.push_back(0);
        return b;
    };
    const struct {
        const char* label;
        std::vector<uint8_t> blob;
    } cases[] = {
        {"empty", {}},
        {"only a NUL", {0}},
        {"garbage", {0x13, 0x37, 0xff, 0xfe, 0x00, 0x80}},
        {"truncated JSON", bytes(goodText.substr(0, goodText.size() / 2))},
        {"deep nesting", bytes(std::string(20000, '[') + std::string(20000, ']'))},
        {"over a megabyte", bytes("{\"pad\":\"" + std::string(1 << 20, ' ') + "\"}")},
        {"not an object", bytes("[1,2,3]")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(plugin().loadState(c.blob)) << c.label;
        block();
        EXPECT_EQ(allValues(), before) << c.label;
    }
    // A host that drops the terminating NUL still gets its state back: the text is read to its size.
    EXPECT_TRUE(plugin().loadState(bytes(goodText, false)));
    block();
    EXPECT_EQ(allValues(), before);

    // Valid JSON with odd contents must not crash; whatever it is, the plug-in keeps running.
    const char* const odd[] = {
        R"({"Intensity":{"value":1e308},"__presetid":"patchkit"})",
        R"({"Intensity":{"value":"loud"},"Dwell":{"value":null}})",
        R"({"Intensity":{"value":[1,2]},"__sps":{"Tremolo":7}})",
        R"({"Intensity":{"value":-1e308},"Tap Tempo":{"value":123456789}})",
    };
    for (const char* text : odd) {
        plugin().loadState(bytes(text));
        EXPECT_EQ(block(), CLAP_PROCESS_CONTINUE) << text;
        for (double v : allValues())
            EXPECT_TRUE(v >= 0.0 && v <= 1.0) << text;
    }

    // A seeded mutation loop over the good blob: no crash, no hang, values stay in range.
    std::mt19937 random(1234);
    for (int round = 0; round < 200; ++round) {
        auto blob = *good;
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e)
            blob[random() % blob.size()] = static_cast<uint8_t>(random());
        plugin().loadState(blob);
    }
    EXPECT_EQ(block(), CLAP_PROCESS_CONTINUE);
    for (double v : allValues())
        EXPECT_TRUE(v >= 0.0 && v <= 1.0);
}

TEST_F(TarvelPlugin, AStateLoadWhileTheAudioThreadRunsIsNotLost)
{
    startAudio();
    block({{Patchkit::tagHash("Intensity"), 0.61, 0}});
    const auto saved = plugin().saveState();
    ASSERT_TRUE(saved.has_value());
    block({{Patchkit::tagHash("Intensity"), 0.05, 0}});

    std::atomic<bool> stop{false};
    std::atomic<int> errors{0};
    std::thread audio([&] {
        PluginTests::StereoBlock in(frames, 0.1f), out(frames);
        while (!stop.load())
            if (plugin().process(in.channels(), 2, out.channels(), 2, frames) != CLAP_PROCESS_CONTINUE)
                errors++;
    });
    bool loaded = false;
    for (int i = 0; i < 20; ++i) {
        loaded = plugin().loadState(*saved);
        plugin().pumpFor(std::chrono::milliseconds(2));
    }
    stop = true;
    audio.join();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(errors.load(), 0);
    block();
    EXPECT_NEAR(plugin().value(Patchkit::tagHash("Intensity")).value_or(-1), 0.61, 1e-6);
}

} // namespace
