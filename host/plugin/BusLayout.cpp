/*
 * Turns a patcher description into named input and output buses by counting the signal ports under
 * each bus name. When the description lacks inlets or outlets, or reading them throws, the
 * patcher's channel counts give at most one bus per direction instead.
 */
#include "BusLayout.h"

#include <iostream>
#include <map>
#include <stdexcept>

namespace Patchkit {

namespace {

// Every signal port adds one channel to its bus; std::map keeps the buses in name order.
std::vector<BusSpec> readSignalPorts(const nlohmann::json& ports, const char* defaultName)
{
    if (!ports.is_array())
        throw std::runtime_error("signal ports are not an array");
    std::map<std::string, int> channelsByName;
    for (const auto& port : ports) {
        if (!port.is_object() || !port.contains("index") || !port.contains("tag"))
            continue;
        const auto type = port.find("type");
        if (type == port.end() || !type->is_string() || type->get<std::string>() != "signal")
            continue;
        std::string name = defaultName;
        const auto meta = port.find("meta");
        if (meta != port.end() && meta->is_object()) {
            const auto bus = meta->find("bus");
            if (bus != meta->end() && bus->is_string())
                name = bus->get<std::string>();
        }
        // A new name starts at 0, so ports on "Main", "Side" and "Main" give Main 2 channels and
        // Side 1.
        ++channelsByName[name];
    }
    std::vector<BusSpec> buses;
    for (const auto& [name, channels] : channelsByName)
        buses.push_back({ name, channels });
    return buses;
}

BusLayoutSpec fallbackLayout(uint64_t inputs, uint64_t outputs)
{
    BusLayoutSpec layout;
    // A count of 0 adds no bus, rather than one without channels.
    if (inputs > 0)
        layout.inputs.push_back({ "Input", static_cast<int>(inputs) });
    if (outputs > 0)
        layout.outputs.push_back({ "Output", static_cast<int>(outputs) });
    return layout;
}

} // namespace

BusLayoutSpec busLayoutFromDescription(const nlohmann::json& description,
                                       uint64_t patcherInputChannels,
                                       uint64_t patcherOutputChannels)
{
    try {
        // Having both keys settles the choice: with no signal port in either array the layout
        // stays empty and the fallback is not used.
        if (description.is_object() && description.contains("inlets") && description.contains("outlets")) {
            BusLayoutSpec layout;
            layout.inputs = readSignalPorts(description.at("inlets"), "Input");
            layout.outputs = readSignalPorts(description.at("outlets"), "Output");
            return layout;
        }
    } catch (const std::exception& e) {
        // The partly filled layout was local to the try block, so bad outlets discard the inputs
        // too.
        std::cout << "exception processing inlet json" << e.what() << std::endl;
    }
    return fallbackLayout(patcherInputChannels, patcherOutputChannels);
}

} // namespace Patchkit
