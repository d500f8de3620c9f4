#include "StateBlob.h"

#include "PatcherStateJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>

namespace Patchkit {

namespace {

bool parameterEntriesApply(const nlohmann::json& state, const ParameterInterface& parameters)
{
    const Index count = parameters.parameterCount();
    for (Index i = 0; i < count; ++i) {
        const auto entry = state.find(parameters.parameterId(i));
        if (entry == state.end())
            continue;
        if (!entry->is_object())
            return false;
        if (entry->empty())
            continue;
        const auto value = entry->find("value");
        if (value == entry->end() || !value->is_number() || !std::isfinite(value->get<double>()))
            return false;
    }
    return true;
}

} // namespace

std::string stateBlobText(const PatcherState& state)
{
    return patcherStateToJsonText(state);
}

bool readStateBlob(const void* data, std::size_t size, const ParameterInterface& parameters, PatcherState& out) noexcept
{
    if (data == nullptr || size == 0)
        return false;
    const char* text = static_cast<const char*>(data);
    const char* end = static_cast<const char*>(std::memchr(text, 0, size));
    if (end == nullptr || end == text)
        return false;
    try {
        const auto json = nlohmann::json::parse(text, end, nullptr, false);
        if (json.is_discarded() || !json.is_object() || !parameterEntriesApply(json, parameters))
            return false;
        return tryPatcherStateFromJson(json, out);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace Patchkit
