// Which controls and items can be used in each Global Mode.
#include "LookFixture.h"

#include "look/EnablingRules.h"

namespace LookTest {
namespace {

// The selections are zero-based item indexes. labelNoiseBefore is the label's state going in: the
// extended rows expect it back unchanged, the original ones expect it greyed although it was
// enabled.
struct Row {
    const char* name;
    int globalMode, fxRoute;
    bool tremoloOn;
    int drive, channelMode;
    bool labelNoiseBefore;
    // Expected: enabled controls, then selectable items.
    bool dry, gain, labelGain, noise, labelNoise, channelModeBox, phase;
    // One flag covers three items, DAW, R->T and Drive Off, which original mode withdraws
    // together.
    bool itemsSelectable;
};

// clang-format off
constexpr Row rows[] = {
    // name                                 gm fx  trem   drv ch  lblN  | dry    gain   lblG   noise  lblN   chMode phase | items
    {"original greys the extended controls", 0, 0, false, 1, 1, true,   false, true,  false, false, false, false, false, false},
    {"original whatever the selections",     0, 2, true,  0, 2, true,   false, true,  false, false, false, false, false, false},
    {"extended, all in use",                 1, 1, true,  2, 1, false,  true,  true,  true,  true,  false, true,  true,  true},
    {"extended parallel, tremolo on",        1, 0, true,  1, 1, true,   false, true,  true,  true,  true,  true,  true,  true},
    {"extended parallel, tremolo off",       1, 0, false, 1, 1, true,   true,  true,  true,  true,  true,  true,  true,  true},
    {"extended, drive off",                  1, 1, false, 0, 2, true,   true,  false, false, true,  true,  true,  true,  true},
    {"extended, mono to mono",               1, 2, true,  3, 0, false,  true,  true,  true,  true,  false, true,  false, true},
};
// clang-format on

class EnablingRules : public LookFixture {
protected:
    bool enabled(const char* name) const { return root->findControl(name)->isEnabled(); }
    // Takes an item id, which counts from 1, whereas select takes an index from 0: DAW is index 2
    // but id 3.
    bool itemEnabled(const char* box, int id) const { return combo(box).isItemEnabled(id); }
};

} // namespace

TEST_F(EnablingRules, FollowGlobalModeRoutingDriveAndChannelMode)
{
    // The rows share one component, so each later row starts from what the previous one left. The
    // third has to bring back the controls and items that the first two greyed.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The selections send no notifications, so the outcome comes from the explicit
        // applyEnablingRules call. For example, extended mode with FX Route at 0 greys Dry while
        // the tremolo button is on, but not while it is off.
        select("Global Mode", row.globalMode);
        select("FX Route", row.fxRoute);
        select("Drive", row.drive);
        select("Channel Mode", row.channelMode);
        button("Tremolo Bypass").setToggleState(row.tremoloOn, juce::dontSendNotification);
        // Set anew for each row, because the rules leave this label alone in extended mode and the
        // previous row's state would carry over.
        label("labelNoise").setEnabled(row.labelNoiseBefore);

        Tarvel::Look::applyEnablingRules(*root);

        EXPECT_EQ(enabled("Dry"), row.dry);
        EXPECT_EQ(enabled("labelDry"), row.dry);
        EXPECT_EQ(enabled("Gain"), row.gain);
        EXPECT_EQ(enabled("labelGain"), row.labelGain);
        EXPECT_EQ(enabled("Noise"), row.noise);
        EXPECT_EQ(enabled("labelNoise"), row.labelNoise);
        EXPECT_EQ(enabled("Channel Mode"), row.channelModeBox);
        EXPECT_EQ(enabled("Phase"), row.phase);
        EXPECT_EQ(enabled("labelPhase"), row.phase);
        EXPECT_EQ(itemEnabled("Sync Mode", 3), row.itemsSelectable) << "DAW";
        EXPECT_EQ(itemEnabled("FX Route", 3), row.itemsSelectable) << "R->T";
        EXPECT_EQ(itemEnabled("Drive", 1), row.itemsSelectable) << "Drive Off";
        // These items stay selectable in both modes, so the rules must not grey a box's whole
        // list.
        EXPECT_TRUE(itemEnabled("Sync Mode", 2) && itemEnabled("FX Route", 2) && itemEnabled("Drive", 2));

        // Rules never show, hide or reselect anything.
        EXPECT_EQ(combo("FX Route").getSelectedItemIndex(), row.fxRoute);
        EXPECT_EQ(combo("Drive").getSelectedItemIndex(), row.drive);
        EXPECT_FALSE(root->findControl("Gain")->isVisible());
        EXPECT_TRUE(root->findControl("Dry")->isVisible());
    }
}

TEST_F(EnablingRules, AnOriginalSelectionIsKeptAndNoModeChangesNothing)
{
    // Extended mode first, then the third item in both boxes, which original mode makes
    // unselectable.
    select("Global Mode", 1);
    select("Sync Mode", 2);
    select("FX Route", 2);
    Tarvel::Look::applyEnablingRules(*root);
    select("Global Mode", 0);
    Tarvel::Look::applyEnablingRules(*root);
    EXPECT_EQ(combo("Sync Mode").getSelectedId(), 3) << "DAW stays chosen, only unselectable";
    EXPECT_EQ(combo("FX Route").getSelectedId(), 3);
    EXPECT_FALSE(itemEnabled("Sync Mode", 3));

    // Id 0 clears the selection. Dry is then enabled by hand: original mode would grey it, so
    // finding it still enabled shows that no rule was applied, and DAW stays unselectable from the
    // pass before.
    combo("Global Mode").setSelectedId(0, juce::dontSendNotification);
    slider("Dry").setEnabled(true);
    Tarvel::Look::applyEnablingRules(*root);
    EXPECT_TRUE(enabled("Dry")) << "without a Global Mode nothing changes";
    EXPECT_FALSE(itemEnabled("Sync Mode", 3));
}

} // namespace LookTest
