// Every help text reads whole in the help area: in both languages, at the
// smallest and the largest window, wrapped into the area without an ellipsis,
// a squeeze or a line past its edge, and at the area's own font when it fits.
#include "editor/EditorFixture.h"

namespace LookTest {
namespace {

class HelpAreaText : public EditorTest::EditorFixture {
protected:
    // Every control's help text, as hovering shows it.
    std::vector<juce::String> helpTexts()
    {
        std::vector<juce::String> found;
        for (auto* child : root().getChildren())
            if (child->getHelpText().isNotEmpty())
                found.push_back(child->getHelpText());
        return found;
    }
};

juce::String withoutWhitespace(const juce::String& text)
{
    juce::String kept;
    for (auto c : text)
        if (!juce::CharacterFunctions::isWhitespace(c))
            kept += c;
    return kept;
}

} // namespace

TEST_F(HelpAreaText, EveryTextFitsWholeInBothLanguagesAtTheSmallestAndLargestSize)
{
    for (const char* ratio : {"0.25", "2"}) {
        for (const char* language : {"0", "1"}) {
            SCOPED_TRACE(juce::String("ratio ") + ratio + ", language " + language);
            writeSettings(settingsXml({{"language", language}, {"helpWindow", "1"}, {"sizeRatio", ratio}}));
            openEditor();
            EXPECT_EQ(editor->getWidth(), juce::String(ratio) == "2" ? 1400 : 175);

            auto& help = root().helpArea();
            const auto area = help.getLookAndFeel().getLabelBorderSize(help).subtractedFrom(help.getLocalBounds()).toFloat();
            const auto texts = helpTexts();
            EXPECT_EQ(texts.size(), 25u) << "every control with a help text";
            int atFullHeight = 0;
            for (const auto& text : texts) {
                SCOPED_TRACE(text.substring(0, 20));
                help.setText(text, juce::dontSendNotification);
                const auto glyphs = layoutHelpText(help.getText(), help.getFont(), area);

                juce::String shown;
                float height = 0.0f;
                for (const auto& glyph : glyphs) {
                    if (!glyph.isWhitespace())
                        shown += juce::String::charToString(glyph.getCharacter());
                    height = glyph.getBounds().getHeight();
                }
                EXPECT_EQ(shown, withoutWhitespace(text)) << "the whole text, no ellipsis";
                const auto inked = glyphs.getBoundingBox(0, -1, false);
                EXPECT_TRUE(area.expanded(0.01f).contains(inked)) << inked.toString() << " inside " << area.toString();
                EXPECT_GE(height, 14.0f) << "still readable";
                if (height == help.getFont().getHeight())
                    ++atFullHeight;

            }
            EXPECT_GE(atFullHeight, 15) << "the shorter texts keep the area's font";
            closeEditor();
        }
    }
}

} // namespace LookTest
