/*
 * Checks where the platform layer looks for user and common data, how it reports missing files,
 * and which language it derives from a locale. ScopedUserFolders redirects both folder lookups to
 * temporary places, so tests that write do so there, while the native lookups are only read.
 * Locale names are tested through an override first, and on systems other than Windows also
 * through environment variables. Those variables belong to the whole process, so that test saves
 * and restores them.
 */
#include "PlatformFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Platform = Tarvel::Platform;

TEST(PlatformFolders, ScopedUserFoldersRedirectBothFoldersAndCleanUp)
{
    const auto nativeUser = Platform::userApplicationDataFolder();
    const auto nativeCommon = Platform::commonApplicationDataFolder();
    // Declared outside the block because it is checked after the scoped folders are gone.
    juce::File root;
    {
        Platform::ScopedUserFolders folders;
        root = folders.userFolder().getParentDirectory();
        EXPECT_EQ(Platform::userApplicationDataFolder(), folders.userFolder());
        EXPECT_EQ(Platform::commonApplicationDataFolder(), folders.commonFolder());
        EXPECT_NE(folders.userFolder(), folders.commonFolder());
        EXPECT_TRUE(folders.userFolder().isDirectory());
        EXPECT_TRUE(root.isAChildOf(juce::File::getSpecialLocation(juce::File::tempDirectory)));
        // Leaves nested folders behind, so the cleanup has to remove a tree that is not empty.
        EXPECT_TRUE(folders.userFolder().getChildFile("Kovalt/Tarvel/Presets").createDirectory());
    }
    EXPECT_FALSE(root.exists());
    EXPECT_EQ(Platform::userApplicationDataFolder(), nativeUser);
    EXPECT_EQ(Platform::commonApplicationDataFolder(), nativeCommon);
}

TEST(PlatformFolders, NativeFoldersAreAbsolute)
{
    // Read only: nothing is created in the real user's folders.
    EXPECT_TRUE(juce::File::isAbsolutePath(Platform::userApplicationDataFolder().getFullPathName()));
    EXPECT_TRUE(juce::File::isAbsolutePath(Platform::commonApplicationDataFolder().getFullPathName()));
    // The same folders as JUCE's own lookups (on Windows both ask the shell for the same CSIDL).
    EXPECT_EQ(Platform::userApplicationDataFolder(),
              juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory));
#if defined(_WIN32)
    EXPECT_EQ(Platform::commonApplicationDataFolder(),
              juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory));
    EXPECT_TRUE(Platform::userApplicationDataFolder().isDirectory());
#endif
}

TEST(PlatformFolders, FileAttributesMissing)
{
    Platform::ScopedUserFolders folders;
    const auto file = folders.userFolder().getChildFile("Tarvel.settings");
    // The file must really exist, or the check that its attributes are present would prove
    // nothing.
    ASSERT_TRUE(file.replaceWithText("<PROPERTIES/>"));

    EXPECT_TRUE(Platform::fileAttributesMissing(juce::File()));
    EXPECT_TRUE(Platform::fileAttributesMissing(folders.userFolder().getChildFile("absent.settings")));
    // A missing parent folder gives the same answer as a missing file.
    EXPECT_TRUE(Platform::fileAttributesMissing(folders.userFolder().getChildFile("absent/Tarvel.settings")));
    EXPECT_FALSE(Platform::fileAttributesMissing(file));
    EXPECT_FALSE(Platform::fileAttributesMissing(folders.userFolder())); // a folder has attributes too
}

struct LocaleRow {
    const char* localeName;
    const char* language;
};

// The language is the part before region and encoding, with its case kept: "es_AR.UTF-8" gives
// "es" and "ES" stays "ES". "C" and "POSIX" name no language and become "en", with or without an
// encoding.
constexpr LocaleRow localeRows[] = {
    { "es_AR", "es" },
    { "en_US", "en" },
    { "es", "es" },
    { "ES", "ES" },
    { "es-AR", "es" },
    { "es_AR.UTF-8", "es" },
    { "de_DE@euro", "de" },
    { "C", "en" },
    { "POSIX", "en" },
    { "C.UTF-8", "en" },
    { "", "en" }, // a failed query
};

TEST(PlatformLocale, LanguageOfLocaleOverride)
{
    for (const auto& row : localeRows) {
        // Lives for one pass, so each row's override ends before the next begins.
        Platform::ScopedUserLocale locale(row.localeName);
        EXPECT_EQ(Platform::userLocaleLanguage(), juce::String(row.language)) << "locale \"" << row.localeName << "\"";
    }
}

TEST(PlatformLocale, NativeQueryGivesALanguage)
{
    // No override is not the same as an empty one: nullopt lets the system be asked, while an
    // empty name stands for a failed query.
    Platform::setUserLocaleOverride(std::nullopt);
    const auto language = Platform::userLocaleLanguage();
    // Needed besides the next check, since containsOnly also accepts an empty string.
    EXPECT_FALSE(language.isEmpty());
    EXPECT_TRUE(language.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) << language;
}

#if !defined(_WIN32)
// Linux takes the locale from the environment, in the C library's order.
TEST(PlatformLocale, LinuxEnvironmentPrecedence)
{
    struct Saved {
        const char* name;
        // Empty optional means the variable was not set, which differs from being set to an empty
        // text.
        std::optional<std::string> value;
    };
    Saved saved[] = { { "LC_ALL", {} }, { "LC_MESSAGES", {} }, { "LANG", {} } };
    for (auto& s : saved) {
        // The value is copied before unsetenv, because the pointer from getenv need not stay valid
        // once the environment changes.
        if (auto* v = std::getenv(s.name))
            s.value = v;
        ::unsetenv(s.name);
    }

    ::setenv("LANG", "es_AR.UTF-8", 1);
    // The expected language alternates es, en, es as stronger variables are added, so each step
    // shows that the new one wins over those already set.
    EXPECT_EQ(Platform::userLocaleLanguage(), "es");
    ::setenv("LC_MESSAGES", "en_US.UTF-8", 1);
    EXPECT_EQ(Platform::userLocaleLanguage(), "en");
    ::setenv("LC_ALL", "es_ES", 1);
    EXPECT_EQ(Platform::userLocaleLanguage(), "es");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");
    EXPECT_EQ(Platform::userLocaleLanguage(), "en");

    // EXPECT failures do not leave the test, so this runs even then. Variables that were unset at
    // the start simply stay unset.
    for (auto& s : saved)
        if (s.value)
            ::setenv(s.name, s.value->c_str(), 1);
}
#endif
