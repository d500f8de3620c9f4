// Preset files through the whole editor. A user preset may carry any name,
// also that of a control: the preset name button then shares its component
// name with that control, and loading, stepping and saving must still reach
// the control and never the button. Out-of-range values still show.
#include "editor/EditorFixture.h"

#include "look/ColourTheme.h"
#include "presets/PresetFolders.h"
#include "presets/PresetText.h"

namespace EditorTest {
namespace {

// Every value differs from the editor's start and from 0.
const char* const presetText = "Slider Intensity: 11\n"
                               "Slider Speed: 22\n"
                               "Slider Volume: 33\n"
                               "Slider Decay: 44\n"
                               "Slider Reverb: 55\n"
                               "Toggle Tremolo Mode: 1\n"
                               "Toggle Reverb Mode: 1\n"
                               "Footswitch Tremolo: 0\n"
                               "Footswitch Reverb: 0\n"
                               "Combo Mode: 1\n"
                               "Combo Sync: 1\n"
                               "Combo Parallel: 2\n"
                               "Combo Tails: 1\n"
                               "Slider Dry: 66\n"
                               "Combo Analog: 3\n"
                               "Slider Gain: 44\n"
                               "Slider Noise: 55\n"
                               "Combo Stereo: 2\n"
                               "Slider Phase: 77\n"
                               "Tap Tempo: 500\n";

// The controls created after the preset name button: a preset of one of
// these names used to be applied to the button instead.
const char* const controlNames[] = {"Phase", "Dry", "Tails", "Sync Mode", "FX Route",
                                    "Channel Mode", "Drive", "Gain", "Noise", "Tap Tempo"};

class EditorPresets : public EditorFixture {
protected:
    juce::File userPreset(const juce::String& name) const
    {
        return Tarvel::Presets::userPresetsFolder(Tarvel::Presets::presetsFolder())
            .getChildFile(name + Tarvel::Presets::presetFileExtension);
    }
    int listIndexOf(const juce::File& file)
    {
        const auto& list = root().presetManager().presetList();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].path == file.getFullPathName())
                return (int) i;
        return -1;
    }
    double controlValue(const Tarvel::Presets::PresetKey& key)
    {
        auto* control = root().findControl(key.control);
        if (auto* slider = dynamic_cast<juce::Slider*>(control))
            return slider->getValue();
        if (auto* button = dynamic_cast<juce::Button*>(control))
            return button->getToggleState() ? 1.0 : 0.0;
        if (auto* box = dynamic_cast<juce::ComboBox*>(control))
            return box->getSelectedItemIndex();
        return -12345.0;
    }
    void expectPresetApplied()
    {
        const auto expected = *Tarvel::Presets::parsePresetText(presetText);
        for (size_t k = 0; k < Tarvel::Presets::presetKeyCount; ++k) {
            const auto& key = Tarvel::Presets::presetKeys[k];
            EXPECT_NEAR(controlValue(key), expected[k], 0.01) << "control '" << key.control << "'";
            const auto index = (Patchkit::Index) processor.indexOf(key.control);
            EXPECT_NEAR(processor.core.parameterValue(index), expected[k], 0.01) << "parameter '" << key.control << "'";
        }
    }
    void expectNoMenuOpened()
    {
        EXPECT_FALSE(root().presetNameButton()->getToggleState()) << "the preset name button was not pressed";
        EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus()) << "no preset menu opened by itself";
    }
};

} // namespace

TEST_F(EditorPresets, NamedLikeAControlLoadsStepsAndSavesTheControlsNotTheButton)
{
    openEditor();
    pumpMessages();
    userPreset("Zero").replaceWithText("Tap Tempo: 20\n");
    for (const char* name : controlNames)
        ASSERT_TRUE(userPreset(name).replaceWithText(presetText)) << name;
    root().rebuildPresetMenu();
    auto& presets = root().presetManager();

    for (const char* name : controlNames) {
        SCOPED_TRACE(name);
        const auto file = userPreset(name);
        const int index = listIndexOf(file);
        ASSERT_GE(index, 0);
        presets.presetMenuItemChosen(listIndexOf(userPreset("Zero")), "Zero", userPreset("Zero").getFullPathName());
        pumpMessages();

        presets.presetMenuItemChosen(index, name, file.getFullPathName());
        pumpMessages();
        EXPECT_EQ(root().presetNameButton()->getName(), juce::String(name));
        expectPresetApplied();
        expectNoMenuOpened();

        // Saving writes the controls' values under the preset's name.
        presets.savePresetFile(file);
        EXPECT_EQ(file.loadFileAsString(), juce::String(presetText));
        EXPECT_EQ(presets.currentPresetIndex(), index);

        // Previous then next comes back to it through the list.
        root().findButton("prevPreset")->triggerClick();
        pumpMessages();
        root().findButton("nextPreset")->triggerClick();
        pumpMessages();
        EXPECT_EQ(presets.currentPresetIndex(), index);
        EXPECT_EQ(root().presetNameButton()->getName(), juce::String(name));
        expectPresetApplied();
        expectNoMenuOpened();
    }
}

} // namespace EditorTest

namespace EditorTest {

// Named like a lever, a footswitch or an icon, the preset name button still
// shows the name on its panel.
TEST_F(EditorPresets, TheNameButtonDrawsAnyNameAsText)
{
    openEditor();
    auto* button = root().presetNameButton();
    for (const char* name : {"Tremolo Mode", "Reverb Bypass", "close", "nextPreset", "Phase"}) {
        SCOPED_TRACE(name);
        button->setName(name);
        const auto image = button->createComponentSnapshot(button->getLocalBounds());
        EXPECT_EQ(image.getPixelAt(8, button->getHeight() / 2), Tarvel::Look::themePanel()) << "the panel";
    }
}

} // namespace EditorTest

namespace EditorTest {

// A combo index past the items selects the last item, before them the first:
// the box shows the value the parameter then holds.
TEST_F(EditorPresets, ComboIndexOutOfRangeShowsTheParameterValue)
{
    openEditor();
    pumpMessages();
    const auto file = userPreset("Wild");
    ASSERT_TRUE(file.replaceWithText("Combo Mode: 99999999999\nCombo Sync: -4\nCombo Analog: 7\nTap Tempo: 20\n"));
    root().presetManager().loadPresetFile(file.getFullPathName());
    pumpMessages();
    const struct { const char* box; const char* shown; double value; } rows[] = {
        {"Global Mode", "Extended", 1}, {"Sync Mode", "Free", 0}, {"Drive", "Drive 3", 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.box);
        EXPECT_EQ(root().findComboBox(row.box)->getText(), juce::String(row.shown));
        EXPECT_EQ(processor.core.parameterValue((Patchkit::Index) processor.indexOf(row.box)), row.value);
    }
}

} // namespace EditorTest
