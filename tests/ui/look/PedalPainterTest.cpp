// The rules paint applies to the controls, and what it draws.
#include "LookFixture.h"

#include "look/Artwork.h"
#include "look/PedalPainter.h"

namespace LookTest {
namespace {

namespace Painter = Tarvel::Look::PedalPainter;

// Builds a left-button press in the middle of c, in c's own coordinates, with c as both target and
// origin. It is passed straight to mouseDown and mouseUp, so the component needs no window.
juce::MouseEvent pressOn(juce::Component& c)
{
    const juce::Point<float> at{c.getWidth() * 0.5f, c.getHeight() * 0.5f};
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent(source, at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, juce::Time::getCurrentTime(), at,
                            juce::Time::getCurrentTime(), 1, false);
}

// Whether pressing the knob brings up its value bubble.
bool pressShowsBubble(juce::Slider& knob)
{
    // The bubble is looked for between press and release, while the drag is on. The release must
    // follow, or the knob would stay pressed for later checks.
    knob.mouseDown(pressOn(knob));
    const bool shown = knob.getCurrentPopupDisplay() != nullptr;
    knob.mouseUp(pressOn(knob));
    return shown;
}

// Painting also updates the controls: Speed's interval, the visibility of Tap and its label, and
// the preset button's name. Tests therefore often call paint() and drop the picture, and must call
// it after a change before checking those controls.
class PedalPainter : public LookFixture {
protected:
    // The component's own drawing, without its children.
    juce::Image paint()
    {
        juce::Image image(juce::Image::ARGB, 700, 640, true);
        juce::Graphics g(image);
        Painter::paint(g, *root);
        return image;
    }
};

} // namespace

TEST_F(PedalPainter, DawSnapsSpeedToQuartersWithoutABubbleAndHidesTap)
{
    auto& speed = slider("Speed");
    // With an interval of 25, 47 / 25 = 1.88 rounds to 2 and gives 50. Below, 62 / 25 = 2.48 stays
    // at 50 while 63 / 25 = 2.52 goes up to 75.
    speed.setValue(47.0, juce::dontSendNotification);
    select("Sync Mode", 2);
    paint();
    EXPECT_EQ(speed.getInterval(), 25.0);
    EXPECT_EQ(speed.getValue(), 50.0);
    speed.setValue(62.0, juce::dontSendNotification);
    EXPECT_EQ(speed.getValue(), 50.0);
    speed.setValue(63.0, juce::dontSendNotification);
    EXPECT_EQ(speed.getValue(), 75.0);
    EXPECT_FALSE(pressShowsBubble(speed));
    EXPECT_FALSE(root->findControl("Tap")->isVisible());
    EXPECT_FALSE(label("TapTempoLabel").isVisible());

    select("Sync Mode", 0);
    paint();
    // An interval of 0 means continuous values to a juce::Slider, so 47.5 is kept as it is.
    EXPECT_EQ(speed.getInterval(), 0.0);
    speed.setValue(47.5, juce::dontSendNotification);
    EXPECT_EQ(speed.getValue(), 47.5) << "free again: continuous";
    EXPECT_TRUE(pressShowsBubble(speed));
    EXPECT_FALSE(root->findControl("Tap")->isVisible());
}

TEST_F(PedalPainter, TapShowsTheTruncatedTempoUnlessTheAboutPageIsOpen)
{
    slider("Tap Tempo").setValue(120.9, juce::dontSendNotification);
    select("Sync Mode", 1);
    paint();
    EXPECT_TRUE(root->findControl("Tap")->isVisible());
    EXPECT_TRUE(label("TapTempoLabel").isVisible());
    EXPECT_EQ(label("TapTempoLabel").getText(), "120 bpm");
    EXPECT_EQ(slider("Speed").getInterval(), 25.0) << "tap follows a tempo too";

    // The mode is still Tap here, so the hiding is due to the open page alone.
    root->setAboutPageOpen(true);
    paint();
    EXPECT_FALSE(root->findControl("Tap")->isVisible());
    EXPECT_FALSE(label("TapTempoLabel").isVisible());

    // Rounding would give 500 here; cutting off the fraction gives 499.
    EXPECT_EQ(Painter::tapTempoText(499.99), "499 bpm");
    EXPECT_EQ(Painter::tapTempoText(20.0), "20 bpm");
}

TEST_F(PedalPainter, PresetButtonTakesTheCurrentEntrysName)
{
    const auto& list = root->presetManager().presetList();
    ASSERT_GE(list.size(), 2u) << "the factory presets are in the list";
    // A name set by hand shows whether the next paint touches the button. Further down, size + 5
    // lies past the end of the list, so the name from the paint before must remain.
    root->presetNameButton()->setName("Mine");
    session.currentPresetIndex = -1;
    paint();
    EXPECT_EQ(root->presetNameButton()->getName(), "Mine") << "no current preset: unchanged";

    session.currentPresetIndex = 1;
    paint();
    EXPECT_EQ(root->presetNameButton()->getName(), list[1].name);

    session.currentPresetIndex = (int)list.size() + 5;
    paint();
    EXPECT_EQ(root->presetNameButton()->getName(), list[1].name) << "an index beyond the list changes nothing";
}

TEST_F(PedalPainter, RandomSurvivesRepaintsAndReopeningUntilAPresetIsChosen)
{
    auto& presets = root->presetManager();
    ASSERT_GE(presets.presetList().size(), 3u);
    // The first step lands on entry 0 and the second on 1, the index that randomising must leave
    // alone.
    presets.selectNextPreset();
    presets.selectNextPreset();
    presets.randomizeControls();
    paint();
    EXPECT_EQ(root->presetNameButton()->getName(), "Random");
    EXPECT_EQ(session.currentPresetIndex, 1) << "randomising keeps the index";

    // The session belongs to the fixture and outlives the component, so it can carry state over to
    // the new one. The presets reference came from the old component, so the manager is fetched
    // from root again below.
    root = std::make_unique<RootComponent>();
    root->setSessionState(&session);
    paint();
    EXPECT_EQ(root->presetNameButton()->getName(), "Random") << "a reopened editor";

    root->presetManager().selectNextPreset();
    paint();
    EXPECT_EQ(session.currentPresetIndex, 2) << "next goes on from the last chosen preset";
    EXPECT_EQ(root->presetNameButton()->getName(), root->presetManager().presetList()[2].name);
}

// Pixels of c's own drawing (transparent where it draws nothing), and
// whether every one it draws is of colour ink.
::testing::AssertionResult drawnOnlyIn(juce::Component& c, juce::Colour ink)
{
    const auto image = c.createComponentSnapshot(c.getLocalBounds(), false);
    int drawn = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            // Faint edge pixels carry too little colour to compare.
            const auto pixel = image.getPixelAt(x, y);
            if (pixel.getAlpha() < 128)
                continue;
            ++drawn;
            // The image stores colours multiplied by alpha, so converting back loses accuracy: at
            // alpha 128 one stored step becomes about 255 / 128 = 2, hence the tolerance.
            if (std::abs(pixel.getRed() - ink.getRed()) > 2 || std::abs(pixel.getGreen() - ink.getGreen()) > 2
                || std::abs(pixel.getBlue() - ink.getBlue()) > 2)
                return ::testing::AssertionFailure() << "a pixel of " << pixel.toDisplayString(true).toStdString();
        }
    // An empty picture has no wrong pixel, so it must fail explicitly.
    if (drawn == 0)
        return ::testing::AssertionFailure() << "nothing drawn";
    return ::testing::AssertionSuccess();
}

TEST_F(PedalPainter, AThemeChangeRecoloursTextsAndMenusAtOnce)
{
    root->setLanguage(Tarvel::Look::english);
    // Both boxes need a selection, since drawnOnlyIn fails on a text that draws nothing.
    select("Global Mode", 0);
    select("FX Route", 1);
    // paint() is not called between this and the checks, so the call itself has to recolour. ink
    // is read after it, because it follows the chosen theme.
    root->setColourPalette(Tarvel::Look::black);
    const auto ink = Tarvel::Look::themeText();
    for (const char* name : {"labelHelpString", "labelMode", "labelPreset", "labelDry"})
        EXPECT_TRUE(drawnOnlyIn(label(name), ink)) << name;
    for (const char* name : {"Global Mode", "FX Route"}) {
        // The first child of a juce::ComboBox is the label that draws its text.
        auto* text = dynamic_cast<juce::Label*>(combo(name).getChildComponent(0));
        ASSERT_NE(text, nullptr) << name;
        EXPECT_TRUE(drawnOnlyIn(*text, ink)) << name << "'s text";
    }
    for (juce::LookAndFeel* lookAndFeel : std::initializer_list<juce::LookAndFeel*>{
             &root->lookAndFeel1(), &root->lookAndFeel2(), &root->lookAndFeel3(), &root->presetLookAndFeel()}) {
        EXPECT_EQ(lookAndFeel->findColour(juce::PopupMenu::backgroundColourId), Tarvel::Look::themeBackground());
        EXPECT_EQ(lookAndFeel->findColour(juce::PopupMenu::textColourId), ink);
        EXPECT_EQ(lookAndFeel->findColour(juce::PopupMenu::highlightedBackgroundColourId), Tarvel::Look::themePanel());
        EXPECT_EQ(lookAndFeel->findColour(juce::TooltipWindow::textColourId), ink) << "the value bubble's text";
    }
}

TEST_F(PedalPainter, EveryArtworkShapeLoadsAndLandsInItsPlace)
{
    using namespace Tarvel::Look;
    for (auto shape : {Artwork::pedalFace, Artwork::syncMarking, Artwork::aboutTitle, Artwork::aboutMiddle,
                       Artwork::aboutCorner, Artwork::poweredBy})
        EXPECT_FALSE(loadArtwork(shape).isEmpty()) << (int)shape;

    const juce::Rectangle<float> face{10.0f, 37.0f, 680.0f, 476.0f};
    EXPECT_TRUE(face.contains(placedPedalFace().getBounds()));
    EXPECT_TRUE(face.contains(placedSyncMarking().getBounds()));

    const auto title = placedAboutTitle().getBounds();
    EXPECT_NEAR(title.getY(), 52.0f, 0.01f);
    EXPECT_NEAR(title.getCentreX(), 350.0f, 1.0f);
    const auto middle = placedAboutMiddle().getBounds();
    EXPECT_NEAR(middle.getBottom(), 466.0f, 1.0f);
    EXPECT_NEAR(middle.getCentreX(), 350.0f, 1.0f);
    const auto corner = placedAboutCorner().getBounds();
    EXPECT_NEAR(corner.getX(), 40.0f, 0.01f);
    EXPECT_NEAR(corner.getBottom(), 483.0f, 1.0f);
    const auto logo = placedPoweredByOnAboutPage().getBounds();
    EXPECT_NEAR(logo.getRight(), 640.0f, 1.0f);
    EXPECT_NEAR(logo.getBottom(), 483.0f, 1.0f);
    const auto splashLogo = placedPoweredByOnSplash().getBounds();
    EXPECT_NEAR(splashLogo.getWidth(), 1.8f * logo.getWidth(), 0.01f);
    EXPECT_NEAR(splashLogo.getBottom(), 473.0f, 1.0f);
    // The area runs from 343 (313 + 30) to 503 down and from 235 to 465 across. With its bottom
    // near 473, the logo leaves about 30 below it.
    EXPECT_TRUE(juce::Rectangle<float>(235.0f, 313.0f + 30.0f, 230.0f, 160.0f).contains(splashLogo))
        << "the logo and its caption fit the splash box";
}

TEST_F(PedalPainter, TheFaceIsDrawnInInkAndTheSplashCoversItWhileOpaque)
{
    session.splashState.splashActive = false;
    const auto ink = Tarvel::Look::themeText();
    const auto face = paint();
    // Exact comparison with the ink leaves out blended edge pixels, so the counts come from fully
    // inked ones.
    int inkPixels = 0, inkInSplashBox = 0;
    for (int y = 40; y < 510; ++y)
        for (int x = 12; x < 688; ++x)
            if (face.getPixelAt(x, y) == ink) {
                ++inkPixels;
                if (x > 250 && x < 450 && y > 330 && y < 490)
                    ++inkInSplashBox;
            }
    EXPECT_GT(inkPixels, 2000) << "the pedal artwork drew";
    // Has to hold before going on: the limit further down is a quarter of this count, 50 for a
    // count of 200, and with a count of 0 nothing could stay below it.
    ASSERT_GT(inkInSplashBox, 100) << "the pedal's name lies under the splash";

    session.splashState = {true, 1.0f, 100};
    const auto splashed = paint();
    // Counts places that are ink in both pictures. The splash draws its own logo in ink, so some
    // may coincide; hence the limit of a quarter rather than none.
    int uncovered = 0;
    for (int y = 330; y < 490; ++y)
        for (int x = 250; x < 450; ++x)
            if (face.getPixelAt(x, y) == ink && splashed.getPixelAt(x, y) == ink)
                ++uncovered;
    EXPECT_LT(uncovered, inkInSplashBox / 4) << "the opaque splash hides the face below it";

    // Differs from the opaque splash in the first member alone, so that flag must stop the drawing
    // even with the other two unchanged.
    session.splashState = {false, 1.0f, 100};
    EXPECT_EQ(paint().getPixelAt(300, 400), face.getPixelAt(300, 400)) << "an ended splash draws nothing";
}

} // namespace LookTest
