#include "host/TestPatchers.h"
#include "support/LoopingThread.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace Patchkit;
using namespace PatchkitTest;

namespace {

struct CoreFixture : ::testing::Test {
    void SetUp() override
    {
        auto p = makePatcher<RecordingPatcher>(4);
        patcher = static_cast<RecordingPatcher*>(p.get());
        ASSERT_TRUE(core.installPatcher(std::move(p)));
        ASSERT_TRUE(core.prepare(48000, 48)); // 1 ms blocks
        runBlock(core.engine(), 48);
        core.drainHandlerEvents();
        handler.parameters.clear();
    }

    RecordingHandler handler;
    CoreObject core{&handler};
    RecordingPatcher* patcher = nullptr;
};

} // namespace

TEST_F(CoreFixture, ChangeIsReadableAtOnceAndReachesThePatcherNextBlock)
{
    core.setParameter(1, 250, 0);
    EXPECT_EQ(core.parameterValue(1), 100); // constrained shadow, before any block
    EXPECT_EQ(patcher->values[1], 0);
    runBlock(core.engine(), 48);
    EXPECT_EQ(patcher->values[1], 100);
    ASSERT_FALSE(patcher->log.empty());
    EXPECT_DOUBLE_EQ(patcher->log.back().time, core.currentTime() - 1.0); // raised to the block start
    core.setNormalizedParameter(2, 0.25, 0);
    EXPECT_EQ(core.parameterValue(2), 25);
}

TEST_F(CoreFixture, ChangesBeyondTheQueuesRoomFoldIntoTheLatestValue)
{
    // On the audio thread (the fixture's blocks ran here) a full queue never grows: the changes
    // that find no room fold into their parameter's latest value, taken after the queued ones.
    const size_t room = ParameterInterfaceAsyncImpl::kEngineQueueCapacity;
    patcher->log.clear();
    for (size_t i = 0; i < room + 500; ++i)
        core.setParameter(0, static_cast<double>(i % 100), 0);
    core.setParameter(1, 42, 0);
    runBlock(core.engine(), 48);
    EXPECT_EQ(patcher->values[0], static_cast<double>((room + 499) % 100));
    EXPECT_EQ(patcher->values[1], 42);
    EXPECT_LE(patcher->log.size(), room + 2);
    EXPECT_GE(patcher->log.size(), room);
    // Nothing is left over for the next block, and the echoes are not news to the handler.
    patcher->log.clear();
    for (int i = 0; i < 3; ++i)
        runBlock(core.engine(), 48);
    EXPECT_TRUE(patcher->log.empty());
    core.drainHandlerEvents();
    EXPECT_TRUE(handler.parameters.empty());
}

TEST_F(CoreFixture, OutOfRangeIndexChangesNothing)
{
    core.setParameter(4, 10, 0);
    core.setParameter(INVALID_INDEX, 10, 0);
    runBlock(core.engine(), 48);
    EXPECT_TRUE(patcher->log.empty());
    EXPECT_EQ(core.parameterValue(99), 0.0);
}

TEST_F(CoreFixture, EchoOfOwnChangeDoesNotReachTheHandler)
{
    core.setParameter(0, 40, 0);
    runBlock(core.engine(), 48);
    core.drainHandlerEvents();
    EXPECT_TRUE(handler.parameters.empty());

    // A change the patcher makes by itself does.
    core.engine().scheduleParameterChange(0, 41, 0);
    for (int i = 0; i < 20; ++i)
        runBlock(core.engine(), 48);
    core.drainHandlerEvents();
    ASSERT_EQ(handler.parameters.size(), 1u);
    EXPECT_EQ(handler.parameters[0].value, 41);
    EXPECT_EQ(core.parameterValue(0), 41);
}

TEST_F(CoreFixture, ALateEchoOfAnEarlierChangeDoesNotUndoANewerOne)
{
    // The handler's thread lags behind: the echo of 40 is still queued when 60 and
    // then 70 are set, one taken by a block and one not yet.
    core.setParameter(0, 40, 0);
    for (int i = 0; i < 20; ++i)
        runBlock(core.engine(), 48);
    core.setParameter(0, 60, 0);
    runBlock(core.engine(), 48);
    core.setParameter(0, 70, 0);
    core.drainHandlerEvents();
    EXPECT_EQ(core.parameterValue(0), 70);
    for (int i = 0; i < 20; ++i)
        runBlock(core.engine(), 48);
    core.drainHandlerEvents();
    EXPECT_EQ(core.parameterValue(0), 70);
    EXPECT_EQ(patcher->values[0], 70);
    EXPECT_TRUE(handler.parameters.empty()) << "an echo reached the handler, value " << handler.parameters[0].value;
}

TEST_F(CoreFixture, NotificationsWithin15msAreCoalesced)
{
    // Ten changes of one parameter in ten 1 ms blocks: one notification with the last value.
    for (int i = 0; i < 20; ++i)
        runBlock(core.engine(), 48); // make sure a flush just happened
    core.drainHandlerEvents();
    handler.parameters.clear();
    int flushBlock = -1;
    for (int i = 0; i < 10; ++i) {
        core.engine().scheduleParameterChange(3, 10 + i, 0);
        runBlock(core.engine(), 48);
        core.drainHandlerEvents();
        if (!handler.parameters.empty() && flushBlock < 0)
            flushBlock = i;
    }
    for (int i = 0; i < 20; ++i)
        runBlock(core.engine(), 48);
    core.drainHandlerEvents();
    // The first change may meet a flush; all later ones within 15 ms come as one.
    ASSERT_LE(handler.parameters.size(), 2u);
    ASSERT_GE(handler.parameters.size(), 1u);
    EXPECT_EQ(handler.parameters.back().value, 19);
}

// A handler that, like the plug-in's processor, sets the value it is told of on its
// host parameter, which writes it back when it differs from the shadow. Meanwhile
// the audio thread takes a change of the same parameter from the host.
TEST(ParameterInterfaceHandlerThread, ANotificationDoesNotUndoAChangeMadeMeanwhileOnAnotherThread)
{
    struct RestatingHandler : RecordingHandler {
        CoreObject* core = nullptr;
        double meanwhile = 0;
        void onParameterEvent(const ParameterEvent& e) override
        {
            RecordingHandler::onParameterEvent(e);
            if (core == nullptr)
                return;
            std::thread([&] {
                core->setParameter(e.index, meanwhile, 0);
                runBlock(core->engine(), 48); // taken by the engine at once
            }).join();
            if (core->parameterValue(e.index) != e.value)
                core->setParameter(e.index, e.value, 0);
        }
    };
    for (const double meanwhile : {55.0, 0.0}) {
        SCOPED_TRACE(meanwhile);
        RestatingHandler handler;
        CoreObject core(&handler);
        handler.core = &core;
        handler.meanwhile = meanwhile;
        auto p = makePatcher<RecordingPatcher>(2);
        auto* patcher = static_cast<RecordingPatcher*>(p.get());
        ASSERT_TRUE(core.installPatcher(std::move(p)));
        ASSERT_TRUE(core.prepare(48000, 48));
        for (int i = 0; i < 20; ++i)
            runBlock(core.engine(), 48);
        handler.core = nullptr; // start-up notices pass untouched
        core.drainHandlerEvents();
        handler.core = &core;
        handler.parameters.clear();

        core.engine().scheduleParameterChange(1, 41, 0); // made by the patcher itself
        for (int i = 0; i < 20; ++i)
            runBlock(core.engine(), 48);
        core.drainHandlerEvents();
        ASSERT_EQ(handler.parameters.size(), 1u);
        EXPECT_EQ(handler.parameters[0].value, 41);
        handler.core = nullptr;
        for (int i = 0; i < 20; ++i)
            runBlock(core.engine(), 48);
        core.drainHandlerEvents();
        EXPECT_EQ(core.parameterValue(1), meanwhile);
        EXPECT_EQ(patcher->values[1], meanwhile);
    }
}

TEST(ParameterInterfaceSync, HandlerIsCalledAtOnceDuringAState)
{
    RecordingHandler handler;
    CoreObject core;
    auto sync = core.makeParameterInterface(Engine::Synchronous, &handler);
    core.installPatcher(makePatcher<RecordingPatcher>(2));
    core.prepare(48000, 64);
    auto state = std::make_shared<PatcherState>();
    state->getSubState("p1").add("value", 7.0);
    core.setState(state);
    EXPECT_EQ(handler.presets, (std::vector<int>{3, 4}));
    ASSERT_EQ(handler.parameters.size(), 1u);
    EXPECT_EQ(handler.parameters[0].value, 7.0);
    EXPECT_EQ(sync->parameterValue(1), 7.0);
}

TEST(ParameterInterfaceHandle, DestroyedInterfaceGetsNoMoreEvents)
{
    CoreObject core;
    core.installPatcher(makePatcher<RecordingPatcher>(2));
    core.prepare(48000, 64);
    RecordingHandler handler;
    auto sync = core.makeParameterInterface(Engine::Synchronous, &handler);
    runBlock(core.engine());
    core.engine().notifyStateTouched();
    EXPECT_EQ(handler.presets.size(), 1u);
    sync.reset();
    core.engine().notifyStateTouched();
    runBlock(core.engine());
    EXPECT_EQ(handler.presets.size(), 1u);
    EXPECT_EQ(core.makeParameterInterface(7, &handler), nullptr);
}

// Several producer threads against the audio thread; run under ThreadSanitizer as well.
TEST(ParameterQueue, ManyThreadsSetParametersWhileProcessing)
{
    RecordingHandler handler;
    CoreObject core(&handler);
    auto p = makePatcher<RecordingPatcher>(4);
    auto* patcher = static_cast<RecordingPatcher*>(p.get());
    core.installPatcher(std::move(p));
    core.prepare(48000, 32);

    TestSupport::LoopingThread audio([&] { runBlock(core.engine(), 32); });
    constexpr int kThreads = 4;
    constexpr int kChanges = 2000;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&core, t] {
            for (int i = 0; i < kChanges; ++i) {
                core.setParameter(static_cast<Index>(t), (i % 100), 0);
                (void)core.parameterValue(static_cast<Index>((t + 1) % kThreads));
            }
            core.setParameter(static_cast<Index>(t), 77 + t, 0);
        });
    TestSupport::LoopingThread message([&] { core.drainHandlerEvents(); });
    for (auto& th : producers)
        th.join();
    // Let the audio thread take the rest, then stop it and look at the patcher.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    audio.stop();
    message.stop();
    for (int i = 0; i < 40; ++i)
        runBlock(core.engine(), 32);
    core.drainHandlerEvents();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(core.parameterValue(static_cast<Index>(t)), 77 + t);
    int delivered = 0;
    for (const auto& d : patcher->log)
        delivered += d.what.rfind("param ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(delivered, kThreads * (kChanges + 1));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(patcher->values[static_cast<size_t>(t)], 77 + t);
}

TEST_F(CoreFixture, AZeroFrameBlockLeavesQueuedChangesForTheNext)
{
    // Some hosts send blocks of no samples to deliver changes; such a block runs nothing, so
    // the changes queued before it reach the patcher with the next block that runs.
    std::vector<float> left(48), right(48);
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {left.data(), right.data()};
    const struct {
        const char* path;
        std::function<void(Index)> run;
    } paths[] = {
        {"64-bit", [&](Index frames) { runBlock(core.engine(), frames); }},
        {"32-bit", [&](Index frames) { core.engine().process(in, 2, out, 2, frames); }},
    };
    double value = 30;
    for (const auto& path : paths) {
        SCOPED_TRACE(path.path);
        const double before = patcher->values[1];
        value += 10;
        core.setParameter(1, value, 0);
        path.run(0);
        EXPECT_EQ(patcher->values[1], before);
        path.run(48);
        path.run(48);
        EXPECT_EQ(patcher->values[1], value);
    }
}
