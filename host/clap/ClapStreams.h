// Whole-buffer reads and writes over CLAP streams, which may move fewer bytes
// than asked: loop until done; 0 ends the stream, a negative count is an error.
#pragma once

#include "ClapAbi.h"

#include <cstddef>
#include <vector>

namespace TarvelClap {

// Writes all bytes; false on an error or a stream that stops taking bytes.
bool writeAll(const clap_ostream_t* stream, const void* data, size_t size) noexcept;

// Reads until the end of the stream into out; false on an error or when the
// stream holds more than maxBytes (a hostile host must not exhaust memory).
bool readAll(const clap_istream_t* stream, std::vector<char>& out, size_t maxBytes);

} // namespace TarvelClap
