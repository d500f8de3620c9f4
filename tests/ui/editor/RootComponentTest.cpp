// The main component: controls, their order, bounds, visibility and hover help.
#include "EditorFixture.h"

namespace EditorTest {
namespace {

// Builds a single-click, undragged event with the component as both target and origin, so tests
// can call the mouse handlers directly without moving a real pointer.
juce::MouseEvent mouseEventOn(juce::Component& c, juce::Point<float> position = {5.0f, 5.0f})
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent(source, position, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c,
                            juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), 1, false);
}

enum class Kind { slider, toggle, combo, label, link };

// The name is the key passed to findControl, so it must match to the character, blanks included.
struct ControlRow {
    const char* name;
    Kind kind;
    int x, y, w, h;
    bool shownAtStart;
};

// Bounds are in the unscaled 700-wide layout. The bottom bar joins edge to edge from Sync Mode to
// Tails: 195 + 52 = 247 is where Phase starts, 247 + 76 = 323 where Channel Mode starts, and so on
// up to 655. A changed width therefore moves the rows that follow. labelPhase and labelDry share
// the bounds of their sliders and must move along with them.
constexpr ControlRow controlTable[] = {
    {"Intensity", Kind::slider, 50, 42, 110, 110, true},
    {"Speed", Kind::slider, 172, 174, 110, 110, true},
    {"Volume", Kind::slider, 295, 42, 110, 110, true},
    {"Dwell", Kind::slider, 417, 174, 110, 110, true},
    {"Reverb ", Kind::slider, 540, 42, 110, 110, true},
    {"Tremolo Bypass", Kind::toggle, 75, 420, 125, 60, true},
    {"Reverb Bypass", Kind::toggle, 500, 420, 125, 60, true},
    {"Tremolo Mode", Kind::toggle, 94, 219, 23, 40, true},
    {"Reverb Mode", Kind::toggle, 584, 219, 23, 40, true},
    {"Tap", Kind::toggle, 207, 319, 40, 20, true},
    {"Tap Tempo", Kind::slider, 0, 0, 50, 50, false},
    {"Global Mode", Kind::combo, 91, 523, 80, 27, true},
    {"Sync Mode", Kind::combo, 195, 523, 52, 27, true},
    {"Phase", Kind::slider, 247, 523, 76, 27, true},
    {"Channel Mode", Kind::combo, 323, 523, 128, 27, true},
    {"FX Route", Kind::combo, 451, 523, 68, 27, true},
    {"Dry", Kind::slider, 519, 523, 64, 27, true},
    {"Tails", Kind::combo, 583, 523, 72, 27, true},
    {"Drive", Kind::combo, 0, 523, 72, 27, false},
    {"Gain", Kind::slider, 0, 523, 68, 27, false},
    {"Noise", Kind::slider, 0, 523, 76, 27, false},
    {"labelMode", Kind::label, 20, 523, 71, 27, true},
    {"labelPreset", Kind::label, 132, 0, 66, 27, true},
    {"labelPhase", Kind::label, 247, 523, 76, 27, true},
    {"labelGain", Kind::label, 0, 523, 68, 27, false},
    {"labelDry", Kind::label, 519, 523, 64, 27, true},
    {"labelNoise", Kind::label, 0, 523, 76, 27, false},
    {"TapTempoLabel", Kind::label, 195, 339, 65, 20, true},
    {"prevPreset", Kind::toggle, 518, 0, 25, 27, true},
    {"nextPreset", Kind::toggle, 543, 0, 25, 27, true},
    {"?", Kind::toggle, 645, 0, 35, 27, true},
    {"close", Kind::toggle, 661, 47, 19, 19, false},
    {"labelHelpString", Kind::label, 20, 560, 660, 81, true},
    {"labelTooltip", Kind::label, 20, 112, 658, 80, false},
    {"linkManual", Kind::link, 225, 312, 250, 18, false},
    {"linkHardware", Kind::link, 225, 332, 250, 18, false},
    {"linkPellister", Kind::link, 225, 352, 250, 18, false},
    {"linkKovalt", Kind::link, 225, 372, 250, 18, false},
};

// Subclasses pass as their base kind and a null component matches nothing. Toggle and hyperlink
// buttons are siblings under juce::Button, so neither passes for the other.
bool isKind(juce::Component* c, Kind kind)
{
    switch (kind) {
    case Kind::slider: return dynamic_cast<juce::Slider*>(c) != nullptr;
    case Kind::toggle: return dynamic_cast<juce::ToggleButton*>(c) != nullptr;
    case Kind::combo: return dynamic_cast<juce::ComboBox*>(c) != nullptr;
    case Kind::label: return dynamic_cast<juce::Label*>(c) != nullptr;
    case Kind::link: return dynamic_cast<juce::HyperlinkButton*>(c) != nullptr;
    }
    // The switch returns for each enumerator; this line covers a value outside the enum and keeps
    // a return on every path.
    return false;
}

// A main component without an editor; it writes its factory presets, so the
// user folders point at a temporary folder.
class RootComponentAlone : public ::testing::Test {
protected:
    // Being a fixture member, it exists before a test creates its RootComponent and is destroyed
    // after it, so the presets are never written elsewhere.
    Tarvel::Platform::ScopedUserFolders folders;
};

} // namespace

TEST_F(RootComponentAlone, ControlsHaveTheirKindBoundsAndStartVisibility)
{
    // Shared state that another test may have left at 0; it must be set before the component is
    // built, since the height of 640 includes the help area.
    helpWindowState = 1;
    RootComponent root;
    EXPECT_EQ(root.getWidth(), 700);
    EXPECT_EQ(root.getHeight(), 640);
    for (const auto& row : controlTable) {
        auto* c = root.findControl(row.name);
        // A missing control ends the test here, as the checks below dereference the pointer.
        ASSERT_NE(c, nullptr) << "'" << row.name << "'";
        EXPECT_TRUE(isKind(c, row.kind)) << "'" << row.name << "'";
        EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(row.x, row.y, row.w, row.h)) << "'" << row.name << "'";
        // isVisible() reports the component's own flag, so the check works although the root is
        // never put on screen.
        EXPECT_EQ(c->isVisible(), row.shownAtStart) << "'" << row.name << "'";
    }
    EXPECT_EQ(root.presetNameButton()->getBounds(), juce::Rectangle<int>(198, 0, 320, 27));
    // The preset combo box exists but stays hidden; the name button fills the bar between
    // labelPreset, which ends at 132 + 66 = 198, and prevPreset at 518.
    EXPECT_EQ(root.findComboBox("preset")->isVisible(), false);
    for (int i = 0; i < RootComponent::aboutLabelCount; ++i)
        EXPECT_FALSE(root.aboutLabel(i)->isVisible()) << i;
    EXPECT_EQ(root.helpArea().getText(), "HELP: Hover over the controls to display the help.");
    EXPECT_EQ(root.findComboBox("Drive")->getNumItems(), 4);
    EXPECT_EQ(root.findComboBox("Sync Mode")->getItemText(2), "DAW");
    // JUCE reserves id 0 for "nothing selected", so the item at index n carries an id of its own,
    // not the index.
    EXPECT_EQ(root.findComboBox("Global Mode")->getItemId(0), 1) << "item ids start at 1";
    // A double click restores the initial value from the parameter table: 30 for Gain, 80 for
    // Volume.
    EXPECT_EQ(root.findSlider("Gain")->getDoubleClickReturnValue(), 30.0);
    EXPECT_EQ(root.findSlider("Volume")->getDoubleClickReturnValue(), 80.0);
    EXPECT_EQ(root.findSlider("Intensity")->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
}

TEST_F(RootComponentAlone, ControlsAreCreatedInTheirOrder)
{
    RootComponent root;
    // The child order is also the painting order, later ones on top. Names may repeat, as
    // labelTitleLinks does six times, and the empty entry is a child without a name, so the
    // comparison goes by position rather than by lookup.
    const char* const expected[] = {
        "Intensity", "Speed", "Volume", "Dwell", "Reverb ", "labelHelpString", "labelTooltip",
        "labelTitleLinks", "labelTitleLinks", "labelTitleLinks", "labelTitleLinks",
        "linkManual", "linkHardware", "linkPellister", "linkKovalt", "labelTitleLinks", "labelTitleLinks",
        "Tremolo Bypass", "Reverb Bypass", "Tremolo Mode", "Reverb Mode", "labelMode", "Global Mode",
        "labelPreset", "preset", "", "prevPreset", "nextPreset", "?", "labelPhase", "labelGain", "labelDry",
        "labelNoise", "TapTempoLabel", "Tap Tempo", "Tap", "Sync Mode", "FX Route", "Tails", "Dry", "Drive",
        "Gain", "Noise", "Channel Mode", "Phase", "close"};
    // More children may follow the listed ones; fewer would make getChildComponent return null in
    // the loop.
    ASSERT_GE(root.getNumChildComponents(), (int) std::size(expected));
    for (int i = 0; i < (int) std::size(expected); ++i)
        EXPECT_EQ(root.getChildComponent(i)->getName(), juce::String(expected[i])) << "child " << i;
}

TEST_F(EditorFixture, EveryBoundControlIsNamedAfterAParameter)
{
    openEditor();
    int bound = 0;
    for (int i = 0; i < (int) processor.core.parameterCount(); ++i) {
        const juce::String id(processor.core.parameterId((Patchkit::Index) i));
        // The three lookups are tried in turn, so a parameter may be bound to any one of the
        // kinds; only an index that none of them knows fails.
        juce::Component* control = root().boundSlider(i);
        if (control == nullptr)
            control = root().boundButton(i);
        if (control == nullptr)
            control = root().boundComboBox(i);
        ASSERT_NE(control, nullptr) << "'" << id << "' has a control";
        EXPECT_EQ(control->getName(), id);
        ++bound;
    }
    // Ties the loop to the table size: with an empty core the loop would check nothing and still
    // pass.
    EXPECT_EQ(bound, 21);
    EXPECT_EQ(root().boundSlider(5), root().findSlider("Reverb ")) << "the id keeps its trailing blank";
    EXPECT_EQ(root().findSlider("Reverb"), nullptr);
    auto* tapTempo = root().findSlider("Tap Tempo");
    EXPECT_EQ(root().boundSlider(20), tapTempo);
    EXPECT_EQ(tapTempo->getMinimum(), 20.0);
    EXPECT_EQ(tapTempo->getMaximum(), 500.0);
    // This is the core's value itself. Taken through the normalised form and back it would be
    // about 120.002 and fail here.
    EXPECT_DOUBLE_EQ(tapTempo->getValue(), 120.0);
    // Visibility is read after a paint, so a layout pass that wrongly showed the slider would be
    // noticed.
    paintEditor();
    EXPECT_FALSE(tapTempo->isVisible());
    EXPECT_EQ(root().parameterIndexForName("labelMode"), -1);
    // One child has an empty name, so an empty string must not be taken for a parameter.
    EXPECT_EQ(root().parameterIndexForName(""), -1);
}

TEST_F(EditorFixture, PresetBarStepsThroughThePresetsAndRemembersTheIndex)
{
    openEditor();
    ASSERT_FALSE(root().presetManager().presetList().empty()) << "the factory presets are in the list";
    // triggerClick() only posts a message; without the pump the click would not have arrived when
    // the index is checked.
    root().findButton("nextPreset")->triggerClick();
    pumpMessages();
    // The first step forward lands on entry 0, not 1, as no preset was selected before.
    EXPECT_EQ(session.currentPresetIndex, 0);
    EXPECT_EQ(root().presetNameButton()->getName(), root().presetManager().presetList()[0].name);
    closeEditor();
    openEditor();
    // The new editor has a new main component, so the index must come from the session, which
    // lives on between the two.
    EXPECT_EQ(root().presetManager().currentPresetIndex(), 0) << "the index outlives the editor";
}

TEST_F(RootComponentAlone, HoverShowsTheHelpTextAndEmptyHelpLeavesIt)
{
    RootComponent root;
    auto* intensity = root.findSlider("Intensity");
    // The texts are set by the test itself, so it does not depend on the wording of the real help.
    intensity->setHelpText("INTENSITY: depth of the tremolo.");
    auto* tails = root.findComboBox("Tails");
    tails->setHelpText("TAILS: the reverb rings on.");

    root.mouseEnter(mouseEventOn(*intensity));
    EXPECT_EQ(root.helpArea().getText(), "INTENSITY: depth of the tremolo.");

    // A part inside a control (the combo box's text) shows the control's help.
    ASSERT_GT(tails->getNumChildComponents(), 0);
    // The event names the inner child, which was given no help text here, so the handler has to
    // find the combo box that contains it.
    root.mouseEnter(mouseEventOn(*tails->getChildComponent(0)));
    EXPECT_EQ(root.helpArea().getText(), "TAILS: the reverb rings on.");

    root.mouseEnter(mouseEventOn(*root.findSlider("Speed")));
    EXPECT_EQ(root.helpArea().getText(), "TAILS: the reverb rings on.") << "no help text: unchanged";
    // Leaving a control does not clear the area either; the last text stays until a control with
    // help is entered.
    root.mouseExit(mouseEventOn(*tails));
    EXPECT_EQ(root.helpArea().getText(), "TAILS: the reverb rings on.");
}

} // namespace EditorTest
