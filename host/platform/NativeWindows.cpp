// Windows: the shell's folders, file attributes and the user default locale.
#include "NativePlatform.h"

#include <windows.h>
#include <shlobj.h>

namespace Tarvel::Platform::Native {
namespace {

juce::File shellFolder(int csidl)
{
    WCHAR path[MAX_PATH + 1] = {};
    // No owner window, and the folder is not created when it is missing.
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE))
        return {};
    return juce::File(juce::String(path));
}

} // namespace

juce::File userApplicationDataFolder() { return shellFolder(CSIDL_APPDATA); }
juce::File commonApplicationDataFolder() { return shellFolder(CSIDL_COMMON_APPDATA); }

bool fileAttributesMissing(const juce::String& fullPath)
{
    return GetFileAttributesW(fullPath.toWideCharPointer()) == INVALID_FILE_ATTRIBUTES;
}

bool isRegularFile(const juce::String& fullPath)
{
    const DWORD attributes = GetFileAttributesW(fullPath.toWideCharPointer());
    return attributes != INVALID_FILE_ATTRIBUTES
           && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

juce::String userLocaleName()
{
    WCHAR name[256] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, name, 255) == 0)
        return {};
    return juce::String(name);
}

} // namespace Tarvel::Platform::Native
