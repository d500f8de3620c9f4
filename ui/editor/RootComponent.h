// The whole user interface inside the editor window: the pedal face with its
// knobs, levers and footswitches, the bottom row of extended controls, the
// preset bar, the help area and the About page, laid out in unscaled pixels
// on a 700 x 550 face (640 with the help area); the editor scales it.
// Controls that stand for parameters carry the parameter id as component
// name, which is how bindToProcessor finds them. Message thread only.
#pragma once

#include "editor/EditorSessionState.h"
#include "editor/LookAndFeels.h"

#include "PatcherInterface.h"
#include "look/LookView.h"
#include "presets/PresetControls.h"
#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <memory>

class RootComponent : public juce::Component,
                      public juce::Slider::Listener,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener,
                      public juce::Timer,
                      public Tarvel::Look::LookView {
public:
    static constexpr int faceWidth = 700;
    static constexpr int faceHeight = 550;
    static constexpr int faceHeightWithHelp = 640;

    RootComponent();
    ~RootComponent() override;

    // ---- binding to the parameters -------------------------------------------
    // Binds every control whose component name is a parameter id and reads the
    // current values. processor's parameter list is indexed like coreObject's
    // parameters. Neither is owned; both outlive this component.
    void bindToProcessor(juce::AudioProcessor& processor, Patchkit::ParameterInterface& coreObject);
    // A parameter changed on the host or patcher side: the bound control
    // follows without notifying anyone (no echo). A knob the user is dragging
    // keeps the mouse's value. Message thread.
    void parameterChanged(int parameterIndex, float normalisedValue);
    // The parameter index of a component name; -1 when no parameter has that id.
    int parameterIndexForName(const juce::String& name) const;
    bool isBound() const { return processor != nullptr; }

    // ---- state shared with the processor -------------------------------------
    // The processor's session record; the preset manager keeps its index there.
    void setSessionState(Patchkit::EditorSessionState* state);
    Patchkit::EditorSessionState* sessionState() const override { return session; }

    // ---- settings start-up ----------------------------------------------------
    // Keeps the settings store (nullptr: none is kept); on a first run writes
    // the first-run values; then applies the stored help area, language and
    // colour theme.
    void initSettings(juce::ApplicationProperties* settings);
    // The settings file every read and write goes through; nullptr without a store.
    juce::PropertiesFile* settingsFile() const override;

    // Shows or hides the help area, stores the choice and asks the editor for
    // a new layout.
    void toggleHelpWindow();
    // Pushes the language's texts into the controls and stores the choice.
    void setLanguage(int language);
    // Applies one of the colour themes and stores the choice.
    void setColourPalette(int theme);

    // ---- controls by name -----------------------------------------------------
    // The child control with that component name (nullptr when none); never
    // the preset name button, whose name is the current preset's.
    juce::Component* findControl(const juce::String& name) const override;
    juce::Slider* findSlider(const juce::String& name) const;
    juce::Button* findButton(const juce::String& name) const;
    juce::ComboBox* findComboBox(const juce::String& name) const;
    juce::Label* findLabel(const juce::String& name) const;

    // Controls whose name is not fixed, or that share a name.
    juce::Button* presetNameButton() const override { return presetName.get(); }
    juce::Label& helpArea() const { return *labelHelpString; }
    // "Credits", idea, development, "Links", "Made in Argentina", "Powered by".
    juce::Label* aboutLabel(int index) const override;
    juce::HyperlinkButton& manualLink() const { return *linkManual; }
    juce::HyperlinkButton& hardwareLink() const { return *linkHardware; }
    juce::HyperlinkButton& pellisterLink() const { return *linkPellister; }
    juce::HyperlinkButton& kovaltLink() const { return *linkKovalt; }

    // The controls bound to a parameter index (nullptr when none of that kind).
    juce::Slider* boundSlider(int index) const { return sliders[index]; }
    juce::Button* boundButton(int index) const { return toggles[index]; }
    juce::ComboBox* boundComboBox(int index) const { return combos[index]; }

    // ---- component -----------------------------------------------------------
    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override {}

    void sliderValueChanged(juce::Slider*) override;
    void buttonClicked(juce::Button*) override;
    void comboBoxChanged(juce::ComboBox*) override;
    void timerCallback() override;

    // The preset bar's manager: menu, list, files, clipboard, randomiser.
    Tarvel::Presets::PresetManager& presetManager() { return *presets; }
    juce::String presetListName(int index) const override;
    void rebuildPresetMenu() override;

    // ---- About page ------------------------------------------------------------
    bool isAboutPageOpen() const override { return aboutPageOpen != 0; }
    void setAboutPageOpen(bool open) override { aboutPageOpen = open ? 1 : 0; }

    juce::Component& face() override { return *this; }

    otherLookAndFeel& lookAndFeel1() { return lnf1; }
    otherLookAndFeel2& lookAndFeel2() { return lnf2; }
    otherLookAndFeel3& lookAndFeel3() { return lnf3; }
    comboPresetLnF& presetLookAndFeel() { return lnfPreset; }

protected:
    // paint, in order; each step draws or brings the controls in line.
    void paintBackground(juce::Graphics&);
    void applySyncModeRules(juce::Graphics&);
    void applyTapTempoRules();
    void applyPresetName();
    void applyGlobalModeRules();
    void paintFaceOrAboutPage(juce::Graphics&);
    void paintOutline(juce::Graphics&);
    void paintSplash(juce::Graphics&);

    // Actions of the preset bar, the help button and the About page.
    void selectPreviousPreset();
    void selectNextPreset();
    void showPresetMenu();
    void showHelpMenu();
    void leaveAboutPage();

    // "Kovalt/Tarvel/Manuals" in the application-data folder common to all users.
    static juce::File manualsFolder();

    // Sets a host-facing parameter inside one change gesture.
    void sendToHost(int index, float normalisedValue);

private:
    void createControls();
    void setStartVisibility();
    void setUpKnob(juce::Slider&, double doubleClickValue);
    void setUpComboBox(juce::ComboBox&, const juce::StringArray& items);
    void setUpCaption(juce::Label&);
    void setUpAboutLabel(juce::Label&, float fontHeight, bool bold, juce::Justification);
    void setUpLink(juce::HyperlinkButton&);

    template <typename T>
    T* add(std::unique_ptr<T>& member, const juce::String& name, juce::Rectangle<int> bounds);

    juce::AudioProcessor* processor = nullptr;
    Patchkit::ParameterInterface* coreObject = nullptr;

    juce::HashMap<int, juce::Slider*> sliders{101};
    juce::HashMap<int, juce::Button*> toggles{101};
    juce::HashMap<int, juce::ComboBox*> combos{101};
    std::map<juce::String, int> parameterIndexByName;

    otherLookAndFeel lnf1;
    otherLookAndFeel2 lnf2;
    otherLookAndFeel3 lnf3;
    comboPresetLnF lnfPreset;

    // Built after the controls it acts on; goes after them.
    std::unique_ptr<Tarvel::Presets::ComponentPresetControls> presetControls;
    std::unique_ptr<Tarvel::Presets::PresetManager> presets;

    juce::ApplicationProperties* settings = nullptr;
    int aboutPageOpen = 0;

    // The controls, in the order of the layout table.
    std::unique_ptr<juce::Slider> intensity, speed, volume, dwell, reverb;
    std::unique_ptr<juce::ToggleButton> tremoloBypass, reverbBypass, tremoloMode, reverbMode, tap;
    std::unique_ptr<juce::Slider> tapTempo;
    std::unique_ptr<juce::ComboBox> globalMode, syncMode;
    std::unique_ptr<juce::Slider> phase;
    std::unique_ptr<juce::ComboBox> channelMode, fxRoute;
    std::unique_ptr<juce::Slider> dry;
    std::unique_ptr<juce::ComboBox> tails, drive;
    std::unique_ptr<juce::Slider> gain, noise;
    std::unique_ptr<juce::ComboBox> presetCombo;
    std::unique_ptr<juce::Label> labelMode, labelPreset, labelPhase, labelGain, labelDry, labelNoise, tapTempoLabel;
    std::unique_ptr<juce::ToggleButton> presetName, prevPreset, nextPreset, helpButton, closeButton;
    std::unique_ptr<juce::Label> labelHelpString, labelTooltip;
    std::array<std::unique_ptr<juce::Label>, aboutLabelCount> labelTitleLinks;
    std::unique_ptr<juce::HyperlinkButton> linkManual, linkHardware, linkPellister, linkKovalt;

    Patchkit::EditorSessionState* session = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RootComponent)
};
