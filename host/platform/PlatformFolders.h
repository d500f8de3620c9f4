// The few operating-system services the editor and the default-preset load
// reach past JUCE: the shell's application-data folders, the settings file's
// existence test and the user's locale language. Windows calls on Windows,
// the Linux port's mapping elsewhere. Message/creation threads only, never
// the audio thread.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Tarvel::Platform {

// Per-user application-data folder (Windows: CSIDL_APPDATA, not created); empty File when the query fails.
juce::File userApplicationDataFolder();

// Application-data folder common to all users (Windows: CSIDL_COMMON_APPDATA); empty File when the query fails.
juce::File commonApplicationDataFolder();

// True when the path is empty or the file system has no entry (file or folder) for it.
bool fileAttributesMissing(const juce::File& path);

// True when the path names a regular file: not a folder, and not a pipe,
// socket or device, which could block whoever opens it.
bool isRegularFile(const juce::File& path);

// The whole content of a regular file of at most maxBytes; nothing for a
// larger file, one that cannot be opened, or anything that is not a regular file.
std::optional<juce::MemoryBlock> readRegularFile(const juce::File& path, juce::int64 maxBytes);

// Two-letter ISO 639 name of the user's default locale ("es", "en", ...); "en" when the query fails.
juce::String userLocaleLanguage();

// Test overrides. While set they replace the operating system's answer;
// std::nullopt restores it. The locale override is a locale name such as
// "es_AR"; an empty name stands for a failing locale query.
void setUserApplicationDataOverride(std::optional<juce::File> folder);
void setCommonApplicationDataOverride(std::optional<juce::File> folder);
void setUserLocaleOverride(std::optional<juce::String> localeName);

// For tests: points both application-data folders at fresh folders inside a
// temporary folder, deleted again (with everything written there) on destruction.
class ScopedUserFolders {
public:
    ScopedUserFolders();
    ~ScopedUserFolders();
    ScopedUserFolders(const ScopedUserFolders&) = delete;
    ScopedUserFolders& operator=(const ScopedUserFolders&) = delete;

    const juce::File& userFolder() const { return user; }
    const juce::File& commonFolder() const { return common; }

private:
    juce::File root, user, common;
};

// For tests: pretends the user's locale is the given name ("es_AR", "en_US";
// "" for a failing query) for the lifetime of the object.
class ScopedUserLocale {
public:
    explicit ScopedUserLocale(const juce::String& localeName);
    ~ScopedUserLocale();
    ScopedUserLocale(const ScopedUserLocale&) = delete;
    ScopedUserLocale& operator=(const ScopedUserLocale&) = delete;
};

} // namespace Tarvel::Platform
