// The two-language text table.
#include "look/TextTable.h"

#include <gtest/gtest.h>

namespace LookTest {
namespace {

using Tarvel::Look::selectLanguage;
using Tarvel::Look::texts;
using Tarvel::Look::TextTable;

// The table is 74 texts in a row; walk them as such.
const juce::String& slot(const TextTable& t, int i)
{
    // Reads the table as an array, which needs TextTable to hold nothing but juce::String members;
    // one of another type would shift the slots after it. The index isn't checked and has to stay
    // below textSlotCount.
    return reinterpret_cast<const juce::String*>(&t)[i];
}
// Slots 0 to 24. A text moved into this range has to follow the "Name: " form tested below.
constexpr int helpTextCount = 25; // the control help texts come first

// A juce::String made from a plain char pointer expects ASCII, so accented literals have to be
// marked as UTF-8.
juce::String utf8(const char* s)
{
    return juce::String(juce::CharPointer_UTF8(s));
}

// Holds a pointer to a member, not to a text, so one row can be read from the table under either
// language.
struct ExactRow {
    juce::String TextTable::*text;
    const char* english;
    const char* spanish; // UTF-8
};

// The literal for "Créditos" is split because a hex escape takes every hex digit that follows: the
// d would become part of \xa9.
const ExactRow exactRows[] = {
    {&TextTable::textCredits, "Credits",
     "Cr\xc3\xa9"
     "ditos"},
    {&TextTable::itemTailsOn, "Tails on", "Cola on"},
    {&TextTable::itemMonoStereo, "Mono->Stereo", "Mono->Est\xc3\xa9reo"},
    {&TextTable::itemStereoStereo, "Stereo->Stereo", "Est\xc3\xa9reo->Est\xc3\xa9reo"},
    {&TextTable::menuSpanish, "Espa\xc3\xb1ol", "Espa\xc3\xb1ol"},
    {&TextTable::menuHelpWindow, "Help window", "Ventada de ayuda"},
    {&TextTable::textDryLabel, "Dry", "Dir."},
    {&TextTable::menuColorTheme, "Color Theme", "Apariencia"},
    {&TextTable::menuSaveAsDefault, "Save as default", "Guardar como predeterminado"},
    {&TextTable::textHoverHint, "HELP: Hover over the controls to display the help.",
     "HELP: Mueva el mouse sobre los controles para mostrar la ayuda."},
};

class TextTableTest : public ::testing::Test {
protected:
    // The selected language is shared by the whole process. Resetting it here also covers a test
    // that an ASSERT ended early.
    void TearDown() override { selectLanguage(Tarvel::Look::english); }
};

} // namespace

TEST_F(TextTableTest, EverySlotIsFilledInBothLanguagesWithLatin1Characters)
{
    for (int language : {Tarvel::Look::spanish, Tarvel::Look::english}) {
        selectLanguage(language);
        for (int i = 0; i < Tarvel::Look::textSlotCount; ++i) {
            const auto& text = slot(texts(), i);
            EXPECT_TRUE(text.isNotEmpty()) << "language " << language << " slot " << i;
            // An ASSERT, so one badly decoded text ends the test instead of reporting each of its
            // characters.
            for (auto c : text)
                ASSERT_LE((int)c, 0xFF) << "language " << language << " slot " << i << ": '" << text << "'";
        }
    }
}

TEST_F(TextTableTest, SpanishHelpTextsKeepTheControlsNameInEnglish)
{
    selectLanguage(Tarvel::Look::english);
    // Copies of the English texts, taken before the switch, because texts() gives the Spanish ones
    // afterwards.
    juce::StringArray english;
    for (int i = 0; i < helpTextCount; ++i)
        english.add(slot(texts(), i));
    selectLanguage(Tarvel::Look::spanish);
    for (int i = 0; i < helpTextCount; ++i) {
        // Keeps the colon: a text starting "Speed: " gives "Speed:". Without a colon the whole
        // English text is returned, and the Spanish one can't start with that.
        const auto name = english[i].upToFirstOccurrenceOf(":", true, false);
        EXPECT_TRUE(name.length() > 1 && slot(texts(), i).startsWith(name + " "))
            << "slot " << i << ": '" << slot(texts(), i) << "'";
        EXPECT_NE(slot(texts(), i), english[i]) << "slot " << i << " is translated";
    }
}

TEST_F(TextTableTest, TextsAreTheTablesOwn)
{
    for (const auto& row : exactRows) {
        selectLanguage(Tarvel::Look::english);
        EXPECT_EQ(texts().*row.text, utf8(row.english));
        selectLanguage(Tarvel::Look::spanish);
        EXPECT_EQ(texts().*row.text, utf8(row.spanish));
    }
    selectLanguage(Tarvel::Look::spanish);
    // Index 2 follows "Cr". Read byte by byte, the é would show up here as 0xC3.
    EXPECT_EQ((int)texts().textCredits[2], 0xE9) << "one code point per accented letter";
    selectLanguage(7);
    EXPECT_EQ(texts().textCredits, "Credits") << "any language but 0 is English";
}

} // namespace LookTest
