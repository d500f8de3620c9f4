/*
 * Checks the preset text format without any controls: reading a whole text, reading single
 * numbers, printing numbers and writing the lines. Tables of inputs fix how odd numbers are read,
 * and a round trip ties the writer to the reader. The embedded default preset serves as a known
 * good text, and its values are also the starting point for the round trip and the random edits.
 * The reader returns an optional, so a test must check that it holds a preset before looking at
 * the values.
 */
#include "presets/DefaultPreset.h"
#include "presets/PresetText.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <random>

using namespace Tarvel::Presets;

namespace {

// In key order, with toggles as 0 or 1 and combo boxes as item indices.
constexpr PresetValues embeddedDefaultValues{80, 50, 50, 70, 50, 0, 0, 1, 1, 1, 0, 0, 0, 100, 0, 30, 0, 0, 0, 110};

} // namespace

TEST(PresetText, EmbeddedDefaultTextGivesItsValuesDespiteHeaderAndTrailingBlanks)
{
    const auto text = embeddedDefaultPresetText();
    // Size and number of line ends are fixed, so an accidental edit of the embedded text shows up
    // even where the parsed values stay the same.
    EXPECT_EQ(text.size(), 547u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 23);
    const auto values = parsePresetText(text);
    ASSERT_TRUE(values);
    EXPECT_EQ(*values, embeddedDefaultValues);
}

TEST(PresetText, LineEndsOfAllKindsReadAlike)
{
    const std::string lf = "Slider Intensity: 40\nSlider Speed: 12.5\nCombo Analog: 2\n";
    std::string crlf, cr;
    // Builds the same three lines with each kind of line end, so the content can't differ between
    // the variants.
    for (char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    const auto expected = parsePresetText(lf);
    // Two empty optionals compare equal, so without this the comparisons below would also pass if
    // no variant could be read.
    ASSERT_TRUE(expected);
    EXPECT_EQ((*expected)[intensityKey], 40);
    EXPECT_EQ((*expected)[speedKey], 12.5);
    EXPECT_EQ((*expected)[driveKey], 2);
    EXPECT_EQ(parsePresetText(crlf), expected);
    EXPECT_EQ(parsePresetText(cr), expected);
    // No line end after the last line, empty lines in between.
    EXPECT_EQ(parsePresetText("\r\n\nSlider Intensity: 40\r\rSlider Speed: 12.5\n\r\nCombo Analog: 2"), expected);
}

TEST(PresetText, LaterLineWinsAndOtherLinesAreIgnored)
{
    // Gain is read as 10 and then as 20; the lower-case line with 50 is skipped because keys are
    // case-sensitive. Both Speed lines are malformed, so Speed keeps the 0 of a key that isn't
    // given.
    const auto values = parsePresetText("Tarvel plugin preset\nSlider Gain: 10\nsomething else: 3\n"
                                        " Slider Speed: 90\nSlider Speed:90\nslider gain: 50\nSlider Gain: 20\n");
    ASSERT_TRUE(values);
    EXPECT_EQ((*values)[gainKey], 20);
    EXPECT_EQ((*values)[speedKey], 0) << "a blank before the key or none after the colon is no key line";
}

TEST(PresetText, TextWithoutKeyLinesIsNoPreset)
{
    EXPECT_FALSE(parsePresetText(""));
    EXPECT_FALSE(parsePresetText("Tarvel plugin preset\n----Parameters----\nPreset title:\n"));
    constexpr char binary[] = "\0\x01\xff\xfe binary\0";
    // The length is passed explicitly because the data starts with a zero byte; built from the
    // pointer alone, the view would be empty.
    EXPECT_FALSE(parsePresetText(std::string_view(binary, sizeof binary)));
}

TEST(PresetText, NumbersParseLikeAtofButStayFinite)
{
    struct Row {
        const char* text;
        double expected;
    };
    // Reading stops at the first character that doesn't fit, so "12,5" gives 12. Hexadecimal isn't
    // read, so "0x1p3" stops after the 0, where atof would give 8. Infinities and overflow become
    // the largest finite double with their sign, and nan becomes 0.
    constexpr Row rows[] = {
        {" 70.8126", 70.8126},   {"   80      ", 80},     {"\t-12.5x", -12.5},  {"+3", 3},
        {"1e2", 100},            {".5", 0.5},           {"abc", 0},           {"", 0},
        {"-", 0},                {"+-1", 0},            {"nan", 0},           {"-NaN", 0},
        {"inf", DBL_MAX},        {"-infinity", -DBL_MAX}, {"1e999", DBL_MAX}, {"-1e999", -DBL_MAX},
        {"1e-999", 0},           {"0.000e99999", 0},    {"12,5", 12},         {"0x1p3", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(parsePresetNumber(row.text), row.expected) << "text \"" << row.text << "\"";

    // Very long inputs: 5000 nines overflow to the largest double, and a 1 after 5000 zeros is too
    // small and gives 0.
    const std::string hugeDigits(5000, '9');
    EXPECT_EQ(parsePresetNumber(hugeDigits), DBL_MAX);
    EXPECT_EQ(parsePresetNumber("0." + std::string(5000, '0') + "1"), 0);
}

TEST(PresetText, IntegersParseLikeAtoiButSaturate)
{
    struct Row {
        const char* text;
        int expected;
    };
    // A fraction is cut, not rounded, so 1.7 gives 1. Values beyond the int range stop at its
    // ends, and the last two rows sit exactly on them.
    constexpr Row rows[] = {
        {" 1", 1},          {" 1.7", 1},   {"-1", -1},  {"+2", 2},  {"  7   ", 7},
        {"x1", 0},          {"", 0},       {"- 1", 0},  {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
    };
    for (const auto& row : rows)
        EXPECT_EQ(parsePresetInteger(row.text), row.expected) << "text \"" << row.text << "\"";
}

TEST(PresetText, NumbersPrintWithSixSignificantDigitsLikeJuce)
{
    struct Row {
        double value;
        const char* expected;
    };
    // Rounding can drop the fraction entirely, as with 499.9999999, which prints as 500. Very
    // large and very small values switch to exponent form.
    constexpr Row rows[] = {
        {80, "80"},          {70.81264321, "70.8126"}, {120.0017, "120.002"}, {0, "0"},
        {1.786971, "1.78697"}, {0.1, "0.1"},          {100, "100"},           {499.9999999, "500"},
        {1e-7, "1e-07"},     {1234567, "1.23457e+06"}, {-2.5, "-2.5"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(formatPresetNumber(row.value), row.expected) << "value " << row.value;
        // Keeps the formatter in step with JUCE's own conversion of a double, not just with the
        // table.
        EXPECT_EQ(formatPresetNumber(row.value), juce::String(row.value).toStdString()) << "value " << row.value;
    }
}

TEST(PresetText, WrittenLinesReadBackRoundedToSixDigits)
{
    PresetValues values = embeddedDefaultValues;
    values[dwellKey] = 36.32341789;
    values[tapTempoKey] = 167.28312;
    // No selection. It must survive the round trip as -1, since the text reader doesn't limit an
    // index to the items; that happens when a preset is applied to the controls.
    values[driveKey] = -1;
    const auto text = presetLines(values);
    EXPECT_NE(text.find("Slider Decay: 36.3234\n"), std::string::npos);
    EXPECT_NE(text.find("Combo Analog: -1\n"), std::string::npos);
    // The line is 19 characters long with its line end, so finding it at this position means
    // nothing follows it.
    EXPECT_EQ(text.rfind("Tap Tempo: 167.283\n"), text.size() - 19);

    auto expected = values;
    expected[dwellKey] = 36.3234;
    expected[tapTempoKey] = 167.283;
    EXPECT_EQ(parsePresetText(text), expected);
}

TEST(PresetText, ReaderSurvivesRandomAndMutatedInput)
{
    std::mt19937 random(20261231);
    const std::string seed = std::string(clipboardHeader) + presetLines(embeddedDefaultValues);
    for (int round = 0; round < 2000; ++round) {
        // Each round edits a new copy, so damage doesn't build up and the text stays close to a
        // real preset.
        std::string text = seed;
        const int edits = 1 + static_cast<int>(random() % 40);
        for (int e = 0; e < edits; ++e) {
            // May equal the length, which suits the insertions; erasing and overwriting skip that
            // case.
            const size_t at = random() % (text.size() + 1);
            switch (random() % 4) {
            case 0: text.insert(at, 1, static_cast<char>(random() % 256)); break;
            case 1: if (at < text.size()) text.erase(at, 1); break;
            case 2: if (at < text.size()) text[at] = static_cast<char>(random() % 256); break;
            // Placed next to digits, these make huge exponents and overlong numbers, the inputs
            // most likely to yield an infinity.
            default: text.insert(at, random() % 2 ? "e99999" : "\r\n9999999999999999999999"); break;
            }
        }
        // Finding no preset is an acceptable result for damaged text. If one is returned, its
        // values must be finite.
        if (const auto values = parsePresetText(text)) {
            for (size_t k = 0; k < presetKeyCount; ++k)
                ASSERT_TRUE(std::isfinite((*values)[k])) << "round " << round << " key " << presetKeys[k].key;
        }
    }
}
