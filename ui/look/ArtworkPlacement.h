// Where the six artwork shapes go: each is scaled first and moved second.
// Shared by the painter and by the tool that draws the shapes, so that a
// shape drawn in face pixels lands on those pixels.
#pragma once

namespace Tarvel::Look::ArtworkPlacement {

// Pedal face and sync-mode marking: scaled, then moved down.
inline constexpr float faceScale = 1.92f;
inline constexpr float faceOffsetY = 22.0f;

// About page: the title centred on x = 350 with its top at y = 52.
inline constexpr float aboutTitleScale = 5.5f;
inline constexpr float aboutTitleTop = 52.0f;
// The middle art centred on x = 350, its bottom 10 pixels below y = 456.
inline constexpr float aboutMiddleScale = 12.0f;
inline constexpr float aboutMiddleBottom = 456.0f + 10.0f;
// The corner art at x = 40 with its bottom at y = 483.
inline constexpr float aboutCornerScale = 8.0f;
inline constexpr float aboutCornerLeft = 40.0f;
inline constexpr float aboutCornerBottom = 483.0f;
// The powered-by logo: bottom-right corner at (640, 483) on the About page;
// on the splash 1.8 times larger, centred on x = 350 with its bottom at 473.
inline constexpr float poweredByAboutScale = 1.0f;
inline constexpr float poweredByAboutRight = 640.0f;
inline constexpr float poweredByAboutBottom = 483.0f;
inline constexpr float poweredBySplashScale = 1.8f;
inline constexpr float poweredBySplashBottom = 473.0f;

inline constexpr float faceCentreX = 350.0f;

} // namespace Tarvel::Look::ArtworkPlacement
