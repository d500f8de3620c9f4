#include "ArtworkDrawings.h"

#include <cmath>

namespace ArtworkDrawings {
namespace {

constexpr float pi = juce::MathConstants<float>::pi;
// The knobs turn over JUCE's default rotary range.
constexpr float knobStart = 1.2f * pi;
constexpr float knobEnd = 2.8f * pi;

// A line of text centred on centre (by its ink), as glyph outlines.
juce::Path text(const juce::Typeface::Ptr& face, const juce::String& line, float height, juce::Point<float> centre,
                float kerning = 0.0f)
{
    juce::Font font(face);
    font.setHeight(height);
    font.setExtraKerningFactor(kerning);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, line, 0.0f, 0.0f);
    juce::Path p;
    glyphs.createPath(p);
    const auto b = p.getBounds();
    p.applyTransform(juce::AffineTransform::translation(centre.x - b.getCentreX(), centre.y - b.getCentreY()));
    return p;
}

void addStroke(juce::Path& target, const juce::Path& line, float thickness)
{
    juce::Path stroked;
    juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath(stroked, line);
    target.addPath(stroked);
}

void addRing(juce::Path& target, juce::Point<float> centre, float radius, float thickness)
{
    juce::Path circle;
    circle.addEllipse(juce::Rectangle<float>(2 * radius, 2 * radius).withCentre(centre));
    addStroke(target, circle, thickness);
}

void addDot(juce::Path& target, juce::Point<float> centre, float radius)
{
    target.addEllipse(juce::Rectangle<float>(2 * radius, 2 * radius).withCentre(centre));
}

juce::Point<float> onKnobArc(juce::Point<float> centre, float radius, float position)
{
    const float angle = knobStart + position * (knobEnd - knobStart);
    return {centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)};
}

struct Knob {
    const char* caption;
    juce::Point<float> centre;
};

// Centres of the five 110-pixel knobs.
const Knob knobs[] = {
    {"INTENSITY", {105.0f, 97.0f}}, {"SPEED", {227.0f, 229.0f}}, {"VOLUME", {350.0f, 97.0f}},
    {"DWELL", {472.0f, 229.0f}},    {"REVERB", {595.0f, 97.0f}},
};
constexpr float knobRadius = 55.0f;

void addScrew(juce::Path& target, juce::Point<float> centre)
{
    addRing(target, centre, 7.0f, 1.5f);
    juce::Path slot;
    slot.addRoundedRectangle(-4.5f, -1.0f, 9.0f, 2.0f, 1.0f);
    slot.applyTransform(juce::AffineTransform::rotation(0.5f).translated(centre));
    target.addPath(slot);
}

} // namespace

juce::Path pedalFace(const Fonts& fonts)
{
    juce::Path face;

    // Knob captions below each knob, scale dots around it (larger at 0, 5 and 10).
    for (const auto& knob : knobs) {
        face.addPath(
            text(fonts.captions, knob.caption, 13.0f, {knob.centre.x, knob.centre.y + knobRadius + 13.0f}, 0.08f));
        // Close to the knob: the top row's knobs nearly touch the pedal's edge.
        for (int i = 0; i <= 10; ++i)
            addDot(face, onKnobArc(knob.centre, knobRadius + 2.5f, (float)i / 10.0f), i % 5 == 0 ? 2.0f : 1.3f);
    }

    // Mode levers: up and down positions.
    const struct {
        juce::Point<float> centre;
        const char* up;
        const char* down;
    } levers[] = {
        {{105.5f, 239.0f}, "HARM", "CLASSIC"},
        {{595.5f, 239.0f}, "BRIGHT", "DARK"},
    };
    for (const auto& lever : levers) {
        face.addPath(text(fonts.captions, lever.up, 10.0f, {lever.centre.x, lever.centre.y - 31.0f}, 0.06f));
        face.addPath(text(fonts.captions, lever.down, 10.0f, {lever.centre.x, lever.centre.y + 32.0f}, 0.06f));
    }

    // Footswitch captions below the switches.
    face.addPath(text(fonts.captions, "TREMOLO", 12.0f, {137.5f, 494.0f}, 0.12f));
    face.addPath(text(fonts.captions, "REVERB", 12.0f, {562.5f, 494.0f}, 0.12f));

    // The pedal's name in a badge, the firm above it, what it does below.
    face.addPath(text(fonts.brand, "Pellister", 26.0f, {350.0f, 350.0f}));
    juce::Path badge;
    badge.addRoundedRectangle(258.0f, 370.0f, 184.0f, 56.0f, 10.0f);
    addStroke(face, badge, 2.5f);
    face.addPath(text(fonts.name, "TARVEL", 34.0f, {350.0f, 398.0f}, 0.14f));
    face.addPath(text(fonts.small, "REVERB", 10.0f, {306.0f, 442.0f}, 0.3f));
    addDot(face, {350.0f, 442.0f}, 1.8f);
    face.addPath(text(fonts.small, "TREMOLO", 10.0f, {396.0f, 442.0f}, 0.3f));

    // Jacks: the input on the right edge, the output on the left, read from below.
    auto input = text(fonts.small, "INPUT", 9.0f, {0.0f, 0.0f}, 0.3f);
    input.applyTransform(juce::AffineTransform::rotation(-0.5f * pi).translated(680.0f, 330.0f));
    face.addPath(input);
    auto output = text(fonts.small, "OUTPUT", 9.0f, {0.0f, 0.0f}, 0.3f);
    output.applyTransform(juce::AffineTransform::rotation(-0.5f * pi).translated(20.0f, 330.0f));
    face.addPath(output);

    for (auto corner : {juce::Point<float>(30.0f, 57.0f), juce::Point<float>(670.0f, 57.0f),
                        juce::Point<float>(30.0f, 493.0f), juce::Point<float>(670.0f, 493.0f)})
        addScrew(face, corner);
    return face;
}

juce::Path syncMarking(const Fonts& fonts)
{
    // The Speed knob snaps to five note values while it follows a tempo.
    const juce::Point<float> speed = knobs[1].centre;
    const char* const noteValues[] = {"1/2", "1/4", "1/8", "1/8T", "1/16"};
    juce::Path marks;
    for (int i = 0; i < 5; ++i) {
        const float position = (float)i / 4.0f;
        juce::Path tick;
        tick.startNewSubPath(onKnobArc(speed, knobRadius + 11.0f, position));
        tick.lineTo(onKnobArc(speed, knobRadius + 17.0f, position));
        addStroke(marks, tick, 2.5f);
        marks.addPath(text(fonts.captions, noteValues[i], 11.0f, onKnobArc(speed, knobRadius + 28.0f, position)));
    }
    return marks;
}

juce::Path aboutTitle(const Fonts& fonts)
{
    juce::Path title = text(fonts.name, "TARVEL", 44.0f, {0.0f, 0.0f}, 0.16f);
    const auto b = title.getBounds();
    // Rules left and right of the name, as on the pedal's badge.
    for (float side : {-1.0f, 1.0f}) {
        const float inner = side < 0 ? b.getX() - 14.0f : b.getRight() + 14.0f;
        title.addRoundedRectangle(side < 0 ? inner - 40.0f : inner, -1.5f, 40.0f, 3.0f, 1.5f);
    }
    return title;
}

juce::Path aboutMiddle(const Fonts&)
{
    // A tremolo: a tone whose loudness swells and fades.
    juce::Path wave;
    constexpr float width = 260.0f, height = 46.0f;
    constexpr int points = 208;
    for (int i = 0; i <= points; ++i) {
        const float x = width * (float)i / (float)points;
        const float envelope = 0.5f * (1.0f - std::cos(2.0f * pi * 2.0f * x / width)) * 0.8f + 0.2f;
        const float y = 0.5f * height * envelope * std::sin(2.0f * pi * x / 10.0f);
        if (i == 0)
            wave.startNewSubPath(x, y);
        else
            wave.lineTo(x, y);
    }
    juce::Path shape;
    addStroke(shape, wave, 1.6f);
    return shape;
}

juce::Path aboutCorner(const Fonts& fonts)
{
    // The pedal in small: body, three knobs, two switches, the name.
    juce::Path icon;
    juce::Path body;
    body.addRoundedRectangle(0.0f, 0.0f, 104.0f, 128.0f, 10.0f);
    addStroke(icon, body, 3.0f);
    for (float x : {22.0f, 52.0f, 82.0f}) {
        addRing(icon, {x, 24.0f}, 9.0f, 2.0f);
        addDot(icon, {x, 24.0f}, 4.0f);
    }
    for (float x : {28.0f, 76.0f}) {
        addRing(icon, {x, 100.0f}, 11.0f, 2.0f);
        addDot(icon, {x, 100.0f}, 5.0f);
    }
    icon.addPath(text(fonts.name, "TARVEL", 14.0f, {52.0f, 62.0f}, 0.14f));
    return icon;
}

juce::Path poweredByLogo(const Fonts& fonts)
{
    // A patch bay: three sockets, a cable arching from the first to the
    // last, over the runtime's name.
    juce::Path logo;
    const float socketY = 34.0f;
    for (float x : {14.0f, 45.0f, 76.0f}) {
        addRing(logo, {x, socketY}, 9.0f, 2.5f);
        addDot(logo, {x, socketY}, 3.0f);
    }
    juce::Path cable;
    cable.startNewSubPath(14.0f, socketY - 13.5f);
    cable.cubicTo(14.0f, 2.0f, 76.0f, 2.0f, 76.0f, socketY - 13.5f);
    addStroke(logo, cable, 3.0f);
    logo.addPath(text(fonts.name, "PATCHKIT", 15.0f, {45.0f, 62.0f}, 0.08f));
    return logo;
}

} // namespace ArtworkDrawings
