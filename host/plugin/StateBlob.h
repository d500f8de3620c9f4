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
// object, or a tree that cannot be converted.
bool readStateBlob(const void* data, std::size_t size, PatcherState& out) noexcept;

// True when every parameter the state mentions would apply: its entry is a
// sub-state, and a non-empty one holds a finite number under "value".
bool stateFitsParameters(const PatcherState& state, const ParameterInterface& parameters);

} // namespace Patchkit
