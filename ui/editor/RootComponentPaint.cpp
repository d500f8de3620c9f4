// Painting of the pedal face. paint runs its steps in a fixed order: the
// rules that bring the controls in line with the selections run on every
// paint, before the face is drawn. The drawing itself is the look's.
#include "editor/RootComponent.h"

#include "look/EnablingRules.h"
#include "look/PedalPainter.h"
#include "look/SplashFade.h"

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

void RootComponent::paintBackground(juce::Graphics& g) { Tarvel::Look::PedalPainter::paintBackground(g, *this); }

void RootComponent::applySyncModeRules(juce::Graphics& g) { Tarvel::Look::PedalPainter::applySyncMode(g, *this); }

void RootComponent::applyTapTempoRules() { Tarvel::Look::PedalPainter::applyTapTempo(*this); }

void RootComponent::applyPresetName() { Tarvel::Look::PedalPainter::applyPresetName(*this); }

void RootComponent::applyGlobalModeRules() { Tarvel::Look::applyEnablingRules(*this); }

void RootComponent::paintFaceOrAboutPage(juce::Graphics& g)
{
    Tarvel::Look::PedalPainter::paintFaceOrAboutPage(g, *this);
}

void RootComponent::paintOutline(juce::Graphics& g) { Tarvel::Look::PedalPainter::paintOutline(g, *this); }

void RootComponent::paintSplash(juce::Graphics& g) { Tarvel::Look::PedalPainter::paintSplash(g, *this); }

// The splash fade; its state lives in the processor's session record, so a
// reopened editor continues where the last one stopped.
void RootComponent::timerCallback()
{
    if (session == nullptr)
        return;
    if (!Tarvel::Look::advanceSplash(session->splashState))
        stopTimer();
    repaint(0, 0, getWidth(), getHeight());
}
