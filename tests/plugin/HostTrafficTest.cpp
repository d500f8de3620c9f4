// Tarvel.clap while a host's main thread saves and loads its state as the
// audio thread plays: the audio and main threads pinned to one core, and on
// two. Dry input is on, so a block the audio thread lost shows as silence.
#include "HostTraffic.h"
#include "PluginTestSupport.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include <atomic>
#include <optional>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using TarvelHost::ParamChange;
using Patchkit::tagHash;

// A saved state with Speed set to `speed`: the mark by which each load is recognised in the saves after it.
std::vector<uint8_t> stateMarked(const std::vector<uint8_t>& saved, double speed)
{
    auto json = nlohmann::json::parse(reinterpret_cast<const char*>(saved.data()));
    json["Speed"]["value"] = speed;
    const std::string text = json.dump();
    std::vector<uint8_t> blob(text.begin(), text.end());
    blob.push_back(0);
    return blob;
}

size_t countGestures(const std::vector<TarvelHost::CapturedEvent>& events)
{
    return static_cast<size_t>(std::count_if(events.begin(), events.end(), [](const TarvelHost::CapturedEvent& e) {
        return e.type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e.type == CLAP_EVENT_PARAM_GESTURE_END;
    }));
}

double savedSpeed(const std::vector<uint8_t>& saved)
{
    const auto json = nlohmann::json::parse(reinterpret_cast<const char*>(saved.data()), nullptr, false);
    if (!json.is_object() || !json.contains("Speed") || !json["Speed"].contains("value"))
        return -1.0;
    return json["Speed"]["value"].get<double>();
}

class HostTraffic : public PluginTests::PluginInstanceTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        if (!PluginTests::fileExists(TARVEL_CLAP))
            GTEST_SKIP() << TARVEL_CLAP << " is not built yet";
        cores = PluginTests::trafficCores(GetParam());
        if (cores.audio < 0)
            GTEST_SKIP() << "fewer than two cores to run on";
        load(TARVEL_CLAP);
    }

    PluginTests::TrafficCores cores;
};

TEST_P(HostTraffic, SavesAndLoadsWhilePlayingLoseNoBlockAndLandInOrder)
{
    constexpr uint32_t frames = 256;
    ASSERT_TRUE(plugin().activate(48000.0, 1, frames));
    // Extended, both effects on, the dry signal at full level.
    plugin().flush({{tagHash("Global Mode"), 1.0, 0}, {tagHash("Tremolo Bypass"), 1.0, 0},
                    {tagHash("Reverb Bypass"), 1.0, 0}, {tagHash("Dry"), 1.0, 0}});
    const auto base = plugin().saveState();
    ASSERT_TRUE(base.has_value());

    PluginTests::BlockRecord record;
    std::atomic<bool> mainDone{false};
    std::atomic<bool> started{false};
    std::atomic<size_t> audioHeapCalls{0};
    std::thread audio([&] {
        PluginTests::pinThisThreadTo(cores.audio);
        plugin().startProcessing();
        PluginTests::SineBlocks signal(frames);
        std::vector<ParamChange> changes;
        changes.reserve(1);
        std::optional<PluginTests::CountAllocations> counter;
        for (uint32_t block = 0; !mainDone.load() || block < 2000; ++block) {
            // From its first block on (its first host change included) the audio thread must
            // not touch the heap.
            if (block == 0) {
                counter.emplace();
                started = true;
            }
            // Host automation in every other block, as a playing arrangement sends it.
            changes.clear();
            if (block % 2 == 0)
                changes.push_back({tagHash("Volume"), 0.5 + 0.3 * ((block / 2) % 7) / 7.0, block % frames});
            const auto status = plugin().process(signal.next(), 2, signal.out(), 2, frames, changes);
            record.add({}, status == CLAP_PROCESS_CONTINUE && signal.outputHeard(),
                       countGestures(plugin().outputEvents()));
        }
        audioHeapCalls = counter ? counter->count() : 0;
        counter.reset();
        plugin().stopProcessing();
    });
    while (!started.load())
        std::this_thread::yield();

    PluginTests::pinThisThreadTo(cores.main);
    int loads = 0;
    int outOfOrder = 0;
    double lastMark = -1.0;
    for (int i = 0; i < 800; ++i) {
        if (i % 4 == 0) {
            lastMark = 5.0 + (loads++ % 90);
            ASSERT_TRUE(plugin().loadState(stateMarked(*base, lastMark)));
        }
        const auto saved = plugin().saveState();
        ASSERT_TRUE(saved.has_value());
        if (savedSpeed(*saved) != lastMark)
            ++outOfOrder;
        plugin().pumpMainThread();
    }
    mainDone = true;
    audio.join();
    PluginTests::pinThisThreadTo(-1);

    EXPECT_GE(record.blocks, 2000u);
    EXPECT_EQ(record.silentBlocks, 0u) << "of " << record.blocks << " blocks";
    EXPECT_EQ(outOfOrder, 0) << "saves that did not hold the state loaded just before, of 800";
    EXPECT_EQ(record.gestures, 0u) << "a loaded state must reach the host as plain values";
    if (PluginTests::allocationCountingAvailable())
        EXPECT_EQ(audioHeapCalls.load(), 0u) << "heap calls on the audio thread";
}

INSTANTIATE_TEST_SUITE_P(Cores, HostTraffic, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OneCore" : "TwoCores"; });

} // namespace
