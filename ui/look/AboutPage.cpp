/*
 * Swaps the pedal's controls for the About page's and back by changing visibility alone; no
 * control is created or destroyed. Both directions set the view's open flag, switch the two groups
 * of controls and ask for a repaint. Controls are looked up by component name, and a name that
 * finds nothing is skipped silently, so a renamed control must be renamed in these lists too.
 */
#include "look/AboutPage.h"

namespace Tarvel::Look {
namespace {

// The face's controls that give way to the About page ("Tap" is handled apart).
const char* const faceControls[] = {
    "Intensity",     "Speed",        "Volume",      "Dwell",     "Reverb ",
    "prevPreset",    "nextPreset",   "?",           "labelMode", "labelPreset",
    "Global Mode",   "Sync Mode",    "FX Route",    "Tails",     "Dry",
    "Channel Mode",  "Phase",        "labelPhase",  "labelDry",  "Tremolo Bypass",
    "Reverb Bypass", "Tremolo Mode", "Reverb Mode",
};

const char* const aboutControls[] = {
    "close", "labelTooltip", "linkManual", "linkHardware", "linkPellister", "linkKovalt",
};

// Zero-based item index, so this is the second entry of the "Sync Mode" box.
constexpr int tapSyncMode = 1;

void showFace(LookView& view, bool shown)
{
    for (const char* name : faceControls)
        if (auto* c = view.findControl(name))
            c->setVisible(shown);
    if (auto* presetName = view.presetNameButton())
        presetName->setVisible(shown);
}

void showAbout(LookView& view, bool shown)
{
    for (const char* name : aboutControls)
        if (auto* c = view.findControl(name))
            c->setVisible(shown);
    for (int i = 0; i < LookView::aboutLabelCount; ++i)
        if (auto* label = view.aboutLabel(i))
            label->setVisible(shown);
}

} // namespace

void openAboutPage(LookView& view)
{
    view.setAboutPageOpen(true);
    showFace(view, false);
    if (auto* tap = view.findControl("Tap"))
        tap->setVisible(false);
    showAbout(view, true);
    view.face().repaint();
}

void closeAboutPage(LookView& view)
{
    view.setAboutPageOpen(false);
    showFace(view, true);
    auto* syncMode = view.find<juce::ComboBox>("Sync Mode");
    // Decided from the current selection: index 1 shows "Tap", while index 0, no selection (-1) or
    // a missing box leaves it hidden.
    if (auto* tap = view.findControl("Tap"))
        tap->setVisible(syncMode != nullptr && syncMode->getSelectedItemIndex() == tapSyncMode);
    showAbout(view, false);
    view.face().repaint();
}

} // namespace Tarvel::Look
