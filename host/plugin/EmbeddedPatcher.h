// The patcher description and the preset list embedded in the library,
// parsed once into process-wide JSON values (read only afterwards).
#pragma once

#include <nlohmann/json.hpp>

namespace Patchkit {

// Null when the embedded text could not be parsed (reported on standard output).
const nlohmann::json& patcherDescription();
const nlohmann::json& patcherPresets();

} // namespace Patchkit
