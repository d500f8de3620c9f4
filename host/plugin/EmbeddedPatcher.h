// The patcher description and the preset list embedded in the library,
// parsed once into process-wide JSON values (read only afterwards).
#pragma once

#include <nlohmann/json.hpp>

namespace Patchkit {

// Null when the embedded text could not be parsed (reported on standard output).
const nlohmann::json& patcherDescription();
const nlohmann::json& patcherPresets();
// What the processor reads from the description, made from it when the library is built:
// the description with each parameter entry cut down to its "index" and "meta". A tenth of
// the text, so a new plug-in instance does not parse the whole description.
const nlohmann::json& patcherDescriptionDigest();

} // namespace Patchkit
