// Writes the editor's six artwork shapes in JUCE's binary path form.
//   tarvel-artwork <output-folder> [preview-folder]
// The pedal face and the sync marking are drawn in face pixels and stored
// divided by the face scale (and lifted by its offset); the other shapes are
// drawn at their on-screen size, moved to the origin and divided by their scale.
#include "ArtworkDrawings.h"

#include "look/ArtworkPlacement.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace {

namespace Placement = Tarvel::Look::ArtworkPlacement;

// Loads four fonts, has ArtworkDrawings build each shape from them, shrinks the shape for storage
// and writes it as a .bin file, with a PNG preview on request. Each shape passes through forFace
// or atOrigin and then goes to write with the same scale, which lets the preview undo the
// division. A missing font ends the run before anything is drawn, while a failed write still lets
// the remaining shapes be written.
juce::Typeface::Ptr loadFont(const juce::String& fileName)
{
    const juce::File file("/usr/share/fonts/opentype/urw-base35/" + fileName);
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data)) {
        std::cerr << "missing font " << file.getFullPathName() << " (Debian package fonts-urw-base35)\n";
        return nullptr;
    }
    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}

// The offset is taken off before the division, so it is in face pixels. With an offset of 20 and a
// scale of 4, for example, y = 100 would be stored as 20.
juce::Path forFace(juce::Path p)
{
    p.applyTransform(
        juce::AffineTransform::translation(0.0f, -Placement::faceOffsetY).scaled(1.0f / Placement::faceScale));
    return p;
}

// Moves the top left of the bounds to (0, 0) before dividing. Shapes centred on the origin, such
// as the About title, have negative coordinates until then.
juce::Path atOrigin(juce::Path p, float scale)
{
    const auto b = p.getBounds();
    p.applyTransform(juce::AffineTransform::translation(-b.getX(), -b.getY()).scaled(1.0f / scale));
    return p;
}

// The result covers the .bin file only; a preview that cannot be opened is skipped. scale affects
// just the preview, since path arrives already divided.
bool write(const juce::File& folder, const juce::String& name, const juce::Path& path, const juce::File& preview,
           float scale)
{
    juce::MemoryOutputStream stream;
    path.writePathToStream(stream);
    const auto file = folder.getChildFile(name);
    if (!file.replaceWithData(stream.getData(), stream.getDataSize())) {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    std::cout << name << ": " << stream.getDataSize() << " bytes, " << path.getBounds().toString()
              << " before scaling\n";

    // A default-constructed File stands for no preview folder.
    if (preview != juce::File()) {
        const auto& shown = path;
        // The image starts at the origin rather than at the shape's left edge, so face shapes keep
        // their place. A right edge at 200.3 rounds up to 201 and gives a width of 211.
        auto bounds = shown.getBoundsTransformed(juce::AffineTransform::scale(scale)).getSmallestIntegerContainer();
        juce::Image image(juce::Image::ARGB, juce::jmax(1, bounds.getRight() + 10),
                          juce::jmax(1, bounds.getBottom() + 10), true);
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFFF1D1E4));
        g.setColour(juce::Colours::black);
        g.fillPath(shown, juce::AffineTransform::scale(scale));
        juce::FileOutputStream out(preview.getChildFile(name + ".png"));
        if (out.openedOk()) {
            // FileOutputStream opens an existing file at its end, so without these two steps a new
            // preview would be appended to the old one.
            out.setPosition(0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
    }
    return true;
}

} // namespace

// Exit codes: 2 for missing arguments, 1 for a missing font or a failed .bin write, 0 otherwise.
int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::cerr << "usage: tarvel-artwork <output-folder> [preview-folder]\n";
        return 2;
    }
    // Declared before the fonts, so JUCE is running when they are created and shuts down after
    // they are released.
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const juce::File preview = argc > 2 ? juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]) : juce::File();
    folder.createDirectory();
    if (preview != juce::File())
        preview.createDirectory();

    // All four are loaded before the check, so one run reports every missing font.
    const ArtworkDrawings::Fonts fonts{loadFont("NimbusSans-Bold.otf"), loadFont("NimbusSans-Regular.otf"),
                                       loadFont("URWGothic-Demi.otf"), loadFont("Z003-MediumItalic.otf")};
    if (fonts.captions == nullptr || fonts.small == nullptr || fonts.name == nullptr || fonts.brand == nullptr)
        return 1;

    bool ok = true;
    // &= does not short-circuit, so write runs even when an earlier shape has failed.
    ok &= write(folder, "pedalFace.bin", forFace(ArtworkDrawings::pedalFace(fonts)), preview, Placement::faceScale);
    ok &= write(folder, "syncMarking.bin", forFace(ArtworkDrawings::syncMarking(fonts)), preview, Placement::faceScale);
    ok &= write(folder, "aboutTitle.bin", atOrigin(ArtworkDrawings::aboutTitle(fonts), Placement::aboutTitleScale),
                preview, Placement::aboutTitleScale);
    ok &= write(folder, "aboutMiddle.bin", atOrigin(ArtworkDrawings::aboutMiddle(fonts), Placement::aboutMiddleScale),
                preview, Placement::aboutMiddleScale);
    ok &= write(folder, "aboutCorner.bin", atOrigin(ArtworkDrawings::aboutCorner(fonts), Placement::aboutCornerScale),
                preview, Placement::aboutCornerScale);
    ok &=
        write(folder, "poweredBy.bin", atOrigin(ArtworkDrawings::poweredByLogo(fonts), Placement::poweredByAboutScale),
              preview, Placement::poweredByAboutScale);
    return ok ? 0 : 1;
}
