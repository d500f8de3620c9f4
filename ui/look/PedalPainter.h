// Painting the main component. paint runs the steps in this order; the rule
// steps bring the controls in line with the current selections on every
// paint (they draw nothing themselves). Each step is callable on its own.
// Message thread only.
#pragma once

#include "look/LookView.h"

namespace Tarvel::Look::PedalPainter {

void paint(juce::Graphics& g, LookView& view);

// 1. The whole component in the background colour.
void paintBackground(juce::Graphics& g, LookView& view);
// 2. With Sync Mode "Tap" or "DAW": the sync marking, and the Speed knob
//    snaps to multiples of 25 without a value bubble; with "Free" it turns
//    freely and shows its value.
void applySyncMode(juce::Graphics& g, LookView& view);
// 3. "Tap" and its tempo label ("NNN bpm") only in Sync Mode "Tap" with the About page closed.
void applyTapTempo(LookView& view);
// 4. The preset name button takes the name of the current preset list entry.
void applyPresetName(LookView& view);
// 5. The enabling rules of the Global Mode (applyEnablingRules).
// 6. The About page, or the pedal artwork.
void paintFaceOrAboutPage(juce::Graphics& g, LookView& view);
// 7. The pedal's outline.
void paintOutline(juce::Graphics& g, LookView& view);
// 8. The start-up splash over everything, while it runs.
void paintSplash(juce::Graphics& g, LookView& view);

// The tempo label's text for a "Tap Tempo" value: its integer part and " bpm".
juce::String tapTempoText(double bpm);

} // namespace Tarvel::Look::PedalPainter
