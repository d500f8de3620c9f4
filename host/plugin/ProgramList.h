// The processor's programs: the embedded preset list, an array of
// {"name": text, "preset": patcher state as JSON}.
#pragma once

#include "PatcherState.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Patchkit {

struct NamedPresetEntry {
    std::string name;
    SharedPatcherState preset;
};

using ProgramList = std::vector<NamedPresetEntry>;

// Null for a null or empty presets value. Throws on a malformed list (the
// caller reports it and goes on without programs).
std::unique_ptr<ProgramList> readProgramList(const nlohmann::json& presets);

} // namespace Patchkit
