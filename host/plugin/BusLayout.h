// The processor's bus layout, read from the patcher description's signal
// inlets and outlets, with a fallback built from the patcher's channel counts.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Patchkit {

struct BusSpec {
    std::string name;
    int channels = 0;
};

// Buses in creation order (sorted by name); the processor gives each the
// canonical channel set of its channel count.
struct BusLayoutSpec {
    std::vector<BusSpec> inputs;
    std::vector<BusSpec> outputs;
};

BusLayoutSpec busLayoutFromDescription(const nlohmann::json& description,
                                       uint64_t patcherInputChannels,
                                       uint64_t patcherOutputChannels);

} // namespace Patchkit
