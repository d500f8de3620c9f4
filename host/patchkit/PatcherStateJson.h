// JSON form of the patcher state tree (host state, preset list).
//   number -> number, index -> unsigned, text -> string, sub-state -> object,
//   list of numbers -> array (empty: null), list of sub-states -> array of
//   objects (empty: no member); other kinds are not written.
// Reading maps numbers to numbers, strings to texts, objects to sub-states and
// arrays led by a number / an object to lists; everything else is skipped.
#pragma once

#include "PatcherState.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Patchkit {

// Nesting deeper than this is refused in both directions (hostile input, cycles).
constexpr int kMaxStateDepth = 64;

// Throws std::length_error when the tree is nested deeper than kMaxStateDepth.
nlohmann::json patcherStateToJson(const PatcherState& state);

// Throws nlohmann::json::exception on a malformed array (a later element of a
// number array that is not a number) and std::length_error on too deep nesting.
SharedPatcherState patcherStateFromJson(const nlohmann::json& json);

// Safe forms for untrusted input: false (and `out` untouched) on any failure,
// including a value that is not a JSON object.
bool tryPatcherStateFromJson(const nlohmann::json& json, PatcherState& out) noexcept;
bool tryPatcherStateFromJsonText(std::string_view text, PatcherState& out) noexcept;

// Parses untrusted JSON text, refusing nesting deeper than the state allows while it reads
// (so a text of a million '[' is refused at the first too deep one); a discarded value on failure.
nlohmann::json parseStateJsonText(std::string_view text) noexcept;

// Compact JSON text of a state; empty text when the tree cannot be written.
std::string patcherStateToJsonText(const PatcherState& state) noexcept;

} // namespace Patchkit
