// The host state blob: the patcher state as compact UTF-8 JSON followed by one
// NUL byte, nothing else. Reading is strict because the blob comes from outside:
// anything that would not apply cleanly is refused as a whole.
#pragma once

#include "PatcherInterface.h"
#include "PatcherState.h"

#include <cstddef>
#include <string>

namespace Patchkit {

// The blob's text without its terminating NUL (empty when the state cannot be written).
std::string stateBlobText(const PatcherState& state);

// Fills `out` from the text before the blob's first NUL. False (out untouched)
// for an empty blob, a blob without a NUL (cut off), text that is not a JSON
// object, a tree that cannot be converted, or an entry for one of the
// parameters that is not a sub-state holding a finite number "value" (an empty
// sub-state is allowed: it leaves that parameter alone).
bool readStateBlob(const void* data, std::size_t size, const ParameterInterface& parameters, PatcherState& out) noexcept;

} // namespace Patchkit
