/*
 * Drives a patchmatic patcher through its parameter table and checks what it stores, what it
 * reports to its engine and what survives a saved state. Most tests share a fixture that connects
 * the patcher to a recording engine, initialises it and prepares it, so the startup schedule is
 * already recorded when a test body begins. Setters and restored states then show up as entries in
 * the recorded changes, whose order the tests compare. The last test replaces the recorder with a
 * real CoreObject and carries a state from one instance to another as JSON text.
 */
#include "ParameterTable.h"
#include "patchmatic.h"

#include "CoreObject.h"
#include "PatcherState.h"
#include "PatcherStateJson.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Patchkit;

namespace {

// Records what a setter tells the engine.
struct RecordingEngine : EngineInterface {
    void scheduleClock(EventTarget*, ClockId, MillisecondTime) override {}
    void scheduleClockWithValue(EventTarget*, ClockId, MillisecondTime, ParameterValue) override {}
    void flushClockEvents(EventTarget*, ClockId, bool) override {}
    void flushClockEventsWithValue(EventTarget*, ClockId, ParameterValue, bool) override {}
    void sendMidi(int, int, int, int) override {}
    void sendMidiList(int, const list&) override {}
    void sendOutlet(EngineLink*, Index, ParameterValue, SampleIndex) override {}
    void notifyDataRefUpdated(Index) override {}
    void sendTempo(double) override {}
    void sendTransport(int) override {}
    void sendBeatTime(double) override {}
    void sendTimeSignature(int, int) override {}
    void sendNumber(MessageTag, ObjectId, double, MillisecondTime) override {}
    void sendList(MessageTag, ObjectId, const list&, MillisecondTime) override {}
    void sendBang(MessageTag, ObjectId, MillisecondTime) override {}
    void notifyParameterChanged(Index index, ParameterValue value, bool) override { changes.push_back({index, value}); }
    // Keeps the index and drops value and time. Nothing is carried out later, so a scheduled
    // change never turns into a parameter change by itself.
    void scheduleParameterChange(Index index, ParameterValue, MillisecondTime) override { scheduled.push_back(index); }
    void flushTargetClockEvents(EventTarget*) override {}
    MillisecondTime currentTime() const override { return 0; }
    void notifyStateTouched() override { ++touched; }

    std::vector<std::pair<Index, double>> changes;
    std::vector<Index> scheduled;
    int touched = 0;
};

// The engine has to be connected before initialize(), because the startup schedule is sent to it
// during SetUp. SetUp leaves the list of changes empty, which the tests that count notifications
// rely on.
struct PatcherFixture : ::testing::Test {
    void SetUp() override
    {
        patcher.setEngineAndPatcher(&engine, nullptr);
        patcher.initialize();
        patcher.prepare(48000, 64, false);
    }
    // Ids must match in full, including the trailing space of "Reverb ". An unknown id gives
    // INVALID_INDEX, which callers must check before using it.
    Index indexOf(const char* id) const
    {
        for (Index i = 0; i < patcher.parameterCount(); ++i)
            if (patcher.parameterId(i) == id)
                return i;
        return INVALID_INDEX;
    }
    // Declared before the patcher so that it is destroyed after it: the patcher holds a pointer to
    // this engine for its whole life.
    RecordingEngine engine;
    patchmatic patcher;
};

} // namespace

TEST_F(PatcherFixture, LayoutNamesAndInfo)
{
    ASSERT_EQ(patcher.parameterCount(), 21u);
    EXPECT_EQ(patcher.parameterId(5), "Reverb ");
    EXPECT_EQ(patcher.parameterName(20), "Tap Tempo");
    EXPECT_EQ(patcher.parameterName(21), "bogus");
    EXPECT_EQ(patcher.parameterId(1000), "bogus");

    ParameterInfo info;
    info.enumValues = reinterpret_cast<const char* const*>(&info); // left as the caller set it
    patcher.parameterInfo(20, &info);
    EXPECT_EQ(info.min, 20);
    EXPECT_EQ(info.max, 500);
    EXPECT_EQ(info.initialValue, 120);
    EXPECT_EQ(info.steps, 48000);
    EXPECT_EQ(info.ioType, 2);
    EXPECT_TRUE(info.visible && info.saveable && info.transmittable && info.initialized);
    EXPECT_FALSE(info.debug);
    EXPECT_EQ(info.signalIndex, -1);
    EXPECT_EQ(std::string(info.displayName), "");
    EXPECT_EQ(info.enumValues, reinterpret_cast<const char* const*>(&info));

    // Index 21 is one past the last parameter. The call must leave the struct as it was, so the
    // marker 77 survives.
    ParameterInfo untouched;
    untouched.min = 77;
    patcher.parameterInfo(21, &untouched);
    EXPECT_EQ(untouched.min, 77);
    EXPECT_EQ(patcher.messageInfo(0).tag, std::string("testMsj"));
}

TEST_F(PatcherFixture, SettersConstrainAndStore)
{
    struct Row { const char* id; double in; double stored; };
    // Whole-number parameters clamp to their range and round halves up, so 42.5 becomes 43. The
    // Tap Tempo values lie on a grid of 48000 points, 480/47999 apart, starting at
    // 20.000416675347402. 120 is 10000 steps up, which adds 100.0020834 and gives 120.0025; 110 is
    // 9000 steps up.
    const Row rows[] = {
        {"Intensity", 42.5, 43}, {"Intensity", -3, 0}, {"Intensity", 250, 100},
        {"Tap Tempo", 10, 20.000416675347402}, {"Tap Tempo", 120, 120.00250005208441}, {"Tap Tempo", 110, 110.00229171441072},
        {"Tap Tempo", 1e9, 500.00041667534742}, // 500 snapped to the grid lands just above the maximum
        {"Drive", 2.6, 3}, {"Sync Mode", -1, 0}, {"Global Mode", 0.5, 1}, {"Reverb ", 49.5, 50},
        {"Intensity", std::nan(""), 0}, // NaN counts as the minimum
    };
    for (const Row& row : rows) {
        const Index i = indexOf(row.id);
        ASSERT_NE(i, INVALID_INDEX) << row.id;
        patcher.setParameter(i, row.in, 0);
        EXPECT_EQ(patcher.parameterValue(i), row.stored) << row.id << " <- " << row.in;
        // constrainValue gets the raw input and must predict exactly what the setter stored, for
        // NaN too.
        EXPECT_EQ(patcher.constrainValue(i, row.in), patcher.parameterValue(i)) << row.id;
    }
}

TEST_F(PatcherFixture, Normalisation)
{
    struct Row { const char* id; bool toNormalized; double in; double out; };
    // Values are constrained on the way in and out: Global Mode 0.7 counts as 1 before it is
    // normalised, and Drive at 0.5 of its 0 to 3 range is 1.5, which rounds to 2. Tap Tempo is not
    // snapped to its grid here: 1 gives 500, not the 500.0004 a setter stores.
    const Row rows[] = {
        {"Drive", true, 2, 0.6666666666666666}, {"Drive", false, 0.5, 2}, {"Sync Mode", false, 0.3, 1},
        {"Intensity", true, 43, 0.43}, {"Intensity", false, 0.434, 43}, {"Global Mode", true, 0.7, 1},
        {"Tap Tempo", true, 20, 0}, {"Tap Tempo", false, 1, 500}, {"Tap Tempo", false, -5, 20},
        {"Dry", true, 1000, 1}, {"Dry", false, 2, 100},
    };
    for (const Row& row : rows) {
        const Index i = indexOf(row.id);
        const double got = row.toNormalized ? patcher.toNormalized(i, row.in) : patcher.fromNormalized(i, row.in);
        EXPECT_NEAR(got, row.out, 1e-12) << row.id << (row.toNormalized ? " to " : " from ") << row.in;
    }
    EXPECT_EQ(patcher.toNormalized(Param::Drive, 2), 0.6666666666666666);
    EXPECT_EQ(patcher.fromNormalized(Param::SyncMode, 0.3), 1.0);
}

TEST_F(PatcherFixture, SameValueNotifiesButTouchesNoState)
{
    patcher.setParameter(Param::Intensity, 30, 0);
    ASSERT_EQ(engine.changes.size(), 1u);
    EXPECT_EQ(engine.changes[0].second, 30);
    EXPECT_EQ(engine.touched, 1);
    // 30.2 rounds to the 30 already stored, so a second notification goes out but the state does
    // not count as touched again.
    patcher.setParameter(Param::Intensity, 30.2, 0);
    EXPECT_EQ(engine.changes.size(), 2u);
    EXPECT_EQ(engine.touched, 1);
    // Out of range: nobody owns it, nothing changes.
    patcher.setParameter(21, 5, 0);
    EXPECT_EQ(engine.changes.size(), 2u);
    EXPECT_EQ(patcher.parameterValue(21), 0.0);
}

TEST_F(PatcherFixture, StartupSendsGlobalModeLast)
{
    // Indices 10, 11 and 14 are held back until after 20, and 0 closes the list. The whole vector
    // is compared, so a parameter scheduled twice or left out fails as well.
    const std::vector<Index> expected{1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 15, 16, 17, 18, 19, 20, 10, 11, 14, 0};
    EXPECT_EQ(engine.scheduled, expected);
}

TEST_F(PatcherFixture, StateRoundTripAndPartialStates)
{
    patcher.setParameter(Param::Intensity, 12, 0);
    // Stored as 110.00229171441072. The exact comparison below requires it to pass through JSON
    // text and setState without slipping to a neighbouring grid point.
    patcher.setParameter(Param::TapTempo, 110, 0);
    PatcherState state;
    patcher.getState(state);
    EXPECT_EQ(state.getText("__presetid"), "patchkit");
    ASSERT_NE(state.findSubState("Reverb "), nullptr);

    patchmatic other;
    RecordingEngine otherEngine;
    other.setEngineAndPatcher(&otherEngine, nullptr);
    other.initialize();
    // Drops anything recorded during initialisation, so that position 20 in the list below counts
    // from setState.
    otherEngine.changes.clear();
    PatcherState parsed;
    ASSERT_TRUE(tryPatcherStateFromJsonText(patcherStateToJsonText(state), parsed));
    other.setState(0, parsed);
    for (Index i = 0; i < 21; ++i)
        EXPECT_EQ(other.parameterValue(i), patcher.parameterValue(i)) << patcher.parameterId(i);
    // Global Mode is applied after all the others (its own fan-out may follow it).
    ASSERT_GE(otherEngine.changes.size(), 21u);
    EXPECT_EQ(otherEngine.changes[20].first, Param::GlobalMode);

    // Only Global Mode, plus malformed entries that are skipped.
    RecordingEngine onlyEngine;
    patchmatic only;
    only.setEngineAndPatcher(&onlyEngine, nullptr);
    only.initialize();
    onlyEngine.changes.clear();
    PatcherState partial;
    ASSERT_TRUE(tryPatcherStateFromJsonText(
        R"({"Global Mode":{"value":1},"Intensity":7,"Speed":{"value":"fast"},"Volume":{},"Dwell":{"other":3},"unknown":{"value":1}})", partial));
    only.setState(0, partial);
    ASSERT_FALSE(onlyEngine.changes.empty());
    // The first notification must already be Global Mode: a skipped entry may not announce even an
    // unchanged value.
    EXPECT_EQ(onlyEngine.changes[0].first, Param::GlobalMode);
    for (const auto& change : onlyEngine.changes)
        EXPECT_TRUE(change.first != Param::Intensity && change.first != Param::Speed && change.first != Param::Volume
                    && change.first != Param::Dwell) << change.first;
    EXPECT_EQ(only.parameterValue(Param::GlobalMode), 1);
    // Still the initial 80, not the 7 that stood in the state without a "value" object.
    EXPECT_EQ(only.parameterValue(Param::Intensity), 80);
}

TEST(PatchmaticInEngine, HostStateRoundTripThroughTheCoreObject)
{
    CoreObject core;
    ASSERT_TRUE(core.installPatcher(makePatcher<patchmatic>()));
    ASSERT_TRUE(core.prepare(48000, 128));
    EXPECT_EQ(core.parameterIndexForName("Reverb "), 5u);
    EXPECT_EQ(core.parameterIndexForName("Reverb"), INVALID_INDEX);
    core.setParameter(Param::Intensity, 42.5, 0);
    // The new value can be read back at once, before a block has been processed.
    EXPECT_EQ(core.parameterValue(Param::Intensity), 43);
    std::vector<float> buf(128);
    const float* in[2] = {buf.data(), buf.data()};
    float* out[2] = {buf.data(), buf.data()};
    core.process(in, 2, out, 2, 128);
    const std::string text = patcherStateToJsonText(*core.getState());
    // The state holds the constrained 43, not the 42.5 that was passed in.
    EXPECT_NE(text.find("\"Intensity\":{\"value\":43.0}"), std::string::npos) << text;

    CoreObject restored;
    restored.installPatcher(makePatcher<patchmatic>());
    auto parsed = std::make_shared<PatcherState>();
    ASSERT_TRUE(tryPatcherStateFromJsonText(text, *parsed));
    // This core is never prepared and processes no block, so the restored value has to be in place
    // as soon as setState returns.
    restored.setState(parsed);
    EXPECT_EQ(restored.engine().patcher().parameterValue(Param::Intensity), 43);
}
