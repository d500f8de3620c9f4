/*
 * Paints the editor's knobs, levers, footswitches, combo boxes, menus, buttons and labels. Theme
 * colours are read from Tarvel::Look while drawing, so a repaint shows a new theme; colours that
 * JUCE looks up by id are copies, which applyThemeColours() has to refresh. A toggle button's
 * component name decides its drawing: drawToggleButton() tries lever, footswitch and icon in turn
 * and ends with a plain text button. Labels go through drawLabel(), which hands the help area to
 * layoutHelpText() so that long texts shrink instead of being cut.
 */
#include "editor/LookAndFeels.h"

#include "look/ColourTheme.h"

namespace {

// The match is exact and relies on the names RootComponent gives its controls. A lever with
// another name would fall through drawToggleButton() and come out as a text button.
bool isLever(const juce::Component& c) { return c.getName() == "Tremolo Mode" || c.getName() == "Reverb Mode"; }
bool isFootswitch(const juce::Component& c) { return c.getName() == "Tremolo Bypass" || c.getName() == "Reverb Bypass"; }

juce::Font plainFont(float height) { return juce::Font(height, juce::Font::plain); }

// Buttons given their own tick colour (black on the levers and "close") keep it.
juce::Colour inkOf(const juce::Button& button)
{
    // isColourSpecified() looks only at colours set on the button itself, not at those of its
    // look-and-feel, so an ordinary button follows the theme.
    return button.isColourSpecified(juce::ToggleButton::tickColourId) ? button.findColour(juce::ToggleButton::tickColourId)
                                                                      : Tarvel::Look::themeText();
}

} // namespace

// Lays the text out, measures it, and tries again half a pixel smaller until it fits. From a 20 px
// font down to 10 px that is at most 21 layouts.
juce::GlyphArrangement layoutHelpText(const juce::String& text, const juce::Font& font, juce::Rectangle<float> area)
{
    juce::GlyphArrangement glyphs;
    for (auto height = font.getHeight();; height -= 0.5f) {
        // The clamp makes the last try land exactly on the smallest height, whatever the start:
        // 20.3 steps down to 10.3, and the next step, 9.8, becomes 10. A font that is already
        // smaller than 10 is laid out at 10.
        const auto sized = font.withHeight(juce::jmax(helpTextSmallestHeight, height));
        // addJustifiedText() appends, so the glyphs of the failed try have to go first.
        glyphs.clear();
        // The y passed here is the first line's baseline. Adding the ascent puts the top of that
        // line at the top of the area.
        glyphs.addJustifiedText(sized, text, area.getX(), area.getY() + sized.getAscent(), area.getWidth(),
                                juce::Justification::left);
        // A glyph's box spans its line's full font height.
        const auto inked = glyphs.getBoundingBox(0, -1, false);
        // The measured box leaves out whitespace, so a space at a line's end does not count as
        // overflow. The 0.01 absorbs rounding for a line that ends exactly on the edge.
        const bool fits = inked.getRight() <= area.getRight() + 0.01f && inked.getBottom() <= area.getBottom() + 0.01f;
        // This also ends the loop: at the smallest height the glyphs are returned even if they run
        // past the area.
        if (fits || sized.getHeight() <= helpTextSmallestHeight)
            return glyphs;
    }
}

// Fills the colour table at once, so that JUCE's own drawing has theme colours before any theme
// change happens.
editorLookAndFeelBase::editorLookAndFeelBase()
{
    // Set here and not in applyThemeColours(), so links stay black in every theme.
    setColour(juce::HyperlinkButton::textColourId, juce::Colours::black);
    applyThemeColours();
}

// Each look-and-feel object holds its own colour table, so after a theme change this has to be
// called on every instance, not on just one.
void editorLookAndFeelBase::applyThemeColours()
{
    const auto ink = Tarvel::Look::themeText();
    setColour(juce::Label::textColourId, ink);
    setColour(juce::PopupMenu::backgroundColourId, Tarvel::Look::themeBackground());
    setColour(juce::PopupMenu::textColourId, ink);
    setColour(juce::PopupMenu::headerTextColourId, ink);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, Tarvel::Look::themePanel());
    setColour(juce::PopupMenu::highlightedTextColourId, ink);
    setColour(juce::ComboBox::textColourId, ink);
    setColour(juce::TooltipWindow::textColourId, ink);
}

// ---- knobs -----------------------------------------------------------------

void editorLookAndFeelBase::drawKnob(juce::Graphics& g, juce::Rectangle<float> bounds, float angle, float alpha)
{
    // Only the width is used for the pointer's length, so bounds must be square, as
    // drawRotarySlider() makes them.
    const float diameter = bounds.getWidth();
    const auto centre = bounds.getCentre();
    g.setColour(Tarvel::Look::themeKnobBody().withMultipliedAlpha(alpha));
    g.fillEllipse(bounds);

    // The pointer: 4 px wide, half the knob's width long, from the centre outwards.
    juce::Path pointer;
    // The pointer is built around the origin, pointing up; for a 110 px knob it reaches from (-2,
    // -55) to (2, 0). It must be rotated before it is moved to the centre, or it would swing
    // around the component's corner.
    pointer.addRectangle(-2.0f, -diameter * 0.5f, 4.0f, diameter * 0.5f);
    g.setColour(Tarvel::Look::themeKnobPointer().withMultipliedAlpha(alpha));
    g.fillPath(pointer, juce::AffineTransform::rotation(angle).translated(centre));
}

// position runs from 0 to 1 and is mapped linearly between the two angles. With JUCE's default
// angles of 1.2 pi and 2.8 pi, 0.5 gives 2 pi, which is straight up.
void editorLookAndFeelBase::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float position,
                                             float startAngle, float endAngle, juce::Slider& slider)
{
    // Setting a colour while painting does not lead to endless repaints: JUCE notifies the
    // component only when the stored colour differs.
    slider.setColour(juce::Slider::textBoxTextColourId, Tarvel::Look::themeText());
    // Square knobs fill their width. The flat bottom-row knobs fit their
    // height at the right end, leaving the left for the caption beneath them.
    const auto area = juce::Rectangle<int>(x, y, width, height).toFloat();
    const float diameter = (float) juce::jmin(width, height);
    auto bounds = juce::Rectangle<float>(diameter, diameter).withCentre(area.getCentre());
    // For an area 68 by 27 at x 0, the diameter is 27, reduced to 23, and the left edge is 68 - 27
    // + 1 = 42. The knob then spans 42 to 65, and the caption has the space to its left.
    if (width > height)
        bounds = bounds.reduced(2.0f).withX(area.getRight() - diameter + 1.0f);
    // A disabled knob keeps its angle and is only faded, body and pointer alike.
    drawKnob(g, bounds, startAngle + position * (endAngle - startAngle), slider.isEnabled() ? 1.0f : 0.4f);
}

// The tip point is ignored, so the bubble is a plain box without an arrow towards the knob.
void editorLookAndFeelBase::drawBubble(juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>&,
                                       const juce::Rectangle<float>& body)
{
    g.setColour(Tarvel::Look::themePanel());
    g.fillRect(body);
    g.setColour(Tarvel::Look::themeText());
    g.drawRect(body, 1.0f);
}

juce::Font editorLookAndFeelBase::getSliderPopupFont(juce::Slider&) { return plainFont(16.0f); }

// A single placement flag keeps the bubble above the knob; JUCE's default lets it move to other
// sides.
int editorLookAndFeelBase::getSliderPopupPlacement(juce::Slider&) { return juce::BubbleComponent::above; }

// ---- combo boxes and menus -------------------------------------------------

void editorLookAndFeelBase::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                         juce::ComboBox& box)
{
    // The outline is 1 px wide and centred on the edge, so without this inset its outer half would
    // be clipped.
    const auto area = juce::Rectangle<int>(width, height).toFloat().reduced(1.0f);
    g.setColour(Tarvel::Look::themePanel().withMultipliedAlpha(box.isEnabled() ? 1.0f : 0.5f));
    g.fillRoundedRectangle(area, 4.0f);
    // This colour also fills the arrow below, so the arrow fades together with the outline when
    // the box is disabled.
    g.setColour(Tarvel::Look::themeText().withMultipliedAlpha(box.isEnabled() ? 1.0f : 0.4f));
    g.drawRoundedRectangle(area, 4.0f, 1.0f);

    // A small arrow at the right edge.
    const float arrowX = (float) width - 9.0f;
    const float arrowY = (float) height * 0.5f;
    juce::Path arrow;
    arrow.addTriangle(arrowX - 3.0f, arrowY - 2.0f, arrowX + 3.0f, arrowY - 2.0f, arrowX, arrowY + 2.0f);
    g.fillPath(arrow);
}

juce::Font editorLookAndFeelBase::getComboBoxFont(juce::ComboBox& box)
{
    // Half the box height, but at most 13: a box 27 high would give 13.5 and gets 13, one 20 high
    // gets 10.
    return plainFont(juce::jmin(13.0f, (float) box.getHeight() * 0.5f));
}

void editorLookAndFeelBase::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // The label ends where the arrow begins. In a box 80 wide it covers 2 to 68, and the arrow
    // covers 68 to 74; change the 14 here together with the arrow's position in drawComboBox().
    label.setBounds(2, 1, box.getWidth() - 14, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
    label.setJustificationType(juce::Justification::centred);
}

void editorLookAndFeelBase::drawComboBoxTextWhenNothingSelected(juce::Graphics& g, juce::ComboBox& box,
                                                                juce::Label& label)
{
    // These two names get the fixed prompt whatever text the box was given; other boxes show their
    // own.
    const auto text = box.getName() == "preset" || box.getName() == "Main Menu" ? juce::String("Select a preset")
                                                                                 : box.getTextWhenNothingSelected();
    // Paler than a real choice, so that the prompt is not taken for a selected item.
    g.setColour(Tarvel::Look::themeText().withMultipliedAlpha(0.6f));
    g.setFont(getComboBoxFont(box));
    g.drawFittedText(text, label.getBounds(), juce::Justification::centred, 1);
}

void editorLookAndFeelBase::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(Tarvel::Look::themeBackground());
    g.setColour(Tarvel::Look::themePanel());
    g.drawRect(0, 0, width, height, 1);
}

// The rectangle r is the space still free: tick and submenu arrow each cut their slice off it, and
// the text gets what is left. Shortcut text, icon and the item's own colour are ignored, so
// setting them on an item has no visible effect.
void editorLookAndFeelBase::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                              const juce::String& text, const juce::String&, const juce::Drawable*,
                                              const juce::Colour*)
{
    if (isSeparator) {
        g.setColour(Tarvel::Look::themePanel());
        g.fillRect(area.reduced(5, 0).withSizeKeepingCentre(area.getWidth() - 10, 1));
        return;
    }
    // An inactive item gets no highlight under the mouse, which shows that it cannot be chosen.
    if (isHighlighted && isActive) {
        g.setColour(Tarvel::Look::themePanel());
        g.fillRect(area);
    }
    auto r = area.reduced(8, 0);
    g.setColour(Tarvel::Look::themeText().withMultipliedAlpha(isActive ? 1.0f : 0.4f));
    g.setFont(getPopupMenuFont());
    if (isTicked) {
        // The slice is as wide as the item is high. In an item 20 high, the text of a ticked entry
        // starts 28 px from the left, that of an unticked one 8 px.
        g.fillEllipse(r.removeFromLeft(area.getHeight()).toFloat().withSizeKeepingCentre(6.0f, 6.0f));
    }
    if (hasSubMenu) {
        const auto arrow = r.removeFromRight(area.getHeight() / 2).toFloat();
        juce::Path p;
        p.addTriangle(arrow.getX(), arrow.getCentreY() - 4.0f, arrow.getX(), arrow.getCentreY() + 4.0f,
                      arrow.getX() + 5.0f, arrow.getCentreY());
        g.fillPath(p);
    }
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1);
}

void editorLookAndFeelBase::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       const juce::String& sectionName)
{
    // Uses the same height member as getPopupMenuFont(), so headers grow with the items in
    // comboPresetLnF.
    g.setFont(juce::Font(popupMenuFontHeight, juce::Font::bold));
    g.setColour(Tarvel::Look::themeText());
    g.drawFittedText(sectionName, area.reduced(8, 0), juce::Justification::centredLeft, 1);
}

juce::Font editorLookAndFeelBase::getPopupMenuFont() { return plainFont(popupMenuFontHeight); }

// ---- buttons ---------------------------------------------------------------

void editorLookAndFeelBase::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool isHighlighted, bool isDown)
{
    // The background colour argument is ignored in favour of the theme. Hovering and pressing look
    // the same here.
    auto area = button.getLocalBounds().toFloat().reduced(1.0f);
    g.setColour(Tarvel::Look::themeBackground());
    g.fillRoundedRectangle(area, 3.0f);
    if (isHighlighted || isDown) {
        g.setColour(Tarvel::Look::themePanel());
        g.fillRoundedRectangle(area, 3.0f);
    }
}

void editorLookAndFeelBase::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour(Tarvel::Look::themeText());
    // 60 % of the height, capped at 15: a button 20 high gets 12, and from 25 up it stays at 15.
    g.setFont(plainFont(juce::jmin(15.0f, (float) button.getHeight() * 0.6f)));
    g.drawFittedText(button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

// Pressing fades the panel fill, while hovering strengthens outline and text, so both states can
// show at once. The text is kept to one line and 4 px away from each side.
void editorLookAndFeelBase::drawNamedButton(juce::Graphics& g, juce::Button& button, const juce::String& text,
                                            float fontHeight, bool isHighlighted, bool isDown)
{
    const auto area = button.getLocalBounds().toFloat().reduced(1.0f);
    g.setColour(Tarvel::Look::themePanel().withMultipliedAlpha(isDown ? 0.8f : 1.0f));
    g.fillRoundedRectangle(area, 4.0f);
    g.setColour(Tarvel::Look::themeText().withMultipliedAlpha(isHighlighted ? 1.0f : 0.85f));
    g.drawRoundedRectangle(area, 4.0f, 1.0f);
    g.setFont(plainFont(fontHeight));
    g.drawFittedText(text, button.getLocalBounds().reduced(4, 0), juce::Justification::centred, 1);
}

// An unknown name returns false before anything is drawn, so the caller can draw the button
// another way on a clean surface.
bool editorLookAndFeelBase::drawIconButton(juce::Graphics& g, juce::Button& button, bool isHighlighted, bool isDown)
{
    const auto& name = button.getName();
    const auto area = button.getLocalBounds().toFloat();
    // A square of 60 % of the shorter side: a button 25 by 27 gets an icon 15 by 15.
    const auto icon = area.withSizeKeepingCentre(juce::jmin(area.getWidth(), area.getHeight()) * 0.6f,
                                                 juce::jmin(area.getWidth(), area.getHeight()) * 0.6f);
    juce::Path p;
    if (name == "prevPreset")
        p.addTriangle(icon.getRight(), icon.getY(), icon.getRight(), icon.getBottom(), icon.getX(), icon.getCentreY());
    else if (name == "nextPreset")
        p.addTriangle(icon.getX(), icon.getY(), icon.getX(), icon.getBottom(), icon.getRight(), icon.getCentreY());
    else if (name == "close") {
        p.startNewSubPath(icon.getTopLeft());
        p.lineTo(icon.getBottomRight());
        p.startNewSubPath(icon.getTopRight());
        p.lineTo(icon.getBottomLeft());
        // Two open lines enclose no area, so the shared fillPath() at the end would show nothing.
        // The cross is therefore replaced by the outline of its 2 px stroke.
        p = [&] { juce::Path stroked; juce::PathStrokeType(2.0f).createStrokedPath(stroked, p); return stroked; }();
    } else if (name == "conf" || name == "help" || name == "about" || name == "copyState" || name == "pasteState") {
        const juce::String glyph = name == "conf" ? "*" : name == "help" ? "?" : name == "about" ? "i"
                                 : name == "copyState" ? "C" : "V";
        g.setColour(Tarvel::Look::themeText());
        g.setFont(juce::Font(area.getHeight() * 0.7f, juce::Font::bold));
        g.drawText(glyph, area, juce::Justification::centred);
        // Letter buttons are finished here and so have no hover or pressed look, unlike the path
        // icons below.
        return true;
    } else
        return false;

    // Filled before the icon, which would otherwise be covered.
    if (isHighlighted || isDown) {
        g.setColour(Tarvel::Look::themePanel());
        g.fillRoundedRectangle(area.reduced(1.0f), 3.0f);
    }
    g.setColour(inkOf(button));
    g.fillPath(p);
    return true;
}

// The slot's corner radius is half its width, which gives it round ends.
void editorLookAndFeelBase::drawLever(juce::Graphics& g, juce::Button& button, bool isHighlighted)
{
    const auto area = button.getLocalBounds().toFloat();
    const auto slot = area.withSizeKeepingCentre(area.getWidth() * 0.45f, area.getHeight() - 2.0f);
    g.setColour(Tarvel::Look::themeLeverTrack());
    g.fillRoundedRectangle(slot, slot.getWidth() * 0.5f);

    // Off (0) is the mode printed above the lever (HARM, BRIGHT): the handle
    // points up; on (1) is the mode printed below it (CLASSIC, DARK).
    const float handleSize = area.getWidth() - 2.0f;
    // For a lever 23 by 40 the handle is 21 px across: off, it spans 1 to 22 from the top; on, 18
    // to 39. Both keep 1 px clear of the edge for the outline.
    const float handleY = button.getToggleState() ? area.getBottom() - handleSize - 1.0f : area.getY() + 1.0f;
    const auto handle = juce::Rectangle<float>(area.getCentreX() - handleSize * 0.5f, handleY, handleSize, handleSize);
    // brighter(0) leaves the colour as it is, so only hovering changes the handle.
    g.setColour(Tarvel::Look::themeLeverHandle().brighter(isHighlighted ? 0.1f : 0.0f));
    g.fillEllipse(handle);
    g.setColour(inkOf(button));
    g.drawEllipse(handle, 1.0f);
}

void editorLookAndFeelBase::drawFootswitch(juce::Graphics& g, juce::Button& button, bool isHighlighted, bool isDown)
{
    const auto area = button.getLocalBounds().toFloat();
    // Status lamp above the switch, lit while the effect runs.
    const auto lamp = juce::Rectangle<float>(10.0f, 10.0f).withCentre({area.getCentreX(), area.getY() + 7.0f});
    // Lamp and metal have fixed colours and look the same in every theme; only the outlines follow
    // it.
    g.setColour(button.getToggleState() ? juce::Colour(0xFFE02020) : juce::Colour(0xFF501010));
    g.fillEllipse(lamp);
    g.setColour(Tarvel::Look::themeText());
    g.drawEllipse(lamp, 1.0f);

    // The top 16 px are kept for the lamp. In a footswitch of 125 by 60 the lamp spans 2 to 12
    // from the top, and the body is min(125, 44) = 44 across, from 16 to 60.
    const float diameter = juce::jmin(area.getWidth(), area.getHeight() - 16.0f);
    const auto body = juce::Rectangle<float>(diameter, diameter).withCentre({area.getCentreX(), area.getY() + 16.0f + diameter * 0.5f});
    juce::ColourGradient metal(juce::Colour(0xFFE8E8E8), body.getX(), body.getY(), juce::Colour(0xFF7A7A7A),
                               body.getRight(), body.getBottom(), false);
    g.setGradientFill(metal);
    // While pressed, the body shrinks by 1.5 px on each side; the outline must use the same inset.
    // Lamp and inner ring stay as they are.
    g.fillEllipse(body.reduced(isDown ? 1.5f : 0.0f));
    g.setColour(Tarvel::Look::themeText().withMultipliedAlpha(isHighlighted ? 1.0f : 0.8f));
    g.drawEllipse(body.reduced(isDown ? 1.5f : 0.0f), 1.5f);
    g.drawEllipse(body.reduced(diameter * 0.25f), 1.0f);
}

void editorLookAndFeelBase::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted,
                                             bool isDown)
{
    // Levers and footswitches are tested before icons. drawIconButton() is test and drawing in
    // one: when it returns true the button is already painted.
    if (isLever(button))
        drawLever(g, button, isHighlighted);
    else if (isFootswitch(button))
        drawFootswitch(g, button, isHighlighted, isDown);
    else if (drawIconButton(g, button, isHighlighted, isDown))
        return;
    else {
        // Named buttons show their component name; the preset button is named after the preset.
        const auto text = button.getName().isNotEmpty() ? button.getName() : button.getButtonText();
        drawNamedButton(g, button, text, namedButtonFontHeight, isHighlighted, isDown);
    }
}

// ---- labels ----------------------------------------------------------------

void editorLookAndFeelBase::drawLabel(juce::Graphics& g, juce::Label& label)
{
    // The background is painted even during editing; the text is then left to the label's text
    // editor, or it would appear twice.
    g.fillAll(label.findColour(juce::Label::backgroundColourId));
    if (label.isBeingEdited())
        return;
    // Captions, the help area and the combo boxes' texts are all ink: drawn
    // in the theme's, whatever colour the label was given when it was built.
    const float alpha = label.isEnabled() ? 1.0f : 0.4f;
    g.setColour(Tarvel::Look::themeText().withMultipliedAlpha(alpha));
    g.setFont(getLabelFont(label));
    const auto area = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
    // The name has to match the one RootComponent gives the help label; otherwise the text takes
    // the ordinary path below, which may squeeze or shorten it.
    if (label.getName() == "labelHelpString") {
        // The longer help texts would not fit three lines at the area's font.
        layoutHelpText(label.getText(), getLabelFont(label), area.toFloat()).draw(g);
        return;
    }
    // As many lines as fit, and at least one. A caption 27 high with JUCE's default 1 px border at
    // top and bottom leaves 25, so a 10 px font gets two lines.
    g.drawFittedText(label.getText(), area, label.getJustificationType(),
                     juce::jmax(1, (int) ((float) area.getHeight() / label.getFont().getHeight())),
                     label.getMinimumHorizontalScale());
}
