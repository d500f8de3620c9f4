/*
 * Answers where application data lives and which language the user's locale names, taking a test
 * override when one is set and the native platform code otherwise. The overrides sit in one shared
 * record, which read and write reach through member pointers. The file checks have no override:
 * they settle an empty path themselves, because the native functions expect a non-empty one, and
 * readRegularFile builds on them. The scoped classes set overrides on construction and clear them
 * on destruction.
 */
#include "PlatformFolders.h"

#include "NativePlatform.h"

#include <mutex>

namespace Tarvel::Platform {
namespace {

// Overrides are set by tests on one thread and read by editor or plug-in
// creation on another, so they sit behind one lock (never on the audio thread).
struct Overrides {
    std::mutex lock;
    std::optional<juce::File> user, common;
    std::optional<juce::String> locale;
};

Overrides& overrides()
{
    static Overrides o;
    return o;
}

// Returns a copy, so the lock is already free when the caller uses the value.
template <typename T>
std::optional<T> read(std::optional<T> Overrides::*member)
{
    auto& o = overrides();
    std::lock_guard<std::mutex> guard(o.lock);
    return o.*member;
}

template <typename T>
void write(std::optional<T> Overrides::*member, std::optional<T> value)
{
    auto& o = overrides();
    std::lock_guard<std::mutex> guard(o.lock);
    o.*member = std::move(value);
}

// "es_AR.UTF-8@euro" -> "es"; the POSIX "C" locale and unparsable names have no language.
juce::String languageOfLocale(const juce::String& localeName)
{
    // Cuts at the first separator, so "C.UTF-8" becomes "C" and then, like "POSIX", yields an
    // empty name.
    auto language = localeName.initialSectionNotContaining("_-.@").trim();
    if (language.isEmpty() || language == "C" || language == "POSIX"
        || !language.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        return {};
    return language;
}

} // namespace

juce::File userApplicationDataFolder()
{
    if (auto folder = read(&Overrides::user))
        return *folder;
    return Native::userApplicationDataFolder();
}

juce::File commonApplicationDataFolder()
{
    if (auto folder = read(&Overrides::common))
        return *folder;
    return Native::commonApplicationDataFolder();
}

bool fileAttributesMissing(const juce::File& path)
{
    const auto fullPath = path.getFullPathName();
    return fullPath.isEmpty() || Native::fileAttributesMissing(fullPath);
}

bool isRegularFile(const juce::File& path)
{
    const auto fullPath = path.getFullPathName();
    return fullPath.isNotEmpty() && Native::isRegularFile(fullPath);
}

std::optional<juce::MemoryBlock> readRegularFile(const juce::File& path, juce::int64 maxBytes)
{
    if (!isRegularFile(path) || path.getSize() > maxBytes)
        return std::nullopt;
    juce::FileInputStream stream(path);
    if (!stream.openedOk())
        return std::nullopt;
    juce::MemoryBlock bytes;
    // The limit is given again here because the file may have grown since its size was checked.
    stream.readIntoMemoryBlock(bytes, static_cast<ssize_t>(maxBytes));
    return bytes;
}

juce::String userLocaleLanguage()
{
    // An empty override still counts as set: it wins over the native name, has no language and so
    // ends as "en".
    const auto name = read(&Overrides::locale).value_or(Native::userLocaleName());
    const auto language = languageOfLocale(name);
    return language.isEmpty() ? juce::String("en") : language;
}

void setUserApplicationDataOverride(std::optional<juce::File> folder) { write(&Overrides::user, std::move(folder)); }
void setCommonApplicationDataOverride(std::optional<juce::File> folder) { write(&Overrides::common, std::move(folder)); }
void setUserLocaleOverride(std::optional<juce::String> localeName) { write(&Overrides::locale, std::move(localeName)); }

ScopedUserFolders::ScopedUserFolders()
    : root(juce::File::createTempFile("tarvel-folders"))
    , user(root.getChildFile("user"))
    , common(root.getChildFile("common"))
{
    // Creating the subfolders also creates root, which until now is only an unused name.
    user.createDirectory();
    common.createDirectory();
    setUserApplicationDataOverride(user);
    setCommonApplicationDataOverride(common);
}

ScopedUserFolders::~ScopedUserFolders()
{
    // The overrides go before the files do, so no later query is handed a deleted folder.
    setUserApplicationDataOverride(std::nullopt);
    setCommonApplicationDataOverride(std::nullopt);
    root.deleteRecursively();
}

ScopedUserLocale::ScopedUserLocale(const juce::String& localeName) { setUserLocaleOverride(localeName); }
ScopedUserLocale::~ScopedUserLocale() { setUserLocaleOverride(std::nullopt); }

} // namespace Tarvel::Platform
