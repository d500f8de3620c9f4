#include "look/BuildInfo.h"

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
    if (month < 0)
        return {};
    const juce::Time moment(dateParts[2].getIntValue(), month, dateParts[1].getIntValue(), timeParts[0].getIntValue(),
                            timeParts[1].getIntValue(), timeParts[2].getIntValue(), 0, true);
    return moment.formatted("%d %b %Y %H:%Mhs");
}

const juce::String versionText = juce::String("Version: beta ") + pluginVersion;
const juce::String buildText = "Build: " + formatBuildMoment(__DATE__, __TIME__);

} // namespace Tarvel::Look
