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

// A real state is about a kilobyte; a blob beyond this is refused before it is read.
constexpr std::size_t kMaxStateBlobBytes = 1024 * 1024;

// Fills `out` from the blob's text: up to its first NUL, or all `size` bytes when
// it has none. False (out untouched) for an empty text, a blob larger than
// kMaxStateBlobBytes, text that is not a JSON object (nesting too deep included,
// refused as it is read), a tree that cannot be converted, or an entry for one
// of the parameters that is an object without a finite number "value", a number
// or a text. An empty object leaves that parameter alone, and so does an entry
// that is null, a boolean or an array (the state tree skips those).
bool readStateBlob(const void* data, std::size_t size, const ParameterInterface& parameters, PatcherState& out) noexcept;

} // namespace Patchkit
