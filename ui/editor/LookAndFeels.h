// The editor's four look-and-feels. They draw in the theme colours read at
// draw time and pick a control's drawing by its component name.
//   otherLookAndFeel   knobs, mode levers, combo boxes (LnF1)
//   otherLookAndFeel2  footswitches, bottom-row knobs, help area (LnF2)
//   otherLookAndFeel3  captions, tap button, small icon buttons (LnF3)
//   comboPresetLnF     the preset bar's buttons and the popup menus (LnFP)
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The help area's text wrapped at word boundaries into area, top-left, never
// cut short or squeezed: at font's height when it fits, otherwise at the
// largest smaller height (in half-pixel steps, down to helpTextSmallestHeight)
// at which every line fits. The glyphs hold the whole text.
juce::GlyphArrangement layoutHelpText(const juce::String& text, const juce::Font& font,
                                      juce::Rectangle<float> area);
inline constexpr float helpTextSmallestHeight = 10.0f;

// Shared drawing of all four: menus, combo boxes, value bubble, icon buttons.
class editorLookAndFeelBase : public juce::LookAndFeel_V4 {
public:
    editorLookAndFeelBase();

    // Takes the current theme into the colours that JUCE's own drawing reads
    // (menu window, scroll arrows, value bubble text). Call after a theme change.
    void applyThemeColours();

    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float position,
                          float startAngle, float endAngle, juce::Slider&) override;

    // Value bubble: a rectangle in the panel colour, text height 16.
    void drawBubble(juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;
    juce::Font getSliderPopupFont(juce::Slider&) override;
    int getSliderPopupPlacement(juce::Slider&) override;

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected(juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics&, const juce::Rectangle<int>& area,
                                    const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool isHighlighted, bool isDown) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;

    void drawLabel(juce::Graphics&, juce::Label&) override;

protected:
    // Icon buttons drawn from their component name; false when the name has no icon.
    bool drawIconButton(juce::Graphics&, juce::Button&, bool isHighlighted, bool isDown);
    // A named text button: panel fill, outline, its name (or text) centred.
    void drawNamedButton(juce::Graphics&, juce::Button&, const juce::String& text, float fontHeight,
                         bool isHighlighted, bool isDown);
    void drawKnob(juce::Graphics&, juce::Rectangle<float> bounds, float angle, float alpha);
    // The mode lever: a slot with the handle up (off) or down (on).
    void drawLever(juce::Graphics&, juce::Button&, bool isHighlighted);
    // The stomp switch with its status lamp (lit while the effect runs).
    void drawFootswitch(juce::Graphics&, juce::Button&, bool isHighlighted, bool isDown);

    float popupMenuFontHeight = 15.0f;
    float namedButtonFontHeight = 11.0f;
};

class otherLookAndFeel : public editorLookAndFeelBase {};

class otherLookAndFeel2 : public editorLookAndFeelBase {};

class otherLookAndFeel3 : public editorLookAndFeelBase {};

class comboPresetLnF : public editorLookAndFeelBase {
public:
    comboPresetLnF()
    {
        popupMenuFontHeight = 17.0f;
        namedButtonFontHeight = 15.0f;
    }

    // The preset bar's buttons always show their name: the preset name
    // button may be named like a lever, a footswitch or an icon.
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown) override
    {
        const auto text = button.getName().isNotEmpty() ? button.getName() : button.getButtonText();
        drawNamedButton(g, button, text, namedButtonFontHeight, isHighlighted, isDown);
    }
};
