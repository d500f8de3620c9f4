// The editor on the plug-in's own processor: the real parameter table, host
// parameters and core object behind the controls.
#include "EditorTestSupport.h"

#include "CustomAudioProcessor.h"
#include "PlatformFolders.h"
#include "editor/CustomAudioEditor.h"
#include "editor/EditorGlobals.h"

#include <gtest/gtest.h>

namespace EditorTest {
namespace {

// What a host would hear: gestures and values, by host parameter index.
struct HostLog : juce::AudioProcessorListener {
    std::vector<HostEvent> events;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        events.push_back({HostEvent::value, index, value});
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        events.push_back({HostEvent::begin, index, 0.0f});
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        events.push_back({HostEvent::end, index, 0.0f});
    }
};

// folders and locale are declared before the processor and the editor, so they are in place before
// SetUp creates either and are destroyed after both. host would be destroyed first, so TearDown
// unregisters it while the processor still exists.
class WithTheProcessor : public ::testing::Test {
protected:
    void SetUp() override
    {
        helpWindowState = 1;
        processor.reset(createDefaultProcessor());
        ASSERT_TRUE(processor->hasEditor());
        editor.reset(dynamic_cast<CustomAudioEditor*>(processor->createEditorIfNeeded()));
        ASSERT_NE(editor, nullptr);
        pumpMessages();
        // Registered after the editor has opened and its messages have run, so whatever opening
        // reports to the host stays out of the log.
        processor->addListener(&host);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion ends SetUp early, so the processor may be null. The
        // editor has to go before the processor that created it.
        if (processor != nullptr)
            processor->removeListener(&host);
        editor.reset();
        processor.reset();
    }

    RootComponent& root() { return editor->rootComponent(); }
    Patchkit::CoreObject& core() { return processor->getCoreObject(); }

    Tarvel::Platform::ScopedUserFolders folders;
    Tarvel::Platform::ScopedUserLocale locale{"en_US"};
    std::unique_ptr<CustomAudioProcessor> processor;
    std::unique_ptr<CustomAudioEditor> editor;
    HostLog host;
};

} // namespace

TEST_F(WithTheProcessor, EveryParameterHasItsControlShowingItsValue)
{
    ASSERT_EQ(core().parameterCount(), 21u);
    ASSERT_EQ(processor->getParameters().size(), 21);
    // One index addresses the core's table and the bound control alike. Knobs carry the plain
    // parameter value, a button is on above 0.5, and a combo box's zero-based item index is the
    // value itself, so 2.0 means the third item.
    for (int i = 0; i < 21; ++i) {
        const juce::String id(core().parameterId((Patchkit::Index) i));
        const double value = core().parameterValue((Patchkit::Index) i);
        if (auto* slider = root().boundSlider(i)) {
            EXPECT_EQ(slider->getName(), id);
            EXPECT_DOUBLE_EQ(slider->getValue(), value) << "'" << id << "'";
        } else if (auto* button = root().boundButton(i)) {
            EXPECT_EQ(button->getName(), id);
            EXPECT_EQ(button->getToggleState(), value > 0.5) << "'" << id << "'";
        } else if (auto* box = root().boundComboBox(i)) {
            EXPECT_EQ(box->getName(), id);
            EXPECT_EQ(box->getSelectedItemIndex(), (int) value) << "'" << id << "'";
        } else
            ADD_FAILURE() << "'" << id << "' has no control";
    }
    auto* tapTempo = root().findSlider("Tap Tempo");
    EXPECT_EQ(tapTempo->getMinimum(), 20.0);
    EXPECT_EQ(tapTempo->getMaximum(), 500.0);
    EXPECT_EQ(root().boundSlider(5), root().findSlider("Reverb "));
}

TEST_F(WithTheProcessor, UserMovesReachTheHostParameterInsideAGestureAndComeBackWithoutEcho)
{
    auto* volume = root().findSlider("Volume");
    // The synchronous notification runs the listeners inside this call, so the three events can be
    // checked without pumping messages.
    volume->setValue(33.0, juce::sendNotificationSync);
    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_EQ(host.events[0], (HostEvent{HostEvent::begin, 3, 0.0f}));
    EXPECT_EQ(host.events[1].kind, HostEvent::value);
    // 33 on a scale of 0 to 100 is 0.33 normalised. It needs a tolerance, so this event isn't
    // compared as a whole like its neighbours.
    EXPECT_FLOAT_EQ(host.events[1].normalised, 0.33f);
    EXPECT_EQ(host.events[2], (HostEvent{HostEvent::end, 3, 0.0f}));
    EXPECT_FLOAT_EQ(processor->getParameters()[3]->getValue(), 0.33f);
    EXPECT_DOUBLE_EQ(core().parameterValue(3), 33.0) << "the shadow value follows at once";

    // The host automates: the knob follows, nothing goes back.
    host.events.clear();
    // This call itself notifies the listeners. The log is cleared again after it, so an event
    // found once the messages have run would be an echo.
    processor->getParameters()[3]->setValueNotifyingHost(0.6f);
    host.events.clear();
    pumpMessages();
    EXPECT_DOUBLE_EQ(volume->getValue(), 60.0);
    EXPECT_TRUE(host.events.empty());

    auto* route = root().findComboBox("FX Route");
    // Index 2 is the top of the range, so the host sees 1.0 while the core keeps the plain 2.
    route->setSelectedItemIndex(2, juce::sendNotificationSync);
    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_FLOAT_EQ(host.events[1].normalised, 1.0f);
    EXPECT_DOUBLE_EQ(core().parameterValue(11), 2.0);
}

TEST_F(WithTheProcessor, ReopeningReadsTheValuesBack)
{
    root().findSlider("Dwell")->setValue(12.0, juce::sendNotificationSync);
    // triggerClick posts the click, so the toggle state is read after pumping.
    root().findButton("Tremolo Mode")->triggerClick();
    pumpMessages();
    const bool leverOn = root().findButton("Tremolo Mode")->getToggleState();
    // The old editor must be gone first: while one is open, createEditorIfNeeded returns that same
    // object. root() looks the component up afresh, so the checks below read the new editor.
    editor.reset();
    editor.reset(dynamic_cast<CustomAudioEditor*>(processor->createEditorIfNeeded()));
    ASSERT_NE(editor, nullptr);
    EXPECT_DOUBLE_EQ(root().findSlider("Dwell")->getValue(), 12.0);
    EXPECT_EQ(root().findButton("Tremolo Mode")->getToggleState(), leverOn);
}

} // namespace EditorTest
