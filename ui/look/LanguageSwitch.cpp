/*
 * Rewrites the editor's texts from tables that mostly pair a component name with a member pointer
 * into TextTable. applyLanguage stores the number, makes that language current and then walks the
 * tables, so one row serves both languages. Controls are looked up by name, except the preset name
 * button and the About labels, which the view hands out directly. A control that is not found is
 * skipped, and the preset menu is rebuilt last, once the new texts are in force.
 */
#include "look/LanguageSwitch.h"

#include "look/TextTable.h"

#include "editor/EditorSettings.h"

namespace Tarvel::Look {
namespace {

using Slot = juce::String TextTable::*;

// The name must match the component's exactly, blanks included: one help row reads "Reverb " with
// a trailing blank.
struct NamedText {
    const char* component;
    Slot text;
};

// Help texts shown in the help area when the pointer enters a control.
const NamedText helpTexts[] = {
    {"Intensity", &TextTable::helpIntensity},
    {"Speed", &TextTable::helpSpeed},
    {"Volume", &TextTable::helpVolume},
    {"Dwell", &TextTable::helpDwell},
    {"Reverb ", &TextTable::helpReverb},
    {"Tremolo Bypass", &TextTable::helpTremoloBypass},
    {"Reverb Bypass", &TextTable::helpReverbBypass},
    {"Tremolo Mode", &TextTable::helpTremoloMode},
    {"Reverb Mode", &TextTable::helpReverbMode},
    {"Tap", &TextTable::helpTap},
    {"Sync Mode", &TextTable::helpSyncMode},
    {"FX Route", &TextTable::helpFxRoute},
    {"Tails", &TextTable::helpTails},
    {"Dry", &TextTable::helpDry},
    {"Drive", &TextTable::helpDrive},
    {"Gain", &TextTable::helpGain},
    {"Noise", &TextTable::helpNoise},
    {"Channel Mode", &TextTable::helpChannelMode},
    {"Phase", &TextTable::helpPhase},
    {"Global Mode", &TextTable::helpGlobalMode},
    {"prevPreset", &TextTable::helpPrevious},
    {"nextPreset", &TextTable::helpNext},
    {"?", &TextTable::helpHelpMenu},
    {"close", &TextTable::helpClose},
};

const NamedText labelTexts[] = {
    {"labelTooltip", &TextTable::textAboutDescription},
    {"labelHelpString", &TextTable::textHoverHint},
    {"labelMode", &TextTable::textModeLabel},
    {"labelPreset", &TextTable::textPresetLabel},
};

// In the order of the About labels.
const Slot aboutLabelTexts[LookView::aboutLabelCount] = {
    &TextTable::textCredits, &TextTable::textIdea,   &TextTable::textDevelopment,
    &TextTable::textLinks,   &TextTable::textMadeIn, &TextTable::textPoweredBy,
};

const NamedText linkTexts[] = {
    {"linkManual", &TextTable::textLinkManual},
    {"linkHardware", &TextTable::textLinkHardware},
    {"linkPellister", &TextTable::textLinkPellister},
    {"linkKovalt", &TextTable::textLinkKovalt},
};

// The position in items stands for the item id, so reordering a list would put texts on the wrong
// items.
struct ComboTexts {
    const char* component;
    std::initializer_list<Slot> items; // by item id, from 1
};

const ComboTexts comboTexts[] = {
    {"Global Mode", {&TextTable::itemOriginal, &TextTable::itemExtended}},
    {"Sync Mode", {&TextTable::itemFree, &TextTable::itemTap, &TextTable::itemDaw}},
    {"FX Route", {&TextTable::itemParallel, &TextTable::itemTtoR, &TextTable::itemRtoT}},
    {"Tails", {&TextTable::itemTailsOff, &TextTable::itemTailsOn}},
    {"Channel Mode", {&TextTable::itemMonoMono, &TextTable::itemMonoStereo, &TextTable::itemStereoStereo}},
};

const NamedText captionTexts[] = {
    {"labelPhase", &TextTable::textPhaseLabel},
    {"labelDry", &TextTable::textDryLabel},
    {"labelGain", &TextTable::textGainLabel},
    {"labelNoise", &TextTable::textNoiseLabel},
};

// Taking the array by reference lets N be deduced, so each table can have its own length.
template <size_t N> void setLabelTexts(const LookView& view, const TextTable& t, const NamedText (&rows)[N])
{
    for (const auto& row : rows)
        if (auto* label = view.find<juce::Label>(row.component))
            label->setText(t.*row.text, juce::dontSendNotification);
}

} // namespace

void applyLanguage(LookView& view, int language)
{
    // Without a settings file the language still changes, but the choice is not stored.
    if (auto* settings = view.settingsFile())
        settings->setValue(EditorSettings::languageKey, language);

    // Comes before texts() is read, because that gives the strings of the current language.
    selectLanguage(language);
    const auto& t = texts();

    for (const auto& row : helpTexts)
        if (auto* control = view.findControl(row.component))
            control->setHelpText(t.*row.text);
    // Its component name is the preset's, so no row of the table could find it.
    if (auto* presetName = view.presetNameButton())
        presetName->setHelpText(t.helpPreset);

    setLabelTexts(view, t, labelTexts);
    for (int i = 0; i < LookView::aboutLabelCount; ++i)
        if (auto* label = view.aboutLabel(i))
            label->setText(t.*aboutLabelTexts[i], juce::dontSendNotification);
    for (const auto& row : linkTexts)
        if (auto* link = view.find<juce::Button>(row.component))
            link->setButtonText(t.*row.text);

    // Renaming an item leaves the box showing the old text: selecting the
    // same id again redraws it; the change notification finds the value unchanged.
    for (const auto& combo : comboTexts) {
        auto* box = view.find<juce::ComboBox>(combo.component);
        if (box == nullptr)
            continue;
        // Read before the renaming: getSelectedId returns 0 once the box's text differs from its
        // item's, and the selection would be lost below.
        const int selected = box->getSelectedId();
        // Raised before each lookup, so the three Sync Mode texts go to ids 1, 2 and 3; an id the
        // box lacks is passed over while the count goes on.
        int id = 0;
        for (auto slot : combo.items)
            if (box->indexOfItemId(++id) >= 0)
                box->changeItemText(id, t.*slot);
        box->setSelectedId(selected, juce::sendNotificationAsync);
    }

    setLabelTexts(view, t, captionTexts);
    view.rebuildPresetMenu();
}

} // namespace Tarvel::Look
