/*
 * Drives the engine with a patcher that logs what reaches it, and checks the order, time and
 * sample at which events arrive. Events are scheduled against the engine's current time, a block
 * is run, and the log is compared with what was expected. The later tests cover MIDI, channel and
 * block size handling, the state before preparation, and the installation or replacement of a
 * patcher. Most timing tests share a fixture that has already run one block, so start-up events
 * are out of the way and the log begins empty.
 */
#include "host/TestPatchers.h"

#include "Engine.h"
#include "Events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace Patchkit;
using namespace PatchkitTest;

namespace {

// An engine with a RecordingPatcher at 48 kHz, 64-sample blocks (1.3333 ms).
struct EngineFixture : ::testing::Test {
    void SetUp() override
    {
        // The engine takes ownership of the patcher below, so the plain pointer is taken first and
        // stays usable while that patcher is installed.
        auto p = makePatcher<RecordingPatcher>(2);
        patcher = static_cast<RecordingPatcher*>(p.get());
        ASSERT_TRUE(engine.installPatcher(std::move(p)));
        ASSERT_TRUE(engine.prepare(48000, 64));
        // Without this block the start-up events would turn up in the log of each test and upset
        // its counts.
        runBlock(engine); // start-up events
        patcher->log.clear();
    }
    MillisecondTime blockMs() const { return 64 * 1000.0 / 48000; }

    Engine engine;
    RecordingPatcher* patcher = nullptr;
};

} // namespace

TEST_F(EngineFixture, EqualTimesKeepTheirScheduledOrder)
{
    // 0.5 ms is 24 samples into the block. Three events of different kinds share this time and
    // must keep the order of the calls; the fourth, scheduled last but 0.1 ms earlier, must
    // overtake them.
    const MillisecondTime t = engine.currentTime() + 0.5;
    engine.scheduleEvent(ParameterEvent{0, t, 10, nullptr, nullptr});
    engine.scheduleEvent(MessageEvent{7, 0, t, 3.0, nullptr});
    engine.scheduleEvent(ParameterEvent{1, t, 20, nullptr, nullptr});
    engine.scheduleEvent(ParameterEvent{0, t - 0.1, 5, nullptr, nullptr});
    runBlock(engine);
    ASSERT_EQ(patcher->log.size(), 4u);
    EXPECT_EQ(patcher->log[0].what, "param 0");
    EXPECT_EQ(patcher->log[0].value, 5);
    EXPECT_EQ(patcher->log[1].what, "param 0");
    EXPECT_EQ(patcher->log[2].what, "number 7");
    EXPECT_EQ(patcher->log[3].what, "param 1");
}

TEST_F(EngineFixture, EventsActAtTheirSampleAndEarlyEventsComeAtTheBlockStart)
{
    const MillisecondTime start = engine.currentTime();
    const MillisecondTime sampleMs = 1000.0 / patcher->sampleRate();
    // A block covers its start but not its end: an event at exactly start + blockMs() waits for
    // the next block.
    engine.scheduleEvent(ParameterEvent{0, start + blockMs(), 1, nullptr, nullptr}); // the next block's first sample
    engine.scheduleEvent(ParameterEvent{1, start - 100, 2, nullptr, nullptr});
    engine.scheduleEvent(ParameterEvent{1, start + 10.4 * sampleMs, 4, nullptr, nullptr}); // nearest sample 10
    // 0.01 ms is 0.48 samples, so this falls near the next block's first sample, yet it must still
    // come after the event at that block's exact start.
    engine.scheduleEvent(ParameterEvent{0, start + blockMs() + 0.01, 3, nullptr, nullptr});
    // The fixture clears the log but not this list, which still holds the start of its own block.
    patcher->blockStarts.clear();
    runBlock(engine);
    ASSERT_EQ(patcher->log.size(), 2u);
    EXPECT_EQ(patcher->log[0].what, "param 1");
    EXPECT_DOUBLE_EQ(patcher->log[0].time, start); // raised to the block start
    EXPECT_EQ(patcher->log[1].value, 4);
    // The block ran in two pieces, the second from the event's sample.
    ASSERT_EQ(patcher->blockStarts.size(), 2u);
    EXPECT_DOUBLE_EQ(patcher->blockStarts[1] - patcher->blockStarts[0], 10 * sampleMs);
    runBlock(engine);
    ASSERT_EQ(patcher->log.size(), 4u);
    EXPECT_EQ(patcher->log[2].value, 1);
    EXPECT_EQ(patcher->log[3].value, 3);
}

// An event for the next block's start, handed over between the blocks of a run, arrives in
// the order and at the time the schedule gives it, whatever else waits for that block: events
// scheduled before it at the start, or later in the block, or after it at the start, and a
// block with no frames in between.
TEST_F(EngineFixture, AnEventForTheNextBlockKeepsItsPlaceAmongTheScheduledOnes)
{
    // Each row places up to two parameter changes around a tempo event handed over for the next
    // block's start. The change scheduled first sets parameter 0 and the later one parameter 1, so
    // the log tells them apart.
    struct Row {
        const char* what;
        double before;  // samples from the block start of a change scheduled first; < 0: none
        double after;   // the same for one scheduled after the hand-over; < 0: none
        bool emptyBlock; // a block of no frames runs after the hand-over
        std::vector<std::string> expected;
    };
    // The row with 0.4 shows that order goes by exact time and not by the nearest sample: 0.4
    // samples is closest to sample 0, but the tempo at 0 still comes first.
    const Row rows[] = {
        {"nothing else", -1, -1, false, {"tempo"}},
        {"a change at the start scheduled first", 0, -1, false, {"param 0", "tempo"}},
        {"a change late in the block scheduled first", 20, -1, false, {"tempo", "param 0"}},
        {"a change at the start scheduled after", -1, 0, false, {"tempo", "param 1"}},
        {"a change within half a sample scheduled first", 0.4, -1, false, {"tempo", "param 0"}},
        {"a block with no frames in between", -1, 0, true, {"tempo", "param 1"}},
        {"a block with no frames after a change scheduled first", 0, 0, true, {"param 0", "tempo", "param 1"}},
    };
    engine.startProcessing();
    runBlock(engine); // the run's first block: the engine is kept from here on
    const MillisecondTime sampleMs = 1000.0 / patcher->sampleRate();
    // Raised before each use, so the rows get 101, 102 and so on, and a tempo left over from an
    // earlier row would show by its value.
    double bpm = 100;
    for (const Row& row : rows) {
        patcher->log.clear();
        const MillisecondTime start = engine.currentTime();
        if (row.before >= 0)
            engine.scheduleEvent(ParameterEvent{0, start + row.before * sampleMs, 1, nullptr, nullptr});
        ASSERT_TRUE(engine.scheduleBeforeNextBlock(TempoEvent{start, ++bpm})) << row.what;
        // A block of no frames leaves the time where it is, so start still names the next block's
        // start afterwards. The log is not cleared here: the expected order spans both blocks.
        if (row.emptyBlock)
            runBlock(engine, 0);
        if (row.after >= 0)
            engine.scheduleEvent(ParameterEvent{1, start + row.after * sampleMs, 1, nullptr, nullptr});
        runBlock(engine);
        std::vector<std::string> seen;
        for (const auto& entry : patcher->log) {
            seen.push_back(entry.what);
            if (entry.what == "tempo") {
                // The time is compared exactly: the event must not be moved by even a fraction of
                // a sample.
                EXPECT_EQ(entry.time, start) << row.what;
                EXPECT_EQ(entry.value, bpm) << row.what;
            }
        }
        EXPECT_EQ(seen, row.expected) << row.what;
    }
    engine.stopProcessing();
}

TEST_F(EngineFixture, ClockReArmedWithZeroDelayMovesOneSampleOn)
{
    int fired = 0;
    // The clock asks for its own firing time again, which would keep the engine at one instant for
    // ever if it were granted as it stands. The first two firings re-arm it and the third does
    // not.
    patcher->onClock = [&](MillisecondTime t, ClockId id) {
        if (++fired < 3)
            engine.scheduleClock(patcher, id, t);
    };
    // The firings come at start, start + 0.0208 ms and start + 0.0417 ms, all within one block.
    const MillisecondTime start = engine.currentTime();
    engine.scheduleClock(patcher, 42, start);
    runBlock(engine);
    ASSERT_EQ(patcher->log.size(), 3u);
    const double sample = 1000.0 / 48000;
    EXPECT_DOUBLE_EQ(patcher->log[0].time, start);
    EXPECT_DOUBLE_EQ(patcher->log[1].time, start + sample);
    EXPECT_DOUBLE_EQ(patcher->log[2].time, start + 2 * sample);
}

TEST_F(EngineFixture, ClockFlushDeliversOrDropsPendingEvents)
{
    const MillisecondTime start = engine.currentTime();
    // Three events wait: clock 1 with the values 1 and 2, and clock 2. The first flush drops only
    // the one with value 2, the second delivers what is left of clock 1, and clock 2 stays
    // scheduled.
    engine.scheduleClockWithValue(patcher, 1, start + 50, 1.0);
    engine.scheduleClockWithValue(patcher, 1, start + 60, 2.0);
    engine.scheduleClock(patcher, 2, start + 50);
    engine.flushClockEventsWithValue(patcher, 1, 2.0, false);
    engine.flushClockEvents(patcher, 1, true);
    ASSERT_EQ(patcher->log.size(), 1u); // delivered at once, time raised to now
    EXPECT_EQ(patcher->log[0].value, 1.0);
    // No block has run: the flush itself called the patcher, and the event still carries the time
    // it was scheduled for.
    EXPECT_DOUBLE_EQ(patcher->log[0].time, start + 50);
    EXPECT_EQ(engine.scheduledEventCount(), 1u);
    // Flushing by target takes the patcher's remaining clocks whatever their id, here clock 2.
    engine.flushTargetClockEvents(patcher);
    EXPECT_EQ(engine.scheduledEventCount(), 0u);
}

TEST(MidiLength, ByStatus)
{
    struct Row { int status; Index length; };
    // Channel messages go by the upper four bits, so 0xC5 counts as a program change on any
    // channel. System messages from 0xF0 up need the full status: 0xF1 and 0xF3 carry one data
    // byte, 0xF2 two, 0xF6 and those from 0xF8 none.
    constexpr Row rows[] = {{0xC5, 2}, {0xD0, 2}, {0xF1, 2}, {0xF3, 2}, {0xF6, 1}, {0xF8, 1}, {0xFF, 1}, {0x90, 3}, {0xB0, 3}, {0xF2, 3}};
    for (const Row& row : rows)
        EXPECT_EQ(midiMessageLength(row.status), row.length) << "status " << row.status;
}

TEST(EngineMidi, OutgoingMidiIsSortedAndBroadcast)
{
    CoreObject core;
    RecordingHandler handler;
    auto sync = core.makeParameterInterface(Engine::Synchronous, &handler);
    core.installPatcher(makePatcher<RecordingPatcher>());
    Engine& engine = core.engine();
    // Outside process: a list of 7 numbers gives messages of 3, 3 and 1 byte(s).
    list bytes{0x90, 60, 100, 0xC0, 5, 0, 0xF8};
    engine.process(static_cast<ConstSampleArray>(nullptr), 0, static_cast<SampleArray>(nullptr), 0, 0); // registers the interface
    // The handler is synchronous, so its messages can be read right after the call, without
    // draining a queue.
    engine.sendMidiList(0, bytes);
    ASSERT_EQ(handler.midi.size(), 3u);
    EXPECT_EQ(handler.midi[0].length, 3u);
    // A program change has one data byte, so the padding 0 after it in the list is neither counted
    // in its length nor sent as a message of its own.
    EXPECT_EQ(handler.midi[1].length, 2u);
    EXPECT_EQ(handler.midi[2].length, 1u);
}

TEST_F(EngineFixture, IncomingMidiArrivesAtItsTime)
{
    MidiEventList in;
    const MillisecondTime start = engine.currentTime();
    // The later message is inserted first; the patcher must still see them by time. The number in
    // the log entry is the message's length, which tells the two apart.
    in.insert(MidiRecord{start + 0.5, 0, 3, {0x90, 60, 100}});
    in.insert(MidiRecord{start + 0.1, 0, 2, {0xC0, 1, 0}});
    std::vector<double> buf(64);
    // Inputs and outputs share one buffer, so the block is processed in place.
    const double* ins[2] = {buf.data(), buf.data()};
    double* outs[2] = {buf.data(), buf.data()};
    engine.process(ins, 2, outs, 2, 64, &in, nullptr);
    ASSERT_EQ(patcher->log.size(), 2u);
    EXPECT_EQ(patcher->log[0].what, "midi 2");
    EXPECT_EQ(patcher->log[1].what, "midi 3");
}

TEST_F(EngineFixture, ChannelsBlocksAndNullPointers)
{
    // Outputs are filled with 9 so that samples the engine does not touch can be told from
    // silence. The patcher puts out twice its input, so 0.25 becomes 0.5.
    std::vector<double> in(200, 0.25), a(200, 9), b(200, 9), extra(200, 9);
    const double* ins[2] = {in.data(), nullptr};
    // The patcher has two outputs. Of the two beyond them, the null one must be skipped and the
    // other filled with zeros, but only for the 32 frames asked for.
    double* outs[4] = {a.data(), b.data(), nullptr, extra.data()};

    // A shorter block than prepared is processed normally; extra outputs are silent.
    engine.process(ins, 2, outs, 4, 32);
    EXPECT_EQ(patcher->lastFrames, 32u);
    EXPECT_EQ(patcher->lastOutputs, 2u);
    EXPECT_EQ(a[0], 0.5);
    EXPECT_EQ(b[0], 0.0); // a null input reads as silence
    EXPECT_EQ(extra[0], 0.0);
    EXPECT_EQ(extra[31], 0.0);
    EXPECT_EQ(extra[32], 9.0);

    // A block longer than prepared runs in pieces of the prepared size.
    const int callsBefore = patcher->processCalls;
    const MillisecondTime before = engine.currentTime();
    engine.process(ins, 2, outs, 4, 200);
    // 200 frames run as 64 + 64 + 64 + 8.
    EXPECT_EQ(patcher->processCalls - callsBefore, 4);
    EXPECT_EQ(a[199], 0.5);
    EXPECT_NEAR(engine.currentTime() - before, 200 * 1000.0 / 48000, 1e-9);
}

TEST_F(EngineFixture, FloatPathConvertsThroughTheEngineBuffers)
{
    // 100 frames are more than the prepared 64, so sample 99 comes from a second piece and shows
    // that the conversion moves on along the caller's buffers.
    std::vector<float> l(100, 0.25f), r(100, -0.5f), ol(100, 9), orr(100, 9), extra(100, 9);
    const float* ins[2] = {l.data(), r.data()};
    float* outs[3] = {ol.data(), orr.data(), extra.data()};
    engine.process(ins, 2, outs, 3, 100);
    EXPECT_EQ(ol[99], 0.5f);
    EXPECT_EQ(orr[0], -1.0f);
    EXPECT_EQ(extra[50], 0.0f);
}

TEST(EngineUnprepared, ProcessWritesSilence)
{
    Engine engine;
    ASSERT_TRUE(engine.installPatcher(makePatcher<RecordingPatcher>()));
    // The buffer starts at 3 because an unprepared engine must overwrite it with silence, not just
    // return and leave old contents to be played.
    std::vector<double> out(16, 3.0);
    double* outs[1] = {out.data()};
    engine.process(static_cast<ConstSampleArray>(nullptr), 0, outs, 1, 16);
    EXPECT_EQ(out[15], 0.0);
    EXPECT_FALSE(engine.prepare(0, 64));
    EXPECT_FALSE(engine.prepare(48000, 0));
    // NaN compares false with everything, so a plain test for rate <= 0 would let it through.
    EXPECT_FALSE(engine.prepare(std::nan(""), 64));
}

TEST(EngineInstall, PlaceholderAndNameMap)
{
    Engine engine;
    // An engine without an installed patcher still answers these calls through a placeholder with
    // two outputs and no parameters, so callers need no null check.
    EXPECT_EQ(engine.parameterCount(), 0u);
    EXPECT_EQ(engine.patcher().outputChannelCount(), 2u);
    EXPECT_FALSE(engine.installPatcher(nullptr)); // placeholder installed, answers false
    ASSERT_TRUE(engine.installPatcher(makePatcher<RecordingPatcher>(3)));
    EXPECT_EQ(engine.parameterIndexForName("p2"), 2u);
    EXPECT_EQ(engine.parameterIndexForName("nope"), INVALID_INDEX);
}

TEST(EngineInstall, StartupIsFramedAndSetterChangesReachTheHandlerOnce)
{
    // A patcher whose initialize sets values through the engine, as the start-up does.
    struct StartupPatcher : RecordingPatcher {
        // Parameter 0 is set twice for time 0, so the test can see whether the handler gets both
        // changes or only the last.
        void initialize() override
        {
            engine()->scheduleParameterChange(0, 10, 0);
            engine()->scheduleParameterChange(0, 20, 0);
            engine()->scheduleParameterChange(1, 30, 0);
        }
    };
    RecordingHandler handler;
    CoreObject core(&handler);
    ASSERT_TRUE(core.installPatcher(makePatcher<StartupPatcher>()));
    ASSERT_TRUE(core.prepare(48000, 64));
    runBlock(core.engine());
    // Changes are held for the handler until they are drained, so its lists are read only after
    // this call.
    core.drainHandlerEvents();
    ASSERT_EQ(handler.startups, (std::vector<int>{0, 1}));
    // During start-up every change is passed on, not coalesced.
    ASSERT_EQ(handler.parameters.size(), 3u);
    EXPECT_EQ(handler.parameters[0].value, 10);
    EXPECT_EQ(handler.parameters[1].value, 20);
    // Both changes were reported, but the value that remains is the later one.
    EXPECT_EQ(core.parameterValue(0), 20);
    EXPECT_EQ(core.parameterValue(1), 30);
    EXPECT_GE(handler.pendingCalls, 1);
}

TEST(EngineInstall, ReplacingThePatcherDropsEventsAimedAtTheOldOne)
{
    Engine engine;
    auto first = makePatcher<RecordingPatcher>();
    auto* old = static_cast<RecordingPatcher*>(first.get());
    engine.installPatcher(std::move(first));
    engine.prepare(48000, 64);
    // Delivering this clock after the replacement would call a patcher that is no longer
    // installed, so it must go with its target.
    engine.scheduleClock(old, 1, 100);
    engine.scheduleParameterChange(0, 5, 100); // no target: stays for the new patcher
    auto second = makePatcher<RecordingPatcher>();
    auto* fresh = static_cast<RecordingPatcher*>(second.get());
    engine.installPatcher(std::move(second));
    EXPECT_EQ(fresh->maxBlockSize(), 64u); // prepared with the old rate and size
    // 80 blocks of 1.3333 ms make about 106.7 ms, enough to pass the events' time of 100 ms.
    for (int i = 0; i < 80; ++i)
        runBlock(engine);
    ASSERT_FALSE(fresh->log.empty());
    EXPECT_EQ(fresh->log.back().what, "param 0");
}

TEST(EngineInstall, GetStateDuringAnInstallationIsEmpty)
{
    Engine engine;
    SharedPatcherState seen;
    struct ProbingPatcher : RecordingPatcher {
        Engine* target = nullptr;
        SharedPatcherState* out = nullptr;
        void initialize() override
        {
            // The thread is joined while the installation is still running, so getState must not
            // wait for the installation to finish: each would then wait for the other and the test
            // would hang.
            std::thread([this] { *out = target->getState(); }).join();
        }
    };
    auto p = makePatcher<ProbingPatcher>();
    auto* probe = static_cast<ProbingPatcher*>(p.get());
    // These have to be set before the patcher is handed over, as initialize runs inside
    // installPatcher and uses both.
    probe->target = &engine;
    probe->out = &seen;
    // With a value of its own the patcher has something to save, so the state read after the
    // installation can be told from the empty one.
    probe->values = {5.0};
    ASSERT_TRUE(engine.installPatcher(std::move(p)));
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(seen->isEmpty());
    EXPECT_FALSE(engine.getState()->isEmpty());
}

TEST(PlaceholderPatcher, DefaultsAreSilentAndEmpty)
{
    NullPatcher p;
    EXPECT_EQ(p.parameterCount(), 0u);
    EXPECT_EQ(p.inputChannelCount(), 0u);
    EXPECT_EQ(p.outputChannelCount(), 2u);
    EXPECT_EQ(p.messageCount(), 0u);
    // There are no parameters, so index 3 is out of range; both calls must still return, and with
    // the same value.
    EXPECT_EQ(p.forwardParameterValue(3), p.parameterValue(3));
    std::vector<double> a(8, 1.0), b(8, 1.0);
    double* outs[2] = {a.data(), b.data()};
    p.process(nullptr, 0, outs, 2, 8);
    EXPECT_EQ(a[7] + b[0], 0.0);
}
