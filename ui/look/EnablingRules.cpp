/*
 * Turns the current selections into enabled states, looking the controls up by name on each call
 * and keeping no state. The Global Mode picks the branch; only the extended branch also reads the
 * routing, the drive and the channel mode. Whole controls are handled first, single combo items
 * last, and a name that finds nothing is skipped.
 */
#include "look/EnablingRules.h"

namespace Tarvel::Look {
namespace {

// The two modes are item indices, counted from 0, while the constants ending in ItemId are combo
// ids, counted from 1.
constexpr int original = 0;
constexpr int extended = 1;
constexpr int dawItemId = 3;      // "Sync Mode"
constexpr int rToTItemId = 3;     // "FX Route"
constexpr int driveOffItemId = 1; // "Drive"

void enable(const LookView& view, std::initializer_list<const char*> names, bool enabled)
{
    for (const char* name : names)
        if (auto* c = view.findControl(name))
            c->setEnabled(enabled);
}

void enableItem(const LookView& view, const char* comboName, int itemId, bool enabled)
{
    if (auto* box = view.find<juce::ComboBox>(comboName))
        box->setItemEnabled(itemId, enabled);
}

int selectedIndex(const LookView& view, const char* comboName)
{
    auto* box = view.find<juce::ComboBox>(comboName);
    return box != nullptr ? box->getSelectedItemIndex() : -1;
}

bool isOn(const LookView& view, const char* buttonName)
{
    auto* button = view.find<juce::Button>(buttonName);
    return button != nullptr && button->getToggleState();
}

} // namespace

void applyEnablingRules(LookView& view)
{
    const int globalMode = selectedIndex(view, "Global Mode");
    if (globalMode == original) {
        enable(view, {"Dry", "labelDry", "labelGain", "Noise", "labelNoise", "Channel Mode", "Phase", "labelPhase"},
               false);
        enable(view, {"Gain"}, true);
    } else if (globalMode == extended) {
        // In parallel with the tremolo running, the tremolo is the dry path.
        const bool dryUsed = !(selectedIndex(view, "FX Route") == 0 && isOn(view, "Tremolo Bypass"));
        // Index 0 is the item with id 1, driveOffItemId; any other index counts as drive on.
        const bool driveOn = selectedIndex(view, "Drive") != 0;
        const bool stereo = selectedIndex(view, "Channel Mode") != 0;
        enable(view, {"Dry", "labelDry"}, dryUsed);
        enable(view, {"Gain", "labelGain"}, driveOn);
        enable(view, {"Noise", "Channel Mode"}, true);
        enable(view, {"Phase", "labelPhase"}, stereo);
    } else {
        // Also reached with -1, when the box is missing or has nothing selected; everything then
        // keeps its last state.
        return;
    }
    const bool all = globalMode == extended;
    enableItem(view, "Sync Mode", dawItemId, all);
    enableItem(view, "FX Route", rToTItemId, all);
    enableItem(view, "Drive", driveOffItemId, all);
}

} // namespace Tarvel::Look
