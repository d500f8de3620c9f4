// Files that a careless reader would crash or hang on: a named pipe in place
// of a file, XML nested far deeper than any settings file, and a settings
// file with tens of thousands of entries. The pipe comes with a watchdog
// that releases a reader stuck on it, so a faulty reader fails its test
// instead of hanging the test run.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace TarvelTest {

// Whether this platform can put a named pipe into the file system.
inline bool canMakePipes()
{
#if defined(_WIN32)
    return false;
#else
    return true;
#endif
}

// A named pipe at path with no writer: opening it for reading blocks.
// While the object lives, a watchdog opens the pipe's other end after
// `patience`, which releases a reader stuck on it; released() tells whether
// it had to.
class PipeInPlaceOfAFile {
public:
    explicit PipeInPlaceOfAFile(const std::filesystem::path& path,
                                std::chrono::milliseconds patience = std::chrono::seconds(10))
        : file(path.string())
    {
#if !defined(_WIN32)
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        made = ::mkfifo(file.c_str(), 0600) == 0;
        if (made)
            watchdog = std::thread([this, patience] {
                const auto deadline = std::chrono::steady_clock::now() + patience;
                while (!done && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                // Releases every reader stuck in open(); they then read an end of file.
                while (!done) {
                    const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        wasReleased = true;
                        ::close(fd);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            });
#endif
    }
    ~PipeInPlaceOfAFile()
    {
        done = true;
        if (watchdog.joinable())
            watchdog.join();
    }
    PipeInPlaceOfAFile(const PipeInPlaceOfAFile&) = delete;
    PipeInPlaceOfAFile& operator=(const PipeInPlaceOfAFile&) = delete;

    bool madeOk() const { return made; }
    bool released() const { return wasReleased; }

private:
    std::string file;
    bool made = false;
    std::atomic<bool> done{false};
    std::atomic<bool> wasReleased{false};
    std::thread watchdog;
};

// A settings document with `levels` elements nested inside its root.
inline std::string deeplyNestedSettings(int levels)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>";
    text.reserve(text.size() + (size_t) levels * 7);
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text + "</PROPERTIES>\n";
}

// A settings document with `entries` distinct keys.
inline std::string settingsWithManyEntries(int entries)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    for (int i = 0; i < entries; ++i)
        text += "  <VALUE name=\"key" + std::to_string(i) + "\" val=\"" + std::string(100, 'x') + "\"/>\n";
    return text + "</PROPERTIES>\n";
}

// Seconds that f takes.
template <typename F>
double secondsTaken(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace TarvelTest
