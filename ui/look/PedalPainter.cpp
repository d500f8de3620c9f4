/*
 * Draws the component from back to front: background, sync marking, pedal artwork or About page,
 * outline, splash. Between these layers, paint adjusts the Speed knob, the tap controls, the
 * preset name and the enabled states to the current selections. Nothing is remembered here between
 * calls: selections come from the controls, preset and splash state from the session record, which
 * may be null.
 */
#include "look/PedalPainter.h"

#include "look/Artwork.h"
#include "look/BuildInfo.h"
#include "look/ColourTheme.h"
#include "look/EnablingRules.h"
#include "look/SplashFade.h"

#include "presets/PresetManager.h"

namespace Tarvel::Look::PedalPainter {
namespace {

const juce::Rectangle<float> pedalBody{10.0f, 37.0f, 680.0f, 476.0f};
constexpr float pedalCornerRadius = 15.0f;
const juce::Rectangle<float> splashBox{235.0f, 313.0f, 230.0f, 190.0f};

constexpr int freeSyncMode = 0;
constexpr int tapSyncMode = 1;
constexpr int valueBubbleHideMilliseconds = 2000;
constexpr double syncedSpeedStep = 25.0;

// Gives -1 for a missing box or no selection, which equals neither freeSyncMode nor tapSyncMode.
int selectedIndex(const LookView& view, const char* comboName)
{
    auto* box = view.find<juce::ComboBox>(comboName);
    return box != nullptr ? box->getSelectedItemIndex() : -1;
}

juce::Font plainFont(float height)
{
    return juce::Font(height, juce::Font::plain);
}

} // namespace

juce::String tapTempoText(double bpm)
{
    // The cast cuts the fraction off instead of rounding: 119.9 shows as "119 bpm".
    return juce::String((juce::int64)bpm) + " bpm";
}

void paint(juce::Graphics& g, LookView& view)
{
    // Must come first, as fillAll would paint over whatever had been drawn.
    paintBackground(g, view);
    applySyncMode(g, view);
    applyTapTempo(view);
    applyPresetName(view);
    applyEnablingRules(view);
    paintFaceOrAboutPage(g, view);
    paintOutline(g, view);
    paintSplash(g, view);
}

void paintBackground(juce::Graphics& g, LookView&)
{
    g.fillAll(themeBackground());
}

void applySyncMode(juce::Graphics& g, LookView& view)
{
    const bool synced = selectedIndex(view, "Sync Mode") != freeSyncMode;
    if (synced) {
        g.setColour(themeText());
        fillArtwork(g, placedSyncMarking());
    }
    auto* speed = view.find<juce::Slider>("Speed");
    if (speed == nullptr)
        return;
    // Only a real change of step touches the knob: setting its range repaints it.
    const double step = synced ? syncedSpeedStep : 0.0;
    if (speed->getInterval() != step || speed->getMinimum() != 0.0 || speed->getMaximum() != 100.0)
        speed->setRange(0.0, 100.0, step);
    speed->setPopupDisplayEnabled(!synced, !synced, &view.face(), valueBubbleHideMilliseconds);
}

void applyTapTempo(LookView& view)
{
    const bool shown = selectedIndex(view, "Sync Mode") == tapSyncMode && !view.isAboutPageOpen();
    auto* tap = view.findControl("Tap");
    auto* label = view.find<juce::Label>("TapTempoLabel");
    if (tap != nullptr)
        tap->setVisible(shown);
    if (label == nullptr)
        return;
    label->setVisible(shown);
    if (shown)
        if (auto* tempo = view.find<juce::Slider>("Tap Tempo"))
            label->setText(tapTempoText(tempo->getValue()), juce::dontSendNotification);
}

void applyPresetName(LookView& view)
{
    auto* session = view.sessionState();
    auto* button = view.presetNameButton();
    if (session == nullptr || button == nullptr)
        return;
    // A randomise's values are no list entry's; they keep their own name.
    if (session->randomPresetShown) {
        button->setName(Presets::randomPresetName);
        return;
    }
    // With -1 no list entry is current, so the button keeps its name.
    if (session->currentPresetIndex == -1)
        return;
    // An index outside the list (the list was rebuilt smaller) keeps the name shown.
    const auto name = view.presetListName(session->currentPresetIndex);
    if (name.isNotEmpty())
        button->setName(name);
}

void paintFaceOrAboutPage(juce::Graphics& g, LookView& view)
{
    if (!view.isAboutPageOpen()) {
        g.setColour(themeText());
        fillArtwork(g, placedPedalFace());
        return;
    }

    // The panel colours of the themes are opaque, so this covers any sync marking drawn earlier
    // inside the pedal body.
    g.setColour(themePanel());
    g.fillRoundedRectangle(pedalBody, pedalCornerRadius);
    g.setColour(themeText());
    fillArtwork(g, placedAboutTitle());
    fillArtwork(g, placedAboutMiddle());
    const auto corner = placedAboutCorner();
    fillArtwork(g, corner);

    // Version and build centred under the corner art, just above its bottom edge.
    const auto b = corner.getBounds();
    // The text box is 150 wide, so taking off 75 centres it on the art, whose left edge is at 40:
    // a width of 100 gives x = 15 and a centre of 90.
    const int x = (int)(40.0f + b.getWidth() / 2.0f - 75.0f);
    // The height all but cancels out: 100.5 gives 100.5 + 382 - 2 = 480.5, cut to 480. The build
    // line follows 13 pixels lower.
    const int y = (int)(b.getHeight() + (float)(int)(483.0f - b.getHeight()) - 2.0f);
    g.setFont(plainFont(12.0f));
    g.drawText(versionText, x, y, 150, 20, juce::Justification::centred);
    g.drawText(buildText, x, y + 13, 150, 20, juce::Justification::centred);

    fillArtwork(g, placedPoweredByOnAboutPage());
}

void paintOutline(juce::Graphics& g, LookView&)
{
    juce::Path outline;
    // Same rectangle and corner radius as the About panel, so the 2-pixel stroke runs along its
    // edge, one pixel to either side.
    outline.addRoundedRectangle(pedalBody, pedalCornerRadius);
    g.setColour(themeText());
    g.strokePath(outline, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void paintSplash(juce::Graphics& g, LookView& view)
{
    auto* session = view.sessionState();
    if (session == nullptr || !session->splashState.splashActive)
        return;
    // A splash counter of 300 gives a fade of 0.5 and so a byte of 128; box, logo and text share
    // it and fade together.
    const auto alpha = (juce::uint8)splashAlphaByte(session->splashState);

    g.setColour(themeBackground().withAlpha(alpha));
    g.fillRoundedRectangle(splashBox, pedalCornerRadius);

    const auto logo = placedPoweredByOnSplash();
    const auto ink = themeText().withAlpha(alpha);
    g.setColour(ink);
    fillArtwork(g, logo);
    // The text box starts 30 above the logo's top and is 25 high, leaving a gap of 5: a logo 60
    // high begins at 413, the text at 383.
    const int textY = (int)(473.0f - logo.getBounds().getHeight()) - 30;
    g.setFont(plainFont(22.0f));
    g.drawText("Powered by", 235, textY, 230, 25, juce::Justification::centred);
}

} // namespace Tarvel::Look::PedalPainter
