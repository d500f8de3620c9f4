#include "StateBlob.h"

#include "PatcherStateJson.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace Patchkit {

std::string stateBlobText(const PatcherState& state)
{
    return patcherStateToJsonText(state);
}

bool readStateBlob(const void* data, std::size_t size, PatcherState& out) noexcept
{
    if (data == nullptr || size == 0)
        return false;
    const char* text = static_cast<const char*>(data);
    const void* nul = std::memchr(text, 0, size);
    if (nul == nullptr)
        return false;
    const std::string_view json(text, static_cast<std::size_t>(static_cast<const char*>(nul) - text));
    if (json.empty())
        return false;
    return tryPatcherStateFromJsonText(json, out);
}

bool stateFitsParameters(const PatcherState& state, const ParameterInterface& parameters)
{
    const Index count = parameters.parameterCount();
    for (Index i = 0; i < count; ++i) {
        const ValueHolder* entry = state.find(parameters.parameterId(i));
        if (entry == nullptr)
            continue;
        const PatcherState* sub = entry->findSubState();
        if (sub == nullptr)
            return false;
        if (sub->isEmpty())
            continue;
        const double* value = sub->findNumber("value");
        if (value == nullptr || !std::isfinite(*value))
            return false;
    }
    return true;
}

} // namespace Patchkit
