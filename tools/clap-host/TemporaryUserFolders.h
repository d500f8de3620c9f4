// A fresh temporary folder as the user's home for as long as this object
// lives: HOME and XDG_CONFIG_HOME point into it, so a plug-in loaded meanwhile
// writes its settings and presets there, never into a real user's folders.
// The folder is removed on destruction. POSIX only (the Windows tests run in a
// wine prefix of their own).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace TarvelHost {

class TemporaryUserFolders {
public:
    // The folder is made in the system's temporary folder, named prefix-XXXXXX.
    explicit TemporaryUserFolders(const std::string& prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        home = pattern;
        std::error_code ignored;
        std::filesystem::create_directories(configFolder(), ignored);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", configFolder().c_str(), 1);
    }

    ~TemporaryUserFolders()
    {
        std::error_code ignored;
        if (!home.empty())
            std::filesystem::remove_all(home, ignored);
    }

    TemporaryUserFolders(const TemporaryUserFolders&) = delete;
    TemporaryUserFolders& operator=(const TemporaryUserFolders&) = delete;

    // False when no folder could be made (the environment is then unchanged).
    bool ok() const { return !home.empty(); }
    const std::filesystem::path& homeFolder() const { return home; }
    std::filesystem::path configFolder() const { return home / ".config"; }

private:
    std::filesystem::path home;
};

} // namespace TarvelHost
