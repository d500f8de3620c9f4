// Painting of the pedal face. paint runs its steps in a fixed order: the
// rules that bring the controls in line with the selections run on every
// paint, before the face is drawn.
#include "editor/RootComponent.h"

#include "look/ColourTheme.h"

namespace {
const juce::Rectangle<float> pedalBody{10.0f, 37.0f, 680.0f, 476.0f};
constexpr float pedalCornerRadius = 15.0f;
} // namespace

void RootComponent::paint(juce::Graphics& g)
{
    paintBackground(g);
    applySyncModeRules(g);
    applyTapTempoRules();
    applyPresetName();
    applyGlobalModeRules();
    paintFaceOrAboutPage(g);
    paintOutline(g);
    paintSplash(g);
}

void RootComponent::paintBackground(juce::Graphics& g)
{
    g.fillAll(Tarvel::Look::themeBackground());
}

void RootComponent::applySyncModeRules(juce::Graphics&) {}

void RootComponent::applyTapTempoRules() {}

void RootComponent::applyPresetName() {}

void RootComponent::applyGlobalModeRules() {}

void RootComponent::paintFaceOrAboutPage(juce::Graphics& g)
{
    g.setColour(Tarvel::Look::themePanel());
    g.fillRoundedRectangle(pedalBody, pedalCornerRadius);
    if (aboutPageOpen != 0)
        return;

    // Captions of the face's controls.
    g.setColour(Tarvel::Look::themeText());
    g.setFont(juce::Font(15.0f, juce::Font::bold));
    const struct { const char* text; juce::Component* control; } captions[] = {
        {"INTENSITY", intensity.get()}, {"SPEED", speed.get()}, {"VOLUME", volume.get()},
        {"DWELL", dwell.get()}, {"REVERB", reverb.get()},
    };
    for (const auto& c : captions)
        g.drawText(c.text, c.control->getBounds().translated(0, c.control->getHeight()).withHeight(20),
                   juce::Justification::centred);
    g.setFont(juce::Font(12.0f, juce::Font::bold));
    g.drawText("TREMOLO", tremoloBypass->getBounds().translated(0, 60).withHeight(16), juce::Justification::centred);
    g.drawText("REVERB", reverbBypass->getBounds().translated(0, 60).withHeight(16), juce::Justification::centred);
    g.drawText("HARM / CLASSIC", tremoloMode->getBounds().withSizeKeepingCentre(110, 16).translated(0, 32),
               juce::Justification::centred);
    g.drawText("BRIGHT / DARK", reverbMode->getBounds().withSizeKeepingCentre(110, 16).translated(0, 32),
               juce::Justification::centred);
    g.setFont(juce::Font(44.0f, juce::Font::bold));
    g.drawText("TARVEL", juce::Rectangle<int>(250, 410, 200, 50), juce::Justification::centred);
}

void RootComponent::paintOutline(juce::Graphics& g)
{
    juce::Path outline;
    outline.addRoundedRectangle(pedalBody, pedalCornerRadius);
    g.setColour(Tarvel::Look::themeText());
    g.strokePath(outline, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void RootComponent::paintSplash(juce::Graphics&) {}

void RootComponent::timerCallback()
{
    stopTimer();
}
