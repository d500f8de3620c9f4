// Screenshots of the editor on a real display: the pedal in each colour
// theme, with the sync marking, and the About page, saved as PNG files in
// <build>/artifacts for a person to look at. Each checks that the artwork
// drew: pixels of the ink colour on the face, away from every control.
// Runs under xvfb-run; skips without a display.
#include "editor/EditorFixture.h"

#include "look/AboutPage.h"
#include "look/ColourTheme.h"
#include "look/TextTable.h"

#include <cstdlib>

namespace LookTest {
namespace {

juce::File artifactsFolder()
{
    // <build>/tests/tests_ui -> <build>/artifacts
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile("artifacts");
}

// Xvfb runs without a window manager, so some atoms JUCE sets on a window do
// not exist; like a desktop host, report and survive those X errors. JUCE
// loads libX11 itself; reach the same library at run time.
int survivedXErrors = 0;
int surviveXError(void*, void*)
{
    ++survivedXErrors;
    return 0;
}

void surviveXErrors()
{
    static juce::DynamicLibrary x11("libX11.so.6");
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (auto setHandler = (SetHandler)x11.getFunction("XSetErrorHandler"))
        setHandler(surviveXError);
}

class LookScreens : public EditorTest::EditorFixture {
protected:
    void SetUp() override
    {
#if !JUCE_LINUX
        GTEST_SKIP() << "screenshots are taken on the Linux build";
#endif
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == 0)
            GTEST_SKIP() << "no display";
        EditorFixture::SetUp();
        writeSettings(
            settingsXml({{"language", "1"}, {"helpWindow", "1"}, {"sizeRatio", "1"}, {"colorPallette", "0"}}));
        session.splashState.splashActive = false;
        openEditor();
        surviveXErrors();
        editor->addToDesktop(0);
        editor->setVisible(true);
        EditorTest::pumpMessages();
    }

    juce::Image shoot(const juce::String& name)
    {
        EditorTest::pumpMessages();
        paintEditor(); // lets a pending relayout happen first
        auto image = editor->createComponentSnapshot(editor->getLocalBounds());
        artifactsFolder().createDirectory();
        const auto file = artifactsFolder().getChildFile(name + ".png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out)) << file.getFullPathName();
        return image;
    }

    // Ink pixels inside area that no visible control covers.
    int inkPixels(const juce::Image& image, juce::Rectangle<int> area)
    {
        const auto ink = Tarvel::Look::themeText();
        juce::RectangleList<int> free(area);
        for (auto* child : root().getChildren())
            if (child->isVisible())
                free.subtract(child->getBounds());
        int count = 0;
        for (const auto& r : free)
            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    if (image.getPixelAt(x, y) == ink)
                        ++count;
        return count;
    }
};

const juce::Rectangle<int> faceArea{14, 41, 672, 468}; // inside the outline

// The mean height of the handle's pixels (the handle colour) inside area;
// -1 when none is there.
double handleHeight(const juce::Image& image, juce::Rectangle<int> area)
{
    const auto handle = Tarvel::Look::themeLeverHandle();
    double sum = 0.0;
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y) == handle) {
                sum += y;
                ++count;
            }
    return count > 0 ? sum / count : -1.0;
}

} // namespace

TEST_F(LookScreens, PedalInEachTheme)
{
    const char* const names[] = {"pink", "black", "red", "blue", "green"};
    for (int theme = 0; theme < Tarvel::Look::themeCount; ++theme) {
        root().setColourPalette(theme);
        const auto image = shoot(juce::String("look-pedal-") + names[theme]);
        ASSERT_EQ(image.getWidth(), 700);
        EXPECT_GT(inkPixels(image, faceArea), 2000) << names[theme] << ": the pedal artwork drew";
        EXPECT_EQ(image.getPixelAt(5, 300), Tarvel::Look::themeBackground()) << names[theme];
    }
}

TEST_F(LookScreens, SyncMarkingAndSplash)
{
    root().findComboBox("Global Mode")->setSelectedItemIndex(1, juce::sendNotificationSync);
    root().findComboBox("Sync Mode")->setSelectedItemIndex(1, juce::sendNotificationSync);
    const juce::Rectangle<int> speedRing{140, 140, 175, 175};
    const auto free = inkPixels(shoot("look-pedal-tap"), speedRing);
    root().findComboBox("Sync Mode")->setSelectedItemIndex(0, juce::sendNotificationSync);
    const auto marked = free - inkPixels(shoot("look-pedal-free"), speedRing);
    EXPECT_GT(marked, 40) << "the note values around Speed show in Tap and not in Free";

    session.splashState = {true, 1.0f, 100};
    const auto image = shoot("look-splash");
    EXPECT_GT(inkPixels(image, {235, 313, 230, 190}), 500) << "the logo and its caption";
}

// HARM and BRIGHT are printed above the levers, CLASSIC and DARK below, and
// 0 is harmonic and bright: the handle points at the mode it selects.
TEST_F(LookScreens, LeversPointAtTheirMode)
{
    for (const char* lever : {"Tremolo Mode", "Reverb Mode"}) {
        const auto bounds = root().findControl(lever)->getBounds();
        for (const int value : {0, 1}) {
            SCOPED_TRACE(juce::String(lever) + " " + juce::String(value));
            processor.hostSets(processor.indexOf(lever), (float) value);
            const auto image = shoot("look-lever-" + juce::String(lever).replaceCharacter(' ', '-').toLowerCase()
                                     + "-" + juce::String(value));
            const double height = handleHeight(image, bounds);
            ASSERT_GE(height, 0.0) << "the handle drew";
            if (value == 0)
                EXPECT_LT(height, bounds.getCentreY() - 5) << "up: HARM / BRIGHT";
            else
                EXPECT_GT(height, bounds.getCentreY() + 5) << "down: CLASSIC / DARK";
        }
    }
}

TEST_F(LookScreens, AboutPage)
{
    Tarvel::Look::openAboutPage(root());
    const auto image = shoot("look-about");
    EXPECT_GT(inkPixels(image, {150, 52, 400, 55}), 1000) << "the title";
    EXPECT_GT(inkPixels(image, {40, 340, 150, 143}), 300) << "the corner art";
    EXPECT_EQ(image.getPixelAt(30, 300), Tarvel::Look::themePanel()) << "the panel";
}

TEST_F(LookScreens, SpanishPedalAndAboutPage)
{
    root().setLanguage(Tarvel::Look::spanish);
    root().findComboBox("Global Mode")->setSelectedItemIndex(1, juce::sendNotificationSync);
    root().findComboBox("Channel Mode")->setSelectedItemIndex(2, juce::sendNotificationSync);
    root().findComboBox("Tails")->setSelectedItemIndex(1, juce::sendNotificationSync);
    root().helpArea().setText(root().findControl("Global Mode")->getHelpText(), juce::dontSendNotification);
    const auto face = shoot("look-pedal-spanish");
    EXPECT_GT(inkPixels(face, faceArea), 2000);

    Tarvel::Look::openAboutPage(root());
    const auto about = shoot("look-about-spanish");
    EXPECT_GT(inkPixels(about, {150, 52, 400, 55}), 1000) << "the title";
}

} // namespace LookTest
