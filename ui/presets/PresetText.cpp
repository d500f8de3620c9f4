/*
 * Converts between the preset text and an array of values held in presetKeys order. Reading splits
 * the text into lines, matches each against the key table and passes the rest to the number or
 * integer parser according to the control's kind. Writing walks the same table, so its output
 * reads back with the same keys. The parsers handle blanks, signs and range themselves, which
 * keeps results independent of the C locale and within finite or int bounds.
 */
#include "PresetText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace Tarvel::Presets {
namespace {

// The same six characters as isspace in the "C" locale, but unaffected by the current locale and
// valid for negative char values.
bool isBlank(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

std::string_view skipBlanks(std::string_view text) noexcept
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.substr(i);
}

// from_chars reports "out of range" for both overflow and underflow; the
// decimal magnitude of the matched text tells which one it was.
bool matchedTextOverflows(std::string_view number) noexcept
{
    // Estimates the power of ten: digits before the point without leading zeros, or minus the
    // zeros right after it, plus the exponent. "1e400" gives 1 + 400 = 401, an overflow;
    // "0.001e-400" gives -2 - 400 = -402, an underflow.
    std::size_t i = 0;
    long magnitude = 0;
    while (i < number.size() && number[i] == '0')
        ++i;
    long integerDigits = 0;
    while (i < number.size() && isDigit(number[i])) {
        ++integerDigits;
        ++i;
    }
    if (i < number.size() && number[i] == '.') {
        ++i;
        long leadingZeros = 0;
        while (integerDigits == 0 && i < number.size() && number[i] == '0') {
            ++leadingZeros;
            ++i;
        }
        magnitude = integerDigits > 0 ? integerDigits : -leadingZeros;
        while (i < number.size() && isDigit(number[i]))
            ++i;
    } else {
        magnitude = integerDigits;
    }
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < number.size() && (number[i] == '+' || number[i] == '-'))
            negative = number[i++] == '-';
        long exponent = 0;
        // Digits stop counting once the exponent has reached a million, so a very long exponent
        // cannot overflow the long.
        for (; i < number.size() && isDigit(number[i]); ++i)
            if (exponent < 1000000)
                exponent = exponent * 10 + (number[i] - '0');
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude > 0;
}

} // namespace

// Compares names exactly, including the trailing blank in "Reverb "; a lookup of "Reverb" returns
// 20.
std::size_t presetKeyIndex(std::string_view controlName) noexcept
{
    for (std::size_t i = 0; i < presetKeys.size(); ++i)
        if (controlName == presetKeys[i].control)
            return i;
    return presetKeyCount;
}

double parsePresetNumber(std::string_view text) noexcept
{
    text = skipBlanks(text);
    bool negative = false;
    // from_chars accepts neither leading blanks nor a plus sign, so both are removed first. It
    // would accept a minus after the removed sign, so "+-5" is turned away here and gives 0.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return 0.0;
    }
    constexpr double largest = std::numeric_limits<double>::max();
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars leaves value untouched when out of range, so the result is chosen here: "1e400"
    // becomes the largest double and "1e-400" becomes 0.
    if (error == std::errc::result_out_of_range)
        value = matchedTextOverflows(std::string_view(text.data(), static_cast<std::size_t>(end - text.data())))
                    ? largest
                    : 0.0;
    else if (error != std::errc())
        return 0.0;
    if (std::isnan(value))
        return 0.0;
    // The text "inf" parses without an error, so it has to be brought back to a finite value
    // separately.
    if (std::isinf(value))
        value = largest;
    return negative ? -value : value;
}

int parsePresetInteger(std::string_view text) noexcept
{
    text = skipBlanks(text);
    bool negative = false;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long magnitude = 0;
    // One more than INT_MAX, the magnitude of INT_MIN. Accumulation stops on reaching it, so the
    // long long cannot overflow: "99999999999" stops at 9999999999 and returns INT_MAX.
    constexpr long long limit = static_cast<long long>(INT_MAX) + 1;
    for (; i < text.size() && isDigit(text[i]); ++i)
        if (magnitude < limit)
            magnitude = magnitude * 10 + (text[i] - '0');
    if (negative)
        return magnitude >= limit ? INT_MIN : static_cast<int>(-magnitude);
    return magnitude >= INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

std::optional<PresetValues> parsePresetText(std::string_view text)
{
    PresetValues values{};
    bool anyKey = false;
    // A UTF-8 byte-order mark, as some text editors add, is not part of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        const std::string_view line = text.substr(start, end - start);

        for (std::size_t k = 0; k < presetKeys.size(); ++k) {
            const std::string_view key = presetKeys[k].key;
            // The key must start the line and include its blank: "Slider Speed: 80" matches, while
            // an indented line or "Slider Speed:80" is ignored.
            if (line.substr(0, key.size()) != key)
                continue;
            // The value text begins with the blank that ends the key.
            const std::string_view valueText = line.substr(key.size() - 1);
            values[k] = presetKeys[k].kind == ControlKind::knob ? parsePresetNumber(valueText)
                                                                : static_cast<double>(parsePresetInteger(valueText));
            anyKey = true;
            break;
        }

        // Steps over "\r" and then "\n", so "\r\n" counts as one line end. Each pass consumes a
        // terminator or reaches the end of the text, which guarantees that the loop finishes.
        start = end;
        if (start < text.size() && text[start] == '\r')
            ++start;
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
    if (!anyKey)
        return std::nullopt;
    return values;
}

std::string formatPresetNumber(double value)
{
    std::ostringstream stream;
    // Keeps the decimal point a "." whatever the global locale, as parsePresetNumber requires. Six
    // significant digits mean 12.345678 is stored as 12.3457.
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

std::string formatPresetValue(ControlKind kind, double value)
{
    switch (kind) {
    case ControlKind::knob:
        return formatPresetNumber(value);
    case ControlKind::toggle:
        return value != 0.0 ? "1" : "0";
    case ControlKind::combo:
        break;
    }
    // Written as a negated range test so that NaN, which fails both comparisons, also gives "-1";
    // converting it or an out-of-range value to int would be undefined.
    if (!(value >= INT_MIN && value <= INT_MAX))
        return "-1";
    return std::to_string(static_cast<int>(value));
}

std::string presetLines(const PresetValues& values)
{
    std::string text;
    text.reserve(512);
    for (std::size_t k = 0; k < presetKeys.size(); ++k) {
        text += presetKeys[k].key;
        text += formatPresetValue(presetKeys[k].kind, values[k]);
        text += '\n';
    }
    return text;
}

} // namespace Tarvel::Presets
