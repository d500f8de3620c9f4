/*
 * Writes a patcher state as the host's blob text and reads it back: the text is cut at its first
 * NUL, parsed, and checked parameter by parameter before the one conversion that receives the
 * output state.
 */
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
        if (entry == state.end() || entry->is_null() || entry->is_boolean() || entry->is_array())
            continue; // not a sub-state: the tree leaves it out
        if (!entry->is_object())
            return false;
        if (entry->empty())
            continue;
        const auto value = entry->find("value");
        // The type test comes first because get<double> throws on a text.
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
    if (data == nullptr || size == 0 || size > kMaxStateBlobBytes)
        return false;
    const char* text = static_cast<const char*>(data);
    // The search is bounded by size, so a blob without a NUL is not overrun; "{}", NUL, "x" gives
    // a text of length 2.
    const char* nul = static_cast<const char*>(std::memchr(text, 0, size));
    const char* end = nul != nullptr ? nul : text + size;
    if (end == text)
        return false;
    try {
        const auto json = parseStateJsonText(std::string_view(text, static_cast<std::size_t>(end - text)));
        // The object test must precede the entry check: find on an array returns end(), so every
        // parameter would count as absent and pass.
        if (json.is_discarded() || !json.is_object() || !parameterEntriesApply(json, parameters))
            return false;
        return tryPatcherStateFromJson(json, out);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace Patchkit
