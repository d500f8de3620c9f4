// Linux: JUCE's XDG folders, stat() and the locale named by the environment.
#include "NativePlatform.h"

#include <cstdlib>
#include <sys/stat.h>

namespace Tarvel::Platform::Native {

juce::File userApplicationDataFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
}

juce::File commonApplicationDataFolder()
{
    return juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory);
}

bool fileAttributesMissing(const juce::String& fullPath)
{
    struct stat info;
    return ::stat(fullPath.toRawUTF8(), &info) != 0;
}

bool isRegularFile(const juce::String& fullPath)
{
    // Follows links: a link to a pipe or a device is no regular file either.
    struct stat info;
    return ::stat(fullPath.toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

juce::String userLocaleName()
{
    // The precedence the C library uses for message texts. JUCE's
    // getUserLanguage() answers the language's English name ("Spanish"), and only
    // for locales installed on the machine, so the ISO code comes from here.
    for (auto* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (auto* value = std::getenv(variable); value != nullptr && *value != '\0')
            return juce::String::fromUTF8(value);
    return {};
}

} // namespace Tarvel::Platform::Native
