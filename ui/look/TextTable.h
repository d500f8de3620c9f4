// Every language-dependent text of the editor: help texts of the controls,
// About page labels and links, the items of the preset and help menus, the
// combo box items and the bottom-row captions. One table with static storage,
// empty until a language is selected, replaced as a whole by selectLanguage.
// Message thread only.
#pragma once

#include <juce_core/juce_core.h>

namespace Tarvel::Look {

// The settings file's "language" values: 0 is Spanish, anything else English.
enum Language { spanish = 0, english = 1 };

struct TextTable {
    // Help texts of the controls.
    juce::String helpIntensity, helpSpeed, helpVolume, helpDwell, helpReverb;
    juce::String helpTremoloBypass, helpReverbBypass, helpTremoloMode, helpReverbMode, helpTap;
    juce::String helpSyncMode, helpFxRoute, helpTails, helpDry, helpDrive, helpGain, helpNoise;
    juce::String helpChannelMode, helpPhase, helpGlobalMode;
    juce::String helpPreset, helpPrevious, helpNext, helpHelpMenu, helpClose;

    // Labels and links.
    juce::String textHoverHint, textAboutDescription, textCredits, textIdea, textDevelopment, textLinks;
    juce::String textLinkManual, textLinkHardware, textLinkPellister, textLinkKovalt, textMadeIn, textPoweredBy;
    juce::String textPresetLabel, textModeLabel, textPhaseLabel, textDryLabel, textGainLabel, textNoiseLabel;

    // Preset menu action items, in menu order.
    juce::String menuOpenPresetsFolder, menuSaveAsDefault, menuCopy, menuPaste, menuRandomize, menuSaveAs;

    // Help menu.
    juce::String menuHelpWindow, menuUserManual, menuLanguage, menuSpanish, menuEnglish, menuColorTheme;
    juce::String menuPink, menuBlack, menuRed, menuBlue, menuGreen, menuAbout;

    // Combo box items, by box and item id.
    juce::String itemOriginal, itemExtended;
    juce::String itemFree, itemTap, itemDaw;
    juce::String itemParallel, itemTtoR, itemRtoT;
    juce::String itemTailsOff, itemTailsOn;
    juce::String itemMonoMono, itemMonoStereo, itemStereoStereo;
};

inline constexpr int textSlotCount = 74;

// The texts of the language last selected (all empty before the first).
const TextTable& texts();

// Fills every slot with the texts of language (0 Spanish, otherwise English).
void selectLanguage(int language);

} // namespace Tarvel::Look
