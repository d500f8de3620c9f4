// Controls and parameters both ways: gestures out, no echo back, drag wins.
#include "EditorFixture.h"

#include <thread>

namespace EditorTest {
namespace {

// The component is passed as both event target and originator, so both points are read in its own
// coordinates. The drag distance is position minus downAt, which is why a drag passes the original
// press point again. Both times are the present moment and the click count is 1.
juce::MouseEvent mouseAt(juce::Component& c, juce::Point<float> position, juce::Point<float> downAt, bool dragged)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent(source, position, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, juce::Time::getCurrentTime(), downAt,
                            juce::Time::getCurrentTime(), 1, dragged);
}

// The exact log one finished change must leave, in order. Tests compare it with the whole event
// list, so an extra, missing or reordered event fails. The value is normalised to 0..1, and begin
// and end carry 0.
std::vector<HostEvent> gesture(int index, float value)
{
    return {{HostEvent::begin, index, 0.0f}, {HostEvent::value, index, value}, {HostEvent::end, index, 0.0f}};
}

class ControlBinding : public EditorFixture {
protected:
    void SetUp() override
    {
        // The base resets the process-wide editor state, so it must run before the editor is
        // built.
        EditorFixture::SetUp();
        openEditor();
        pumpMessages(); // the notifications of the first values
        // Cleared only after the pump; otherwise notifications still queued from opening would be
        // counted in a test's own events.
        processor.hostEvents.clear();
    }
};

} // namespace

TEST_F(ControlBinding, ControlsShowTheParameterValuesWhenOpened)
{
    EXPECT_EQ(root().findSlider("Intensity")->getValue(), 80.0);
    EXPECT_EQ(root().findSlider("Dry")->getValue(), 100.0);
    EXPECT_TRUE(root().findButton("Tremolo Bypass")->getToggleState());
    EXPECT_FALSE(root().findButton("Tremolo Mode")->getToggleState());
    EXPECT_EQ(root().findComboBox("Drive")->getSelectedItemIndex(), 2);
    EXPECT_EQ(root().findComboBox("Tails")->getSelectedId(), 2);
    EXPECT_TRUE(processor.hostEvents.empty()) << "opening the editor sends nothing to the host";
}

TEST_F(ControlBinding, SliderMoveSendsOneGestureAndTheHostChangeComesBackWithoutEcho)
{
    auto* intensity = root().findSlider("Intensity");
    intensity->setValue(42.0, juce::sendNotificationSync);
    // The event carries the normalised value and the core the plain one: 42 on the 0..100 knob is
    // sent as 0.42 and stored as 42.
    EXPECT_EQ(processor.hostEvents, gesture(1, 0.42f));
    EXPECT_EQ(processor.core.parameterValue(1), 42.0);
    EXPECT_EQ(intensity->getValue(), 42.0);

    processor.hostEvents.clear();
    processor.hostSets(1, 0.7f);
    pumpMessages();
    EXPECT_DOUBLE_EQ(intensity->getValue(), 70.0);
    EXPECT_TRUE(processor.hostEvents.empty()) << "no echo of the host's change";

    intensity->setValue(70.0, juce::sendNotificationSync);
    EXPECT_TRUE(processor.hostEvents.empty()) << "the value the parameter holds sends nothing";

    // Normalised, 100 is 1.0, the same number as the plain value 1 set next. Code that compared
    // the two scales would take the move from 100 to 1 for no change and drop it.
    intensity->setValue(100.0, juce::sendNotificationSync);
    processor.hostEvents.clear();
    intensity->setValue(1.0, juce::sendNotificationSync);
    EXPECT_EQ(processor.hostEvents, gesture(1, 0.01f)) << "100 -> 1 reaches the parameter";
}

TEST_F(ControlBinding, DraggingKnobIgnoresTheHost)
{
    auto* speed = root().findSlider("Speed");
    const juce::Point<float> centre{55.0f, 55.0f};
    speed->mouseDown(mouseAt(*speed, centre, centre, false));
    speed->mouseDrag(mouseAt(*speed, centre.translated(0.0f, -40.0f), centre, true));
    const double mouseValue = speed->getValue();
    // 45 is the knob's starting value. Had the drag not moved it, the checks below would prove
    // nothing, so the test stops here.
    ASSERT_NE(mouseValue, 45.0) << "the drag moved the knob";
    ASSERT_FALSE(processor.hostEvents.empty());
    // Only the first event is pinned, as the number of value events depends on how the drag is
    // processed.
    EXPECT_EQ(processor.hostEvents.front().kind, HostEvent::begin);

    processor.hostEvents.clear();
    processor.hostSets(2, 0.1f);
    // Checked without pumping: on the message thread a host change reaches a control before
    // hostSets returns, as the last check of this test shows.
    EXPECT_EQ(speed->getValue(), mouseValue) << "the knob follows the mouse, not the host";
    EXPECT_TRUE(processor.hostEvents.empty());

    speed->mouseUp(mouseAt(*speed, centre.translated(0.0f, -40.0f), centre, true));
    processor.hostSets(2, 0.1f);
    EXPECT_DOUBLE_EQ(speed->getValue(), 10.0) << "after the drag the host moves it again";
}

TEST_F(ControlBinding, LeverClickSendsOneOrZeroAndFollowsTheParameter)
{
    auto* lever = root().findButton("Reverb Mode");
    lever->triggerClick();
    // triggerClick only posts the click, so the lever toggles and sends its gesture while messages
    // are pumped.
    pumpMessages();
    EXPECT_TRUE(lever->getToggleState());
    EXPECT_EQ(processor.hostEvents, gesture(7, 1.0f));

    processor.hostEvents.clear();
    lever->triggerClick();
    pumpMessages();
    EXPECT_EQ(processor.hostEvents, gesture(7, 0.0f));

    processor.hostEvents.clear();
    processor.hostSets(7, 1.0f);
    EXPECT_TRUE(lever->getToggleState());
    EXPECT_TRUE(processor.hostEvents.empty());
}

TEST_F(ControlBinding, ComboChoiceSendsAGestureEveryTime)
{
    auto* route = root().findComboBox("FX Route");
    route->setSelectedItemIndex(2, juce::sendNotificationSync);
    // The index is spread over 0..1: item 2 gives 1.0, and below 0.5 from the host selects item 1.
    EXPECT_EQ(processor.hostEvents, gesture(11, 1.0f));

    processor.hostEvents.clear();
    // JUCE's combo box doesn't notify when the selected id stays the same, so the listener is
    // called directly. Unlike a slider set to the value it holds, a repeated choice must send a
    // full gesture.
    root().comboBoxChanged(route); // the same item chosen again
    EXPECT_EQ(processor.hostEvents, gesture(11, 1.0f));

    processor.hostEvents.clear();
    processor.hostSets(11, 0.5f);
    EXPECT_EQ(route->getSelectedItemIndex(), 1);
    EXPECT_TRUE(processor.hostEvents.empty());
}

TEST_F(ControlBinding, ControlsWithoutAParameterSendNothing)
{
    root().findButton("close")->triggerClick();
    auto* presetCombo = root().findComboBox("preset");
    presetCombo->addItem("one", 1);
    presetCombo->setSelectedId(1, juce::sendNotificationSync);
    pumpMessages();
    EXPECT_TRUE(processor.hostEvents.empty());
}

TEST_F(ControlBinding, ChangesAnnouncedOffTheMessageThreadReachTheControlsLater)
{
    auto* dwell = root().findSlider("Dwell");
    // The editor's listener is called directly from a second thread. Joining before the check
    // means the call has returned, while no message has run yet, so the knob must still show 85.
    std::thread audio([&] { editor->audioProcessorParameterChanged(&processor, 4, 0.25f); });
    audio.join();
    EXPECT_EQ(dwell->getValue(), 85.0) << "not touched from the other thread";
    // Polls for up to 50 rounds of 10 ms and stops as soon as the value leaves 85. If it never
    // does, the check after the loop fails instead of the test hanging.
    for (int i = 0; i < 50 && dwell->getValue() == 85.0; ++i) {
        juce::Thread::sleep(10);
        pumpMessages();
    }
    EXPECT_DOUBLE_EQ(dwell->getValue(), 25.0);
    EXPECT_TRUE(processor.hostEvents.empty());
}

} // namespace EditorTest
