// The processor while the message thread saves and loads states, changes the
// program and moves parameters from the editor as the audio thread plays (a
// run announced as the CLAP wrapper announces it): on one core and on two.
#include "ProcessorTestSupport.h"

#include "ParameterTable.h"
#include "tests/support/AllocationCounter.h"
#include "tools/clap-host/HostTraffic.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <optional>
#include <thread>

using namespace ProcessorTest;
namespace Param = Patchkit::Param;

namespace {

// Speed is the mark by which a load is recognised in the next save. Dry at 100 keeps the input
// audible in the output, so the check for silent blocks stays meaningful.
std::string markedState(double speed)
{
    return R"({"Speed":{"value":)" + std::to_string(speed) + R"(},"Dry":{"value":100.0}})";
}

double savedSpeed(juce::AudioProcessor& processor)
{
    const juce::MemoryBlock block = stateOf(processor);
    // Reads up to the NUL that ends a saved state. Parsing without exceptions gives a discarded
    // value for bad text, which is not an object and so ends as -1, a value no mark has.
    const auto json = nlohmann::json::parse(static_cast<const char*>(block.getData()), nullptr, false);
    return json.is_object() && json.contains("Speed") ? json["Speed"].value("value", -1.0) : -1.0;
}

// The parameter is true for both threads sharing one core and false for one core each.
class ProcessorTraffic : public testing::TestWithParam<bool> {};

} // namespace

TEST_P(ProcessorTraffic, StatesProgramsAndEditorMovesWhilePlayingLoseNoBlock)
{
    const auto cores = PluginTests::trafficCores(GetParam());
    if (cores.audio < 0)
        GTEST_SKIP() << "fewer than two cores to run on";
    std::unique_ptr<CustomAudioProcessor> p(createDefaultProcessor());
    constexpr int frames = 256;
    p->prepareToPlay(48000, frames);
    p->getParameters()[static_cast<int>(Param::Dry)]->setValue(1.0f);

    std::atomic<bool> mainDone{ false }, started{ false };
    std::atomic<size_t> audioHeapCalls{ 0 };
    // Written by the audio thread alone and read after join, so it needs no lock.
    PluginTests::BlockRecord record;
    std::thread audio([&] {
        PluginTests::pinThisThreadTo(cores.audio);
        p->processingStarted();
        juce::AudioBuffer<float> buffer(2, frames);
        juce::MidiBuffer midi;
        uint64_t position = 0;
        // Empty until block 20, so allocations during the first blocks are not counted.
        std::optional<PluginTests::CountAllocations> counter;
        // Plays until the main thread has finished, and for at least 2000 blocks even if that
        // happens early.
        for (int block = 0; !mainDone.load() || block < 2000; ++block) {
            if (block == 20) { // after the first blocks' set-up, the traffic starts
                counter.emplace();
                started = true;
            }
            // The position runs on across blocks, so the sine has no jump at their borders. 0.0288
            // radians a sample is about 220 Hz at 48000 Hz.
            for (int i = 0; i < frames; ++i, ++position) {
                const auto x = static_cast<float>(0.4 * std::sin(0.0288 * static_cast<double>(position)));
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, x);
            }
            p->processBlock(buffer, midi);
            // A block counts as sounding when its output peak is above 0.001; the input's peak is
            // 0.4.
            record.add({}, buffer.getMagnitude(0, frames) > 1.0e-3f, 0);
        }
        // Read before processingStopped, so heap calls made while stopping are left out.
        audioHeapCalls = counter ? counter->count() : 0;
        counter.reset();
        p->processingStopped();
    });
    while (!started.load())
        std::this_thread::yield();

    PluginTests::pinThisThreadTo(cores.main);
    auto& intensity = *p->getParameters()[static_cast<int>(Param::Intensity)];
    int outOfOrder = 0;
    for (int i = 0; i < 600; ++i) {
        switch (i % 4) {
        case 0: {
            // Case 0 comes up 150 times with marks from 5 to 94, starting over at i = 360. Whole
            // numbers survive the trip through text exactly, so != is a fair comparison.
            const double mark = 5.0 + (i / 4) % 90;
            const std::string blob = markedState(mark);
            // The extra byte passes the string's closing NUL, as in a saved state.
            ASSERT_TRUE(p->setStateInformationChecked(blob.c_str(), static_cast<int>(blob.size() + 1)));
            // Saves at once, without waiting for a block: a save must already show the state
            // loaded just before it.
            if (savedSpeed(*p) != mark)
                ++outOfOrder;
            break;
        }
        case 1:
            p->setCurrentProgram(0);
            break;
        case 2: // the editor: a knob turned by the user
            intensity.beginChangeGesture();
            intensity.setValueNotifyingHost(static_cast<float>(i % 100) / 100.0f);
            intensity.endChangeGesture();
            break;
        default:
            (void)stateOf(*p);
            break;
        }
        deliverAsyncUpdate(*p);
    }
    // Has to be set before join, as the audio loop ends only once it sees this.
    mainDone = true;
    audio.join();
    PluginTests::pinThisThreadTo(-1);

    EXPECT_GE(record.blocks, 2000u);
    EXPECT_EQ(record.silentBlocks, 0u) << "of " << record.blocks << " blocks";
    EXPECT_EQ(outOfOrder, 0) << "saves that did not hold the state loaded just before, of 150";
    if (PluginTests::allocationCountingAvailable())
        EXPECT_EQ(audioHeapCalls.load(), 0u) << "heap calls on the audio thread";
}

INSTANTIATE_TEST_SUITE_P(Cores, ProcessorTraffic, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OneCore" : "TwoCores"; });
