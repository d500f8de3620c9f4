// The start-up splash's fade and the About page's show and hide lists (its version
// and build lines: tests/platform, as the Windows build runs them too).
#include "LookFixture.h"

#include "editor/EditorFixture.h"

#include "look/AboutPage.h"
#include "look/SplashFade.h"

namespace LookTest {
namespace {

using Tarvel::Look::advanceSplash;
using Tarvel::Look::SplashState;

// Shown on the face, hidden on the About page.
const char* const faceControls[] = {
    "Intensity",     "Speed",        "Volume",      "Dwell",     "Reverb ",
    "prevPreset",    "nextPreset",   "?",           "labelMode", "labelPreset",
    "Global Mode",   "Sync Mode",    "FX Route",    "Tails",     "Dry",
    "Channel Mode",  "Phase",        "labelPhase",  "labelDry",  "Tremolo Bypass",
    "Reverb Bypass", "Tremolo Mode", "Reverb Mode",
};
// Shown on the About page only.
const char* const aboutControls[] = {"close",        "labelTooltip",  "linkManual",
                                     "linkHardware", "linkPellister", "linkKovalt"};
// Hidden on both.
const char* const alwaysHidden[] = {"Drive", "Gain", "Noise", "labelGain", "labelNoise", "Tap Tempo", "preset"};

// Checks the page as a whole: opening and closing flip two sets of controls, and a third set has
// to stay hidden throughout. "Tap" is in none of the lists, because its visibility also depends on
// Sync Mode, so the tests check it themselves.
class AboutPage : public LookFixture {
protected:
    // Tests both directions, so a control left over from the other page fails just like a missing
    // one. The preset name button is fetched through its own accessor, since its component name
    // can equal that of a control. The help area is expected on both pages.
    void expectPage(bool about) const
    {
        for (const char* name : faceControls)
            EXPECT_EQ(root->findControl(name)->isVisible(), !about) << "'" << name << "'";
        EXPECT_EQ(root->presetNameButton()->isVisible(), !about) << "preset name button";
        for (const char* name : aboutControls)
            EXPECT_EQ(root->findControl(name)->isVisible(), about) << "'" << name << "'";
        for (int i = 0; i < RootComponent::aboutLabelCount; ++i)
            EXPECT_EQ(root->aboutLabel(i)->isVisible(), about) << "About label " << i;
        for (const char* name : alwaysHidden)
            EXPECT_FALSE(root->findControl(name)->isVisible()) << "'" << name << "'";
        EXPECT_TRUE(root->helpArea().isVisible());
        EXPECT_EQ(root->isAboutPageOpen(), about);
    }
};

} // namespace

TEST(SplashFade, OpaqueForThreeSecondsThenFadesOutAndStops)
{
    SplashState splash;
    EXPECT_TRUE(splash.splashActive);
    int ticks = 0;
    bool running = true;
    // The limit of 1000 turns a fade that never ends into a failed tick count instead of a hanging
    // test.
    while (running && ticks < 1000) {
        running = advanceSplash(splash);
        ++ticks;
        // The counter rises by 2 a tick, so the opaque part lasts 100 ticks of 30 ms, which is 3
        // s.
        if (splash.splashCounter <= 200) {
            ASSERT_EQ(splash.splashAlpha, 1.0f) << "counter " << splash.splashCounter;
        }
        // Halfway from 200 to 400. Steps of 2 from 0 land on 300 exactly, so this check does run.
        if (splash.splashCounter == 300) {
            EXPECT_FLOAT_EQ(splash.splashAlpha, 0.5f);
        }
        if (running) {
            ASSERT_TRUE(splash.splashActive);
        }
    }
    EXPECT_EQ(ticks, 200) << "6 s of 30 ms ticks";
    EXPECT_EQ(splash.splashCounter, 400);
    EXPECT_EQ(splash.splashAlpha, 0.0f);
    EXPECT_FALSE(splash.splashActive);
    EXPECT_EQ(Tarvel::Look::splashAlphaByte(splash), 0);

    // Starts beyond 400, so a stop that waited for exactly 400 would never come.
    SplashState late{true, 0.3f, 450};
    EXPECT_FALSE(advanceSplash(late)) << "a counter beyond the end stops at the next tick";
    EXPECT_FALSE(late.splashActive);

    // Half of 255 is 127.5, and the byte expected is 128. An alpha of 1.5 would give about 382,
    // more than a byte holds, and is limited to 255.
    SplashState half{true, 0.5f, 300};
    EXPECT_EQ(Tarvel::Look::splashAlphaByte(half), 128);
    half.splashAlpha = 1.5f;
    EXPECT_EQ(Tarvel::Look::splashAlphaByte(half), 255);
}

TEST_F(AboutPage, OpenAndCloseShowExactlyTheirControls)
{
    select("Sync Mode", 0);
    expectPage(false);
    Tarvel::Look::openAboutPage(*root);
    expectPage(true);
    EXPECT_FALSE(root->findControl("Tap")->isVisible());
    Tarvel::Look::closeAboutPage(*root);
    expectPage(false);
    EXPECT_FALSE(root->findControl("Tap")->isVisible()) << "Tap only with Sync Mode Tap";

    // The second Sync Mode item is the one that shows "Tap". About still hides it, and closing has
    // to bring it back from the current selection, not from a fixed list.
    select("Sync Mode", 1);
    Tarvel::Look::openAboutPage(*root);
    EXPECT_FALSE(root->findControl("Tap")->isVisible());
    Tarvel::Look::closeAboutPage(*root);
    EXPECT_TRUE(root->findControl("Tap")->isVisible());
}

TEST_F(AboutPage, APresetNamedLikeAControlIsNotMistakenForIt)
{
    // A lookup by name alone could now find this button, and closing the page would then hide it
    // in place of the real close button.
    root->presetNameButton()->setName("close");
    Tarvel::Look::openAboutPage(*root);
    Tarvel::Look::closeAboutPage(*root);
    EXPECT_TRUE(root->presetNameButton()->isVisible());
    // The last child is the front-most one in JUCE, and the lookup has to return that one despite
    // the equal name.
    EXPECT_EQ(root->findControl("close"), root->getChildComponent(root->getNumChildComponents() - 1))
        << "the About page's own close button";
    EXPECT_FALSE(root->findControl("close")->isVisible());
}

// Through the editor: the main component's timer drives the fade, which a
// new editor of the same plug-in continues and never restarts.
using SplashThroughEditor = EditorTest::EditorFixture;

TEST_F(SplashThroughEditor, ContinuesAfterAReopenAndNeverReturns)
{
    openEditor();
    EXPECT_TRUE(root().isTimerRunning());
    // Ticks are called by hand, so the test doesn't wait in real time: 150 ticks of 2 bring the
    // counter from 0 to 300. The counter belongs to the session and so outlives the editor.
    for (int i = 0; i < 150; ++i)
        root().timerCallback();
    EXPECT_EQ(session.splashState.splashCounter, 300);
    closeEditor();
    EXPECT_EQ(session.splashState.splashCounter, 300) << "paused while the editor is closed";

    openEditor();
    root().timerCallback();
    EXPECT_EQ(session.splashState.splashCounter, 302) << "continues, not restarted";
    // Ends when the component stops its own timer; the limit on the counter guards against one
    // that never does.
    while (root().isTimerRunning() && session.splashState.splashCounter < 1000)
        root().timerCallback();
    EXPECT_EQ(session.splashState.splashCounter, 400);
    EXPECT_FALSE(session.splashState.splashActive);
    closeEditor();

    // Opening starts the timer even for a finished splash, so it takes one tick to find that
    // nothing is left and stop.
    openEditor();
    root().timerCallback();
    EXPECT_FALSE(root().isTimerRunning()) << "an ended splash stops at the first tick";
    EXPECT_FALSE(session.splashState.splashActive);
}

TEST_F(SplashThroughEditor, CloseButtonLeavesTheAboutPage)
{
    openEditor();
    Tarvel::Look::openAboutPage(root());
    ASSERT_TRUE(root().isAboutPageOpen());
    // triggerClick() only posts the click, so the messages have to be pumped before the page can
    // have closed.
    root().findButton("close")->triggerClick();
    EditorTest::pumpMessages();
    EXPECT_FALSE(root().isAboutPageOpen());
    EXPECT_TRUE(root().findControl("Intensity")->isVisible());
    EXPECT_FALSE(root().findControl("close")->isVisible());
}

} // namespace LookTest
