/*
 * Turns embedded path data into juce::Path shapes, scaled and moved to their places on the face,
 * and fills them. Each placed function loads its shape afresh and passes it through one of two
 * helpers: one moves it by a fixed amount, the other works out the move from the scaled size,
 * which allows centring and alignment to a right or bottom edge. Nothing is cached here, so a
 * caller that paints often repeats the loading unless it keeps the path.
 */
#include "look/Artwork.h"

#include "look/ArtworkPlacement.h"

#include "tarvel_resources_artwork.h"

namespace Tarvel::Look {
namespace {

namespace Placement = ArtworkPlacement;

// Scaling is about the origin and comes first, so dx and dy are in face pixels and are not scaled
// themselves.
juce::Path scaledAndMoved(Artwork shape, float scale, float dx, float dy)
{
    auto p = loadArtwork(shape);
    p.applyTransform(juce::AffineTransform::scale(scale));
    p.applyTransform(juce::AffineTransform::translation(dx, dy));
    return p;
}

// Scaled, then moved by an amount that depends on the scaled size.
template <typename Offset> juce::Path scaledThenPlaced(Artwork shape, float scale, Offset offset)
{
    auto p = loadArtwork(shape);
    p.applyTransform(juce::AffineTransform::scale(scale));
    // Measured after scaling, so the offset works with the final size. Only width and height are
    // passed on: a shape whose scaled bounds start at x = 5 and which is moved by 10 ends up with
    // its left edge at 15.
    const auto b = p.getBounds();
    const auto [dx, dy] = offset(b.getWidth(), b.getHeight());
    p.applyTransform(juce::AffineTransform::translation((float)dx, (float)dy));
    return p;
}

// Whole pixels: the casts in the lambdas drop the fraction, so a centre of 350 and a width of 101
// give 299.5, stored as 299.
struct Offset {
    int dx, dy;
};

} // namespace

juce::Path loadArtwork(Artwork shape)
{
    using namespace TarvelResources;
    const char* data = nullptr;
    std::size_t size = 0;
    switch (shape) {
    case Artwork::pedalFace:
        data = artwork_pedalFace_bin;
        size = artwork_pedalFace_bin_size;
        break;
    case Artwork::syncMarking:
        data = artwork_syncMarking_bin;
        size = artwork_syncMarking_bin_size;
        break;
    case Artwork::aboutTitle:
        data = artwork_aboutTitle_bin;
        size = artwork_aboutTitle_bin_size;
        break;
    case Artwork::aboutMiddle:
        data = artwork_aboutMiddle_bin;
        size = artwork_aboutMiddle_bin_size;
        break;
    case Artwork::aboutCorner:
        data = artwork_aboutCorner_bin;
        size = artwork_aboutCorner_bin_size;
        break;
    case Artwork::poweredBy:
        data = artwork_poweredBy_bin;
        size = artwork_poweredBy_bin_size;
        break;
    }
    // A value that matches no case leaves data null and yields an empty path, which fillArtwork
    // skips.
    juce::Path p;
    if (data != nullptr)
        p.loadPathFromData(data, size);
    return p;
}

juce::Path placedPedalFace()
{
    return scaledAndMoved(Artwork::pedalFace, Placement::faceScale, 0.0f, Placement::faceOffsetY);
}

// Uses the same scale and offset as placedPedalFace, which keeps the marking aligned with the
// face; change both together.
juce::Path placedSyncMarking()
{
    return scaledAndMoved(Artwork::syncMarking, Placement::faceScale, 0.0f, Placement::faceOffsetY);
}

juce::Path placedAboutTitle()
{
    return scaledThenPlaced(Artwork::aboutTitle, Placement::aboutTitleScale, [](float w, float) {
        return Offset{(int)(Placement::faceCentreX - w / 2), (int)Placement::aboutTitleTop};
    });
}

juce::Path placedAboutMiddle()
{
    // Centred across the face and anchored at its bottom, so a taller shape grows upwards.
    return scaledThenPlaced(Artwork::aboutMiddle, Placement::aboutMiddleScale, [](float w, float h) {
        return Offset{(int)(Placement::faceCentreX - w / 2), (int)(Placement::aboutMiddleBottom - h)};
    });
}

juce::Path placedAboutCorner()
{
    return scaledThenPlaced(Artwork::aboutCorner, Placement::aboutCornerScale, [](float, float h) {
        return Offset{(int)Placement::aboutCornerLeft, (int)(Placement::aboutCornerBottom - h)};
    });
}

juce::Path placedPoweredByOnAboutPage()
{
    return scaledThenPlaced(Artwork::poweredBy, Placement::poweredByAboutScale, [](float w, float h) {
        return Offset{(int)(Placement::poweredByAboutRight - w), (int)(Placement::poweredByAboutBottom - h)};
    });
}

juce::Path placedPoweredByOnSplash()
{
    return scaledThenPlaced(Artwork::poweredBy, Placement::poweredBySplashScale, [](float w, float h) {
        return Offset{(int)(Placement::faceCentreX - w / 2), (int)(Placement::poweredBySplashBottom - h)};
    });
}

void fillArtwork(juce::Graphics& g, const juce::Path& shape)
{
    if (g.getClipBounds().isEmpty() || shape.isEmpty())
        return;
    g.fillPath(shape);
}

} // namespace Tarvel::Look
