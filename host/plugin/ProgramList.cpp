#include "ProgramList.h"

#include "PatcherStateJson.h"

#include <stdexcept>

namespace Patchkit {

std::unique_ptr<ProgramList> readProgramList(const nlohmann::json& presets)
{
    if (presets.is_null() || ((presets.is_object() || presets.is_array()) && presets.empty()))
        return nullptr;
    // Read from the value's text form, like a preset list loaded from anywhere else.
    const nlohmann::json entries = nlohmann::json::parse(presets.dump());
    if (!entries.is_array())
        throw std::runtime_error("the preset list is not an array");
    auto programs = std::make_unique<ProgramList>();
    for (const auto& entry : entries)
        programs->push_back({ entry.at("name").get<std::string>(), patcherStateFromJson(entry.at("preset")) });
    return programs;
}

} // namespace Patchkit
