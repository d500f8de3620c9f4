#include "EmbeddedPatcher.h"

#include "tarvel_resources_patcher.h"

#include <iostream>

namespace Patchkit {

namespace {

nlohmann::json parseEmbedded(const char* text, std::size_t size, const char* failureText)
{
    try {
        return nlohmann::json::parse(text, text + size);
    } catch (const std::exception& e) {
        std::cout << failureText << e.what() << std::endl;
        return nullptr;
    }
}

} // namespace

const nlohmann::json& patcherDescription()
{
    static const nlohmann::json value = parseEmbedded(TarvelResources::patcher_description_json,
        TarvelResources::patcher_description_json_size, "exception reading parameters json ");
    return value;
}

const nlohmann::json& patcherDescriptionDigest()
{
    static const nlohmann::json value = parseEmbedded(TarvelResources::patcher_description_digest_json,
        TarvelResources::patcher_description_digest_json_size, "exception reading parameters json ");
    return value;
}

const nlohmann::json& patcherPresets()
{
    static const nlohmann::json value = parseEmbedded(TarvelResources::patcher_presets_json,
        TarvelResources::patcher_presets_json_size, "exception reading presets json ");
    return value;
}

// Parse what a processor reads while the library loads, so that the first processor
// does not pay for it and a broken text shows up at once. The whole description is
// parsed when it is first asked for.
namespace {
const bool embeddedParsedAtLoad = (patcherDescriptionDigest(), patcherPresets(), true);
}

} // namespace Patchkit
