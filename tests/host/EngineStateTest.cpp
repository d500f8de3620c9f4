/*
 * Checks when a patcher state handed to CoreObject reaches the installed patcher, and that none is
 * lost on the way. With no run started, setState takes effect before it returns. Between
 * startProcessing and stopProcessing, or when sent as a PresetEvent, the state waits for the next
 * block. The tests move a recording patcher into the core, keep a raw pointer to it, and compare
 * its values before and after runBlock. Further cases cover a second thread that plays blocks
 * meanwhile, malformed states, and a state loaded before the first block.
 */
#include "host/TestPatchers.h"
#include "support/LoopingThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace Patchkit;
using namespace PatchkitTest;

namespace {
SharedPatcherState stateWith(double p0, double p1)
{
    // Each call builds a fresh state, so a test can follow the lifetime of one without another
    // sharing it.
    auto s = std::make_shared<PatcherState>();
    s->getSubState("p0").add("value", p0);
    s->getSubState("p1").add("value", p1);
    return s;
}
} // namespace

TEST(EngineState, SetAndGetWhileIdleAreSynchronous)
{
    RecordingHandler handler;
    CoreObject core(&handler);
    auto p = makePatcher<RecordingPatcher>(2);
    // Taken before the move below: p is empty afterwards and the core holds the patcher, so this
    // pointer is good only as long as the core keeps it.
    auto* patcher = static_cast<RecordingPatcher*>(p.get());
    core.installPatcher(std::move(p));
    core.setState(stateWith(3, 4));
    EXPECT_EQ(patcher->values[1], 4);
    SharedPatcherState back = core.getState();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back->subState("p0").findNumber("value"), 3);
    core.setState(nullptr); // ignored
    core.drainHandlerEvents();
    // Framed by the preset events, every change passed on (no coalescing).
    EXPECT_EQ(handler.presets.front(), 3);
    EXPECT_EQ(handler.presets.back(), 4);
    // One for p0 and one for p1 from the single valid state; the null state adds none.
    EXPECT_EQ(handler.parameters.size(), 2u);
}

TEST(EngineState, PresetEventsThroughTheQueueApplyAndAnswer)
{
    CoreObject core;
    auto p = makePatcher<RecordingPatcher>(2);
    auto* patcher = static_cast<RecordingPatcher*>(p.get());
    core.installPatcher(std::move(p));
    core.prepare(48000, 64);
    // Set and Get carry the same time 0, so they must be carried out in the order they were
    // scheduled: the Get has to answer with the 9 that the Set brings.
    core.scheduleEvent(PresetEvent{0, PresetEvent::Set, stateWith(8, 9), nullptr});
    SharedPatcherState answered;
    // The callback writes to a local by reference, so the block that runs it must come before the
    // end of the test.
    core.scheduleEvent(PresetEvent{0, PresetEvent::Get, nullptr, [&](SharedPatcherState s) { answered = s; }});
    EXPECT_EQ(patcher->values[0], 0); // not before the next block
    runBlock(core.engine());
    EXPECT_EQ(patcher->values[0], 8);
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(*answered->subState("p1").findNumber("value"), 9);
}

TEST(EngineState, WithinARunAStateIsAppliedByTheNextBlockAndFreedOnTheMainThread)
{
    CoreObject core;
    auto p = makePatcher<RecordingPatcher>(2);
    auto* patcher = static_cast<RecordingPatcher*>(p.get());
    core.installPatcher(std::move(p));
    core.prepare(48000, 64);
    core.startProcessing(); // this thread plays the audio thread from here on
    auto state = stateWith(5, 6);
    // Watches the state without keeping it alive. The move below gives away the test's only strong
    // reference, so expired() tells whether the core has let go.
    const std::weak_ptr<PatcherState> watched = state;
    core.setState(std::move(state));
    EXPECT_EQ(patcher->values[0], 0) << "handed over, not applied on the calling thread";
    runBlock(core.engine());
    EXPECT_EQ(patcher->values[0], 5);
    EXPECT_EQ(patcher->values[1], 6);
    EXPECT_FALSE(watched.expired()) << "the audio thread must not free the state it applied";
    // The applied state is released here, on the thread that calls collectGarbage, and not in the
    // block that applied it.
    core.collectGarbage();
    EXPECT_TRUE(watched.expired());
    core.stopProcessing();
    // Outside the run the engine is held at once again.
    core.setState(stateWith(7, 8));
    // No block has run since the setState above, so the 7 can only have been applied by the call
    // itself.
    EXPECT_EQ(patcher->values[0], 7);
}

// A host loading and saving state on its main thread while the audio thread
// runs: no state is applied inside a process call, none is lost, and getState
// sees the last one set. Run under ThreadSanitizer as well.
TEST(EngineState, StateLoadWhileProcessingNeitherRacesNorLoses)
{
    // Detects a state applied in the middle of a block: process raises a flag for its whole
    // duration, and setState counts each time it finds the flag up. Both are atomic because the
    // two methods may be entered from different threads.
    struct GuardedPatcher : RecordingPatcher {
        std::atomic<bool> inProcess{false};
        std::atomic<int> overlaps{0};
        void process(ConstSampleArray in, Index nIn, SampleArray out, Index nOut, Index frames) override
        {
            inProcess.store(true);
            RecordingPatcher::process(in, nIn, out, nOut, frames);
            inProcess.store(false);
        }
        void setState(MillisecondTime t, const PatcherState& s) override
        {
            if (inProcess.load())
                overlaps.fetch_add(1);
            RecordingPatcher::setState(t, s);
        }
    };
    CoreObject core;
    auto p = makePatcher<GuardedPatcher>();
    auto* patcher = static_cast<GuardedPatcher*>(p.get());
    core.installPatcher(std::move(p));
    core.prepare(48000, 32);

    // The loop uses core by reference. Declared after core, the thread object is destroyed first,
    // also when an ASSERT leaves the test early.
    TestSupport::LoopingThread audio([&] { runBlock(core.engine(), 32); });
    for (int i = 1; i <= 300; ++i) {
        // The two values run through different cycles, so neighbouring states differ: i = 96 gives
        // 96 and 4, i = 97 gives 0 and 3.
        core.setState(stateWith(i % 97, 100 - i % 100));
        if (i % 3 == 0) {
            SharedPatcherState s = core.getState();
            // A missing p0 becomes a null v and a failed assertion instead of a null dereference.
            const double* v = s->findSubState("p0") != nullptr ? s->findSubState("p0")->findNumber("value") : nullptr;
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(*v, i % 97) << "getState must see the state set just before";
        }
    }
    // A fraction, which no i % 97 can equal, so the final check cannot pass on a state from the
    // loop.
    core.setState(stateWith(55.5, 5));
    audio.stop();
    EXPECT_EQ(patcher->overlaps.load(), 0);
    EXPECT_EQ(*core.getState()->subState("p0").findNumber("value"), 55.5);
    // 300 from the loop and the last one: each state was applied once, none merged or dropped. The
    // plain counter is read only after the audio thread has stopped.
    EXPECT_EQ(patcher->setStateCalls, 301);
}

TEST(EngineState, HostileStateKeepsTheRunningValues)
{
    CoreObject core;
    auto p = makePatcher<RecordingPatcher>(2);
    auto* patcher = static_cast<RecordingPatcher*>(p.get());
    core.installPatcher(std::move(p));
    core.setState(stateWith(5, 6));
    PatcherState parsed;
    // Valid JSON of the wrong shape, so parsing succeeds and setState has to cope: a text where a
    // number belongs, a number or an array where an object belongs, and an object without its
    // value.
    const char* texts[] = {"{\"p0\":{\"value\":\"x\"},\"p1\":7}", "{\"p0\":[1,2]}", "{\"p0\":{}}"};
    for (const char* text : texts) {
        // Starts empty, so nothing from the previous text can stand in for what this one lacks.
        parsed = PatcherState();
        ASSERT_TRUE(tryPatcherStateFromJsonText(text, parsed)) << text;
        core.setState(std::make_shared<PatcherState>(parsed));
        EXPECT_EQ(patcher->values[0], 5) << text;
        EXPECT_EQ(patcher->values[1], 6) << text;
    }
}

TEST(EngineState, StateLoadedBeforeTheFirstBlockOutlivesTheStartup)
{
    // Like the top-level patcher: initialize re-sends its current values through the engine.
    struct StartupPatcher : RecordingPatcher {
        // If the changes queued here carried values from before the load, they would overwrite the
        // restored 42 and 43 when a block takes them.
        void initialize() override
        {
            for (Index i = 0; i < values.size(); ++i)
                engine()->scheduleParameterChange(i, values[i], 0);
        }
    };
    CoreObject core;
    auto p = makePatcher<StartupPatcher>();
    auto* patcher = static_cast<StartupPatcher*>(p.get());
    core.installPatcher(std::move(p));
    core.setState(stateWith(42, 43)); // host restores a project before activating
    core.prepare(48000, 64);
    runBlock(core.engine());
    // A second block, so that a change left over from the first would show in the values too.
    runBlock(core.engine());
    EXPECT_EQ(patcher->values[0], 42);
    EXPECT_EQ(patcher->values[1], 43);
}
