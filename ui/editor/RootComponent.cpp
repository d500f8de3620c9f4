/*
 * Builds the editor's face: createControls() makes the controls at fixed positions, names them and
 * attaches look-and-feels and listeners, and the constructor then sets the preset controls and the
 * preset manager on top of them. Component names carry meaning, since both the look-and-feels and
 * the find functions go by them. Hovering reaches mouseEnter(), which copies a control's help text
 * into the help area. The face has a fixed width and one of two heights, which resized() enforces
 * according to helpWindowState.
 */
#include "editor/RootComponent.h"

#include "editor/EditorGlobals.h"
#include "look/ColourTheme.h"

#include "PlatformFolders.h"
#include "presets/PresetFolders.h"

namespace {

constexpr juce::uint32 helpAreaBackground = 0xFF8A6E88;
const char* const hoverInstruction = "HELP: Hover over the controls to display the help.";

// Addresses of the About links (the manual link falls back to the download page).
const char* const hardwarePedalUrl = "https://www.pellister.com/tarvel";
const char* const pellisterUrl = "https://www.pellister.com";
const char* const kovaltUrl = "https://www.kovalt.com";
const char* const manualDownloadUrl = "https://www.kovalt.com/downloads/tarvel";

} // namespace

// The member owns the control; the returned pointer is only for further set-up. Each control is
// added in front of the earlier ones, so the order of calls decides what lies on top where bounds
// overlap.
template <typename T>
T* RootComponent::add(std::unique_ptr<T>& member, const juce::String& name, juce::Rectangle<int> bounds)
{
    member = std::make_unique<T>();
    member->setName(name);
    member->setBounds(bounds);
    addAndMakeVisible(*member);
    return member.get();
}

// The order matters: the preset controls need the presetName button that createControls() makes,
// and the preset manager needs the preset controls.
RootComponent::RootComponent()
{
    // Timer callbacks arrive on the message thread, so none can run before this constructor has
    // returned.
    startTimer(30);
    createControls();
    presetControls = std::make_unique<Tarvel::Presets::ComponentPresetControls>(*this, *presetName);
    presets = std::make_unique<Tarvel::Presets::PresetManager>(*presetControls, Tarvel::Presets::presetsFolder());
    presets->setMenuLookAndFeel(&lnfPreset);
    // Comes before the menu is built, so that the first menu can already list the factory presets.
    presets->installFactoryPresets();
    presets->buildPresetMenu();
    // add() makes every control visible, so hiding has to come after createControls().
    setStartVisibility();
    // The size change calls resized(), which picks the height again from helpWindowState.
    setSize(faceWidth, faceHeightWithHelp);
}

// The controls are declared after the look-and-feels, so they go first.
RootComponent::~RootComponent() = default;

juce::File RootComponent::manualsFolder()
{
    const auto common = Tarvel::Platform::commonApplicationDataFolder();
    // An empty File is not a directory, so an unknown folder sends the manual link to the download
    // page.
    if (common == juce::File())
        return {};
    return common.getChildFile("Kovalt").getChildFile("Tarvel").getChildFile("Manuals");
}

void RootComponent::setUpKnob(juce::Slider& knob, double doubleClickValue)
{
    knob.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    // The value bubble shows while dragging and while hovering, for 2000 ms in the latter case.
    // Passing this as parent makes it a child of the face instead of a window on the desktop.
    knob.setPopupDisplayEnabled(true, true, this, 2000);
    knob.setNumDecimalPlacesToDisplay(2);
    // The interval 0 makes the value continuous; only its display is rounded, so 33.333 shows as
    // 33.33.
    knob.setRange(0.0, 100.0, 0.0);
    knob.setDoubleClickReturnValue(true, doubleClickValue);
    knob.addListener(this);
    // The true also reports events from the knob's child components, which mouseEnter() traces
    // back to the knob.
    knob.addMouseListener(this, true);
}

void RootComponent::setUpComboBox(juce::ComboBox& box, const juce::StringArray& items)
{
    // Ids start at 1 because JUCE keeps 0 for "nothing selected": Free, Tap and DAW become 1, 2
    // and 3. Reordering a list therefore changes what its ids mean.
    for (int i = 0; i < items.size(); ++i)
        box.addItem(items[i], i + 1);
    box.setEditableText(false);
    box.setScrollWheelEnabled(true);
    // Empty text matches no item, so the box starts without a selection instead of on its first
    // item.
    box.setText({}, juce::sendNotificationAsync);
    box.addListener(this);
    box.addMouseListener(this, true);
}

void RootComponent::setUpCaption(juce::Label& label)
{
    label.setFont(juce::Font(10.0f, juce::Font::plain));
    label.setJustificationType(juce::Justification::horizontallyCentred);
    // drawLabel() of the look-and-feel set below draws in the theme's ink and does not read this
    // colour.
    label.setColour(juce::Label::textColourId, juce::Colours::black);
    label.setLookAndFeel(&lnf3);
}

void RootComponent::setUpAboutLabel(juce::Label& label, float fontHeight, bool bold, juce::Justification justification)
{
    label.setFont(juce::Font(fontHeight, bold ? juce::Font::bold : juce::Font::plain));
    label.setJustificationType(justification);
    // Copies the ink of the theme current at this moment; a later theme change does not alter the
    // stored colour.
    label.setColour(juce::Label::textColourId, Tarvel::Look::themeText());
}

void RootComponent::setUpLink(juce::HyperlinkButton& link)
{
    // The false keeps the font at 16 px; otherwise JUCE would fit it to the button's height.
    link.setFont(juce::Font(16.0f, juce::Font::plain), false, juce::Justification::centred);
    link.setColour(juce::HyperlinkButton::textColourId, juce::Colours::black);
}

// Bounds are in the face's own pixels. Drive, Gain, Noise and two captions share the left end of
// the bottom row, so they must not all be shown at once; setStartVisibility() hides all five.
void RootComponent::createControls()
{
    using R = juce::Rectangle<int>;
    // The five knobs.
    const struct { std::unique_ptr<juce::Slider>* member; const char* name; R bounds; double reset; } knobs[] = {
        {&intensity, "Intensity", {50, 42, 110, 110}, 50.0},
        {&speed, "Speed", {172, 174, 110, 110}, 50.0},
        {&volume, "Volume", {295, 42, 110, 110}, 80.0},
        {&dwell, "Dwell", {417, 174, 110, 110}, 50.0},
        {&reverb, "Reverb ", {540, 42, 110, 110}, 50.0},
    };
    // The table holds pointers to the members, so add() fills them in place. Double-clicking
    // returns Volume to 80 and the others to 50. The space at the end of "Reverb " is part of that
    // knob's name.
    for (const auto& k : knobs) {
        auto* knob = add(*k.member, k.name, k.bounds);
        setUpKnob(*knob, k.reset);
        knob->setLookAndFeel(&lnf1);
    }

    // Help area and the About page's texts and links.
    add(labelHelpString, "labelHelpString", {20, 560, 660, 81});
    // This is the height at which layoutHelpText() starts; longer texts come out smaller, down to
    // 10 px.
    labelHelpString->setFont(juce::Font(20.0f, juce::Font::plain));
    labelHelpString->setJustificationType(juce::Justification::topLeft);
    labelHelpString->setColour(juce::Label::textColourId, juce::Colours::black);
    labelHelpString->setColour(juce::TextEditor::backgroundColourId, juce::Colour(helpAreaBackground));
    // Shown until the mouse first enters a control that has a help text.
    labelHelpString->setText(hoverInstruction, juce::dontSendNotification);
    labelHelpString->setLookAndFeel(&lnf2);

    add(labelTooltip, "labelTooltip", {20, 112, 658, 80});
    setUpAboutLabel(*labelTooltip, 16.0f, false, juce::Justification::topLeft);

    const R titleLinkBounds[aboutLabelCount] = {{225, 200, 250, 36}, {225, 236, 250, 18}, {225, 256, 250, 18},
                                                     {225, 276, 250, 36}, {225, 482, 250, 18}, {550, 390, 250, 18}};
    // Entries 0 and 3 are the bold 29 px headings; the others are plain 16 px lines, and entry 5
    // alone is left-aligned.
    const auto addTitleLink = [&](int i) {
        add(labelTitleLinks[(size_t) i], "labelTitleLinks", titleLinkBounds[i]);
        const bool isTitle = i == 0 || i == 3;
        setUpAboutLabel(*labelTitleLinks[(size_t) i], isTitle ? 29.0f : 16.0f, isTitle,
                        i == 5 ? juce::Justification::topLeft : juce::Justification::horizontallyCentred);
    };
    for (int i = 0; i < 4; ++i) // "Credits", the two credits, "Links"
        addTitleLink(i);
    add(linkManual, "linkManual", {225, 312, 250, 18});
    add(linkHardware, "linkHardware", {225, 332, 250, 18});
    add(linkPellister, "linkPellister", {225, 352, 250, 18});
    add(linkKovalt, "linkKovalt", {225, 372, 250, 18});
    for (auto* link : {linkManual.get(), linkHardware.get(), linkPellister.get(), linkKovalt.get()})
        setUpLink(*link);
    const auto manuals = manualsFolder();
    // Decided once, while the face is built: a manuals folder that appears later is not noticed by
    // this editor.
    linkManual->setURL(manuals.isDirectory() ? juce::URL(manuals) : juce::URL(manualDownloadUrl));
    linkHardware->setURL(juce::URL(hardwarePedalUrl));
    linkPellister->setURL(juce::URL(pellisterUrl));
    linkKovalt->setURL(juce::URL(kovaltUrl));
    addTitleLink(4); // "Made in Argentina"
    addTitleLink(5); // "Powered by"

    // Footswitches and mode levers.
    for (auto* member : {&tremoloBypass, &reverbBypass}) {
        // The member's address tells which of the two is being built. The names must stay equal to
        // those in isFootswitch(), or the button loses its drawing.
        auto* footswitch = add(*member, member == &tremoloBypass ? "Tremolo Bypass" : "Reverb Bypass",
                               member == &tremoloBypass ? R(75, 420, 125, 60) : R(500, 420, 125, 60));
        // The switch reacts when the mouse goes down, not when it is released.
        footswitch->setTriggeredOnMouseDown(true);
        footswitch->setLookAndFeel(&lnf2);
    }
    for (auto* member : {&tremoloMode, &reverbMode}) {
        auto* lever = add(*member, member == &tremoloMode ? "Tremolo Mode" : "Reverb Mode",
                          member == &tremoloMode ? R(94, 219, 23, 40) : R(584, 219, 23, 40));
        lever->setTriggeredOnMouseDown(true);
        lever->setColour(juce::ToggleButton::textColourId, juce::Colours::black);
        // inkOf() finds this colour on the lever and keeps the handle's outline black in every
        // theme.
        lever->setColour(juce::ToggleButton::tickColourId, juce::Colours::black);
        lever->setLookAndFeel(&lnf1);
    }

    // Mode and preset bar.
    setUpCaption(*add(labelMode, "labelMode", {20, 523, 71, 27}));
    setUpComboBox(*add(globalMode, "Global Mode", {91, 523, 80, 27}), {"Original", "Extended"});
    globalMode->setLookAndFeel(&lnf1);
    setUpCaption(*add(labelPreset, "labelPreset", {132, 0, 66, 27}));
    // Has no area and is hidden at the start; the presetName button takes the visible place in the
    // bar.
    add(presetCombo, "preset", {});
    presetCombo->setEditableText(false);
    presetCombo->setScrollWheelEnabled(true);
    presetCombo->setText({}, juce::sendNotificationAsync);
    presetCombo->addListener(this);
    // Created without a name because the look-and-feel shows a button's name as its text, and this
    // one is named after the preset.
    add(presetName, "", {198, 0, 320, 27});
    presetName->setTriggeredOnMouseDown(true);
    presetName->setLookAndFeel(&lnfPreset);
    // The names "prevPreset" and "nextPreset" select the arrow icons in drawIconButton().
    add(prevPreset, "prevPreset", {518, 0, 25, 27})->setLookAndFeel(&lnf3);
    add(nextPreset, "nextPreset", {543, 0, 25, 27})->setLookAndFeel(&lnf3);
    add(helpButton, "?", {645, 0, 35, 27});
    helpButton->setTriggeredOnMouseDown(true);
    helpButton->setLookAndFeel(&lnfPreset);

    // Bottom-row captions. They share their knob's bounds: the caption takes
    // the left of the bar, the knob is drawn at its right end.
    for (auto* caption : {add(labelPhase, "labelPhase", {247, 523, 76, 27}), add(labelGain, "labelGain", {0, 523, 68, 27}),
                          add(labelDry, "labelDry", {519, 523, 64, 27}), add(labelNoise, "labelNoise", {0, 523, 76, 27})}) {
        setUpCaption(*caption);
        // Has to follow setUpCaption(), which centres the text.
        caption->setJustificationType(juce::Justification::centredLeft);
    }

    // Tap tempo: the label, the hidden tempo holder and the tap button.
    add(tapTempoLabel, "TapTempoLabel", {195, 339, 65, 20});
    tapTempoLabel->setFont(juce::Font(14.0f, juce::Font::plain));
    tapTempoLabel->setJustificationType(juce::Justification::horizontallyCentred);
    tapTempoLabel->setText("Color", juce::dontSendNotification);
    tapTempoLabel->setColour(juce::Label::textColourId, Tarvel::Look::themeText());
    add(tapTempo, "Tap Tempo", {0, 0, 50, 50});
    // The hidden slider serves as a value that limits itself and reports changes: setting 600
    // stores 500.
    tapTempo->setRange(20.0, 500.0, 0.0);
    tapTempo->setSliderStyle(juce::Slider::RotaryVerticalDrag);
    tapTempo->setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    tapTempo->addListener(this);
    tapTempo->setLookAndFeel(&lnf2);
    add(tap, "Tap", {207, 319, 40, 20})->setLookAndFeel(&lnf3);

    // The bottom row of extended controls.
    setUpComboBox(*add(syncMode, "Sync Mode", {195, 523, 52, 27}), {"Free", "Tap", "DAW"});
    setUpComboBox(*add(fxRoute, "FX Route", {451, 523, 68, 27}), {"Parallel", "T->R", "R->T"});
    setUpComboBox(*add(tails, "Tails", {583, 523, 72, 27}), {"Tails Off", "Tails On"});
    setUpKnob(*add(dry, "Dry", {519, 523, 64, 27}), 50.0);
    setUpComboBox(*add(drive, "Drive", {0, 523, 72, 27}), {"Drive Off", "Drive 1", "Drive 2", "Drive 3"});
    setUpKnob(*add(gain, "Gain", {0, 523, 68, 27}), 30.0);
    setUpKnob(*add(noise, "Noise", {0, 523, 76, 27}), 50.0);
    setUpComboBox(*add(channelMode, "Channel Mode", {323, 523, 128, 27}),
                  {"Mono->Mono", "Mono->Stereo", "Stereo->Stereo"});
    // Like Dry, Gain and Noise, this knob is created after the caption with the same bounds, so it
    // lies in front and receives the mouse.
    setUpKnob(*add(phase, "Phase", {247, 523, 76, 27}), 50.0);
    for (auto* box : {syncMode.get(), fxRoute.get(), tails.get(), drive.get(), channelMode.get()})
        box->setLookAndFeel(&lnf1);
    for (auto* knob : {dry.get(), gain.get(), noise.get(), phase.get()})
        knob->setLookAndFeel(&lnf2);

    add(closeButton, "close", {661, 47, 19, 19});
    closeButton->setColour(juce::ToggleButton::textColourId, juce::Colours::black);
    // Keeps the cross black in every theme, through inkOf().
    closeButton->setColour(juce::ToggleButton::tickColourId, juce::Colours::black);
    closeButton->setLookAndFeel(&lnf3);

    // Buttons are listened to; buttons with a help text also report hovering.
    for (auto* button : {tremoloBypass.get(), reverbBypass.get(), tremoloMode.get(), reverbMode.get(), tap.get(),
                         presetName.get(), prevPreset.get(), nextPreset.get(), helpButton.get(), closeButton.get()}) {
        button->addListener(this);
        button->addMouseListener(this, true);
    }
}

void RootComponent::setStartVisibility()
{
    for (auto* hidden : std::initializer_list<juce::Component*>{
             tapTempo.get(), drive.get(), gain.get(), noise.get(), presetCombo.get(), labelGain.get(),
             labelNoise.get(), closeButton.get(), labelTooltip.get(), linkManual.get(), linkHardware.get(),
             linkPellister.get(), linkKovalt.get()})
        hidden->setVisible(false);
    for (auto& label : labelTitleLinks)
        label->setVisible(false);
}

// The state is not owned. The preset manager receives the addresses of two of its fields, so the
// object has to stay alive while they are in use.
void RootComponent::setSessionState(Patchkit::EditorSessionState* state)
{
    session = state;
    if (state != nullptr)
        presets->setPresetIndexSource(&state->currentPresetIndex, &state->randomPresetShown);
}

void RootComponent::resized()
{
    // Puts back the fixed size whatever size was asked for. This calls resized() once more at
    // most, because setting the same bounds again changes nothing and JUCE then sends no further
    // call.
    setBounds(getX(), getY(), faceWidth, helpWindowState != 0 ? faceHeightWithHelp : faceHeight);
    // Only marks the layout as out of date; no child is moved here.
    relayoutPending = true;
}

// Called for the controls that were given this component as mouse listener. If no part on the way
// up has a help text, the previous text stays.
void RootComponent::mouseEnter(const juce::MouseEvent& event)
{
    // The hovered part may be a child of a control (a combo box's label):
    // the help text is the nearest one on the way up to this component.
    for (auto* c = event.eventComponent; c != nullptr && c != this; c = c->getParentComponent()) {
        const auto text = c->getHelpText();
        if (text.isNotEmpty()) {
            labelHelpString->setText(text, juce::dontSendNotification);
            return;
        }
    }
}

// The preset button is left out because it bears the preset's name: a preset called "Volume" could
// otherwise be found in place of the knob.
juce::Component* RootComponent::findControl(const juce::String& name) const
{
    // The preset name button is reached through presetNameButton() only.
    return Tarvel::Presets::findControlByName(*this, name, presetName.get());
}

juce::Label* RootComponent::aboutLabel(int index) const
{
    // An index out of range gives null, so callers can probe without knowing the count.
    return index >= 0 && index < aboutLabelCount ? labelTitleLinks[(size_t) index].get() : nullptr;
}

juce::String RootComponent::presetListName(int index) const
{
    const auto& list = presets->presetList();
    // An index out of range, negative ones included, gives an empty string. The name is returned
    // as a copy, so it stays valid when the list changes.
    return index >= 0 && (size_t) index < list.size() ? list[(size_t) index].name : juce::String();
}

void RootComponent::rebuildPresetMenu()
{
    presets->buildPresetMenu();
}

juce::Slider* RootComponent::findSlider(const juce::String& name) const
{
    // Null when the name is unknown or belongs to another kind of control: "Drive" is a combo box,
    // so it is no result here. The three functions below work the same way.
    return dynamic_cast<juce::Slider*>(findControl(name));
}

juce::Button* RootComponent::findButton(const juce::String& name) const
{
    return dynamic_cast<juce::Button*>(findControl(name));
}

juce::ComboBox* RootComponent::findComboBox(const juce::String& name) const
{
    return dynamic_cast<juce::ComboBox*>(findControl(name));
}

juce::Label* RootComponent::findLabel(const juce::String& name) const
{
    // The About labels all share the name "labelTitleLinks", so a name cannot tell them apart;
    // aboutLabel() reaches them by index.
    return dynamic_cast<juce::Label*>(findControl(name));
}
