// Switching the language of the main component.
#include "LookFixture.h"

#include "editor/EditorTestSupport.h"
#include "look/LanguageSwitch.h"

namespace LookTest {
namespace {

using Tarvel::Look::applyLanguage;

class LanguageSwitch : public LookFixture {};

} // namespace

TEST_F(LanguageSwitch, SpanishKeepsTheSelectedItemsAndShowsTheirNewTexts)
{
    // select takes a zero-based index, so Tails at 1 has id 2. The id is what must survive the
    // switch, while the text changes.
    select("Tails", 1);
    select("Channel Mode", 2);
    select("Global Mode", 1);
    applyLanguage(*root, Tarvel::Look::spanish);
    // Lets anything the switch has posted arrive before the texts are read.
    EditorTest::pumpMessages();

    EXPECT_EQ(combo("Tails").getSelectedId(), 2);
    EXPECT_EQ(combo("Tails").getText(), "Cola on");
    // The literal holds UTF-8 bytes, which juce::String must be told about; its plain char
    // constructor expects ASCII.
    EXPECT_EQ(combo("Channel Mode").getText(), juce::String(juce::CharPointer_UTF8("Est\xc3\xa9reo->Est\xc3\xa9reo")));
    EXPECT_EQ(combo("Global Mode").getText(), "Extendido");
    EXPECT_EQ(combo("Sync Mode").getItemText(0), "Libre");
    EXPECT_EQ(combo("FX Route").getItemText(0), "Paralelo");
    // This box was left without a selection above, and refilling its texts must not pick an item.
    EXPECT_EQ(combo("Sync Mode").getSelectedId(), 0) << "nothing selected stays so";
    EXPECT_EQ(combo("Drive").getItemText(0), "Drive Off") << "the drive items stay";

    // The way back must keep the selection too, not only the way out.
    applyLanguage(*root, Tarvel::Look::english);
    EditorTest::pumpMessages();
    EXPECT_EQ(combo("Tails").getText(), "Tails on");
    EXPECT_EQ(combo("Tails").getSelectedId(), 2);
}

TEST_F(LanguageSwitch, HelpTextsLabelsAndLinksFollowTheLanguage)
{
    applyLanguage(*root, Tarvel::Look::spanish);
    // Fetched after the switch, so it gives the Spanish texts. After the return to English the
    // table is asked for again instead of reusing t.
    const auto& t = Tarvel::Look::texts();
    EXPECT_EQ(slider("Intensity").getHelpText(), t.helpIntensity);
    EXPECT_EQ(slider("Noise").getHelpText(), t.helpNoise) << "the noise knob explains the noise";
    EXPECT_EQ(root->presetNameButton()->getHelpText(), t.helpPreset);
    EXPECT_EQ(button("?").getHelpText(), t.helpHelpMenu);
    EXPECT_EQ(button("close").getHelpText(), t.helpClose);
    // Comparing with the table alone would also pass if the table held the wrong language, so the
    // opening words are checked literally.
    EXPECT_TRUE(combo("Global Mode").getHelpText().startsWith("GLOBAL MODE: Ajusta"));

    EXPECT_EQ(root->helpArea().getText(), t.textHoverHint);
    EXPECT_EQ(label("labelTooltip").getText(), t.textAboutDescription);
    EXPECT_EQ(label("labelMode").getText(), "Modo");
    EXPECT_EQ(label("labelPreset").getText(), "Preset");
    EXPECT_EQ(label("labelDry").getText(), "Dir.");
    EXPECT_EQ(label("labelPhase").getText(), "Fase");
    EXPECT_EQ(label("labelNoise").getText(), "Ruido");
    EXPECT_EQ(root->aboutLabel(0)->getText(), t.textCredits);
    EXPECT_EQ(root->aboutLabel(4)->getText(), "Hecho en Argentina");
    EXPECT_EQ(root->aboutLabel(5)->getText(), "Powered by");
    EXPECT_EQ(root->findButton("linkManual")->getButtonText(), "Tarvel plugin - Manual del usuario");

    applyLanguage(*root, Tarvel::Look::english);
    EXPECT_EQ(label("labelMode").getText(), "Mode");
    EXPECT_EQ(slider("Speed").getHelpText(), Tarvel::Look::texts().helpSpeed);
    EXPECT_TRUE(slider("Speed").getHelpText().startsWith("SPEED: Adjusts"));
}

} // namespace LookTest
