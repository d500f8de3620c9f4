#include "look/BuildInfo.h"

#include <cstdio>

namespace Tarvel::Look {

namespace {
constexpr const char* pluginVersion = "0.1.0";
} // namespace

juce::String formatBuildMoment(const char* date, const char* time)
{
    // Days below 10 are padded with a blank ("Dec  1 2026").
    auto dateParts = juce::StringArray::fromTokens(juce::String(date), " ", "");
    dateParts.removeEmptyStrings();
    const auto timeParts = juce::StringArray::fromTokens(juce::String(time), ":", "");
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (dateParts.size() != 3 || timeParts.size() != 3)
        return {};
    int month = -1;
    for (int m = 0; m < 12; ++m)
        if (dateParts[0] == months[m])
            month = m;
    const int day = dateParts[1].getIntValue();
    const int hour = timeParts[0].getIntValue();
    const int minute = timeParts[1].getIntValue();
    if (month < 0 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return {};
    // The compiler's date and time are already a local moment: written out as they stand, with
    // no time conversion, which would have the C library read the time-zone file as we load.
    // In narrow characters: juce::String::formatted prints through the wide printf, whose %s
    // takes a wide string on Windows.
    char text[48];
    std::snprintf(text, sizeof text, "%02d %s %04d %02d:%02dhs", day, months[month], dateParts[2].getIntValue(), hour, minute);
    return juce::String(text);
}

const juce::String versionText = juce::String("Version: beta ") + pluginVersion;
const juce::String buildText = "Build: " + formatBuildMoment(__DATE__, __TIME__);

} // namespace Tarvel::Look
