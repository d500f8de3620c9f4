// Global Mode and its linked setters, watched through a recording engine:
// what the host is told and what reaches the control objects.
#include "PatcherTestSupport.h"

#include "tests/support/TestEngine.h"

namespace PatcherTests {
namespace {

// A patcher on the recording engine, its start-up parameters applied.
class RecordedPatcher {
public:
    // Brings the patcher to the state a host sees after start-up. Initialisation leaves the
    // parameter values scheduled on the engine, and the constructor delivers them itself through
    // the setters.
    explicit RecordedPatcher(std::optional<Tarvel::StartingValues> preset = embeddedDefaultValues())
    {
        // Must be in place before initialize, which takes the starting values from this source.
        ScopedDefaultPreset source(preset);
        patcher.setEngineAndPatcher(&engine, nullptr);
        patcher.initialize();
        patcher.prepare(48000.0, 512, false);
        // Copied and then cleared, so the loop walks a list that stays unchanged whatever the
        // setters do to the engine's own.
        const auto startup = engine.scheduledParameters;
        engine.scheduledParameters.clear();
        for (const auto& call : startup)
            patcher.setParameter(call.index, call.value, call.time);
        // Drops the notifications caused by the start-up, so a test begins with an empty record.
        engine.parameterChanges.clear();
    }
    void set(Index index, double value) { patcher.setParameter(index, value, engine.now); }
    double value(Index index) const { return patcher.parameterValue(index); }
    // Values the host was told for one parameter since the last clear.
    std::vector<double> notified(Index index) const
    {
        std::vector<double> found;
        for (const auto& c : engine.parameterChanges)
            if (c.index == index)
                found.push_back(c.value);
        return found;
    }

    // Declared before the patcher, which keeps a pointer to it: members are destroyed in reverse
    // order, so the engine outlives its user.
    TarvelTest::TestEngine engine;
    patchmatic patcher;
};

TEST(PatcherGlobalMode, OriginalLimitsFxRouteAndTheLimitSticks)
{
    RecordedPatcher p;
    // Route 2 is accepted here because the default preset starts in Global Mode 1.
    p.set(Param::FxRoute, 2);
    EXPECT_EQ(p.patcher.routingStage(0).controls().route, 2.0);
    // Without this the notification for the route 2 just set would show up beside the one under
    // test.
    p.engine.parameterChanges.clear();

    p.set(Param::GlobalMode, 0);
    EXPECT_EQ(p.value(Param::FxRoute), 1.0);
    EXPECT_EQ(p.notified(Param::FxRoute), std::vector<double>{1.0}) << "the host must see the rewritten route";
    EXPECT_EQ(p.patcher.routingStage(0).controls().route, 1.0);
    // Both routing stages must follow, not just the left one that is heard in mono.
    EXPECT_EQ(p.patcher.routingStage(1).controls().route, 1.0);

    // The limit overwrote the stored parameter, so the 2 is gone and mode 1 finds 1.
    p.set(Param::GlobalMode, 1);
    EXPECT_EQ(p.value(Param::FxRoute), 1.0) << "switching back does not restore the old route";
    EXPECT_EQ(p.patcher.routingStage(0).controls().route, 1.0);
}

TEST(PatcherGlobalMode, DryIsStoredButHeldAtFullInOriginal)
{
    RecordedPatcher p;
    p.set(Param::GlobalMode, 0);
    // The object value is a gain, with 1.0 for a Dry of 100, and Original holds it there whatever
    // the parameter says.
    EXPECT_EQ(p.patcher.dryObjectValue(), 1.0);
    p.set(Param::Dry, 30);
    // Unlike the route, Dry keeps what the user chose and the host is told that value. Just the
    // gain behind it is held.
    EXPECT_EQ(p.value(Param::Dry), 30.0);
    EXPECT_EQ(p.notified(Param::Dry), std::vector<double>{30.0});
    EXPECT_EQ(p.patcher.dryObjectValue(), 1.0);
    EXPECT_EQ(p.patcher.routingStage(0).controls().dryGain, 1.0);

    p.set(Param::GlobalMode, 1);
    // The stored 30 takes effect on leaving Original, as 30 / 100 = 0.3, without Dry being set
    // again.
    EXPECT_DOUBLE_EQ(p.patcher.dryObjectValue(), 0.3);
    EXPECT_DOUBLE_EQ(p.patcher.routingStage(1).controls().dryGain, 0.3);
}

TEST(PatcherGlobalMode, ChannelModeIsHeldAtMonoInOriginal)
{
    RecordedPatcher p;
    p.set(Param::GlobalMode, 0);
    p.set(Param::ChannelMode, 2);
    // The parameter reads 2 while the object behind it gets 0, so a host saving now stores the
    // user's choice and not the held value.
    EXPECT_EQ(p.value(Param::ChannelMode), 2.0);
    EXPECT_EQ(p.patcher.channelModeObjectValue(), 0.0);
    EXPECT_TRUE(p.patcher.rightRoutingMuted());

    p.set(Param::GlobalMode, 1);
    // The mode switch sends the stored 2 on to the object, which also unmutes the right routing.
    EXPECT_EQ(p.patcher.channelModeObjectValue(), 2.0);
    EXPECT_FALSE(p.patcher.rightRoutingMuted());
}

TEST(PatcherGlobalMode, SelectingTheSameModeRewritesTheLinkedParameters)
{
    RecordedPatcher p;
    p.set(Param::SyncMode, 2);
    p.set(Param::FxRoute, 2);
    p.set(Param::Drive, 3);
    p.set(Param::ChannelMode, 1);
    p.engine.parameterChanges.clear();

    // Mode 1 is already selected. The setter must run its linked writes even so, because a state
    // or preset may send the current mode again.
    p.set(Param::GlobalMode, 1);
    const std::vector<Index> expected{Param::GlobalMode, Param::SyncMode, Param::Drive, Param::FxRoute, Param::ChannelMode};
    std::vector<Index> seen;
    for (const auto& c : p.engine.parameterChanges)
        seen.push_back(c.index);
    // Comparing the whole list catches an extra, missing or reordered notification. The mode
    // itself is reported before the parameters it rewrites.
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(p.notified(Param::SyncMode), std::vector<double>{2.0});
    // The selector runs one above the parameter: Sync Mode 2 gives 3 here, and 1 gives 2 in the
    // test below.
    EXPECT_EQ(p.patcher.lfoStage().phaseSelector(), 3.0);
}

TEST(PatcherGlobalMode, OriginalLimitsSyncModeAndDrive)
{
    RecordedPatcher p;
    p.set(Param::SyncMode, 2);
    // The two limits work in opposite directions: Sync Mode 2 is lowered to 1, while Drive 0 is
    // raised to 1.
    p.set(Param::Drive, 0);
    p.set(Param::GlobalMode, 0);
    EXPECT_EQ(p.value(Param::SyncMode), 1.0);
    EXPECT_EQ(p.patcher.lfoStage().phaseSelector(), 2.0);
    EXPECT_EQ(p.value(Param::Drive), 1.0);
    // The drive stages run the oversampled tanh in Original; the routing takes the drive path.
    EXPECT_EQ(p.patcher.routingStage(0).controls().driveMode, 2.0);
    // In the mute flags 0 means running and 1 means muted.
    EXPECT_EQ(p.patcher.stageMuteFlags().drive[0], 0);
    EXPECT_EQ(p.patcher.stageMuteFlags().drive[1], 1) << "mono keeps the right drive muted";

    p.set(Param::GlobalMode, 1);
    EXPECT_EQ(p.value(Param::SyncMode), 1.0);
    // Drive is still 1, yet outside Original that value does not select the drive path, so the
    // left drive stage is muted again.
    EXPECT_EQ(p.patcher.routingStage(0).controls().driveMode, 0.0);
    EXPECT_EQ(p.patcher.stageMuteFlags().drive[0], 1);
}

// The stage mute rules as a table.
struct MuteRow {
    const char* name;
    // As the rows use them, the inputs are in order: tremolo switch, reverb switch, tails, drive
    // mode and channel mode.
    Tarvel::StageMuteInputs in;
    // Expected mute flags, 0 for left and 1 for right, then the tail timer's decision: 1 when a
    // tail starts to ring, 0 when the reverb is on with tails, -1 in the rows without tails.
    int tremolo0, tremolo1, reverb0, reverb1, drive0, drive1, tail;
};
// The second row differs from the first just in channel mode 0, which mutes the right half of each
// stage. In the last row a switch at 0.5 is still moving, and both stages must run for the
// crossfade.
constexpr MuteRow kMuteRows[] = {
    {"stereo, both on, drive", {1, 1, 0, 2, 2}, 0, 0, 0, 0, 0, 0, -1},
    {"mono, both on, drive", {1, 1, 0, 2, 0}, 0, 1, 0, 1, 0, 1, -1},
    {"both off, no tails", {0, 0, 0, 2, 2}, 1, 1, 1, 1, 1, 1, -1},
    {"reverb off, tails on: keeps ringing", {1, 0, 1, 0, 2}, 0, 0, 0, 0, 1, 1, 1},
    {"reverb on, tails on", {0, 1, 1, 0, 2}, 1, 1, 0, 0, 1, 1, 0},
    {"switch between positions", {0.5, 0.5, 0, 2, 2}, 0, 0, 0, 0, 0, 0, -1},
};

TEST(PatcherStageMutes, RulesFollowTheSwitches)
{
    for (const MuteRow& row : kMuteRows) {
        // The decision takes the previous flags as well. Starting with everything running matters
        // for the ringing row, where the reverb has to stay at 0 instead of being muted.
        Tarvel::StageMuteFlags start;
        start.tremolo[0] = start.tremolo[1] = 0;
        start.reverb[0] = start.reverb[1] = 0; // running before
        start.drive[0] = start.drive[1] = 0;
        const auto d = Tarvel::decideStageMutes(row.in, start);
        EXPECT_EQ(d.flags.tremolo[0], row.tremolo0) << row.name;
        EXPECT_EQ(d.flags.tremolo[1], row.tremolo1) << row.name;
        EXPECT_EQ(d.flags.reverb[0], row.reverb0) << row.name;
        EXPECT_EQ(d.flags.reverb[1], row.reverb1) << row.name;
        EXPECT_EQ(d.flags.drive[0], row.drive0) << row.name;
        EXPECT_EQ(d.flags.drive[1], row.drive1) << row.name;
        EXPECT_EQ(d.tailTimer, row.tail) << row.name;
    }
}

TEST(PatcherStageMutes, ARingingReverbIsMutedByTheTailTimerEvenWhenTailsIsSetAgain)
{
    RecordedPatcher p;
    // Set before the footswitch, so that the bypass finds tails on and starts the timer. With
    // tails off the reverb would be muted at once.
    p.set(Param::Tails, 1);
    p.set(Param::ReverbBypass, 0);
    EXPECT_EQ(p.patcher.reverbStage(0).isMuted, 0) << "the tail rings on";
    EXPECT_TRUE(p.patcher.tailTimerRunning());
    // A state or preset sends Tails again: the timer restarts rather than vanishing.
    p.engine.advance(5000.0);
    p.set(Param::Tails, 1);
    EXPECT_TRUE(p.patcher.tailTimerRunning());
    // One millisecond before the restarted deadline. The first deadline lies 4999 ms earlier, so a
    // timer that had kept its old time would have muted the reverb by now.
    p.engine.deliverClocksUpTo(p.engine.now + patchmatic::tailMuteDelayMs - 1.0);
    EXPECT_EQ(p.patcher.reverbStage(0).isMuted, 0);
    // At the full delay the timer fires, mutes the reverb and is no longer running.
    p.engine.deliverClocksUpTo(p.engine.now + patchmatic::tailMuteDelayMs);
    EXPECT_EQ(p.patcher.reverbStage(0).isMuted, 1);
    EXPECT_FALSE(p.patcher.tailTimerRunning());
}

TEST(PatcherStageMutes, EngagingTheReverbAgainStopsTheTailTimer)
{
    RecordedPatcher p;
    p.set(Param::Tails, 1);
    p.set(Param::ReverbBypass, 0);
    p.set(Param::ReverbBypass, 1);
    EXPECT_FALSE(p.patcher.tailTimerRunning());
    // Twice the delay is well past the old deadline, so a timer left running would have muted the
    // engaged reverb.
    p.engine.deliverClocksUpTo(p.engine.now + 2 * patchmatic::tailMuteDelayMs);
    EXPECT_EQ(p.patcher.reverbStage(0).isMuted, 0);
}

} // namespace
} // namespace PatcherTests
