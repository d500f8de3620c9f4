#include "DefaultPresetSource.h"

#include <mutex>

namespace Tarvel {

namespace {
std::mutex sourceMutex;

DefaultPresetSource& installedSource()
{
    static DefaultPresetSource source;
    return source;
}
} // namespace

void setDefaultPresetSource(DefaultPresetSource source)
{
    std::lock_guard<std::mutex> lock(sourceMutex);
    installedSource() = std::move(source);
}

std::optional<StartingValues> readDefaultPreset()
{
    DefaultPresetSource source;
    {
        std::lock_guard<std::mutex> lock(sourceMutex);
        source = installedSource();
    }
    // Called outside the lock: the source reads files and may take its time.
    return source ? source() : std::nullopt;
}

} // namespace Tarvel
