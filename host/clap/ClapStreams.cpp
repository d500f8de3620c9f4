/*
 * Moves whole buffers through CLAP streams, repeating the host's read or write call until
 * everything is through. Byte counts returned by the host are checked before they move a position
 * or size.
 */
#include "ClapStreams.h"

#include <algorithm>

namespace TarvelClap {

bool writeAll(const clap_ostream_t* stream, const void* data, size_t size) noexcept
{
    if (stream == nullptr || stream->write == nullptr)
        return false;
    auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const int64_t n = stream->write(stream, bytes + done, static_cast<uint64_t>(size - done));
        if (n <= 0 || static_cast<uint64_t>(n) > size - done)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool readAll(const clap_istream_t* stream, std::vector<char>& out, size_t maxBytes)
{
    out.clear();
    if (stream == nullptr || stream->read == nullptr)
        return false;
    constexpr size_t chunk = 64 * 1024;
    for (;;) {
        const size_t start = out.size();
        // Asking for one byte beyond the limit tells a full stream from an oversized one: with
        // maxBytes 100 the first request is 101 bytes, and receiving all 101 fails below.
        const size_t want = std::min(chunk, maxBytes + 1 - start);
        out.resize(start + want);
        const int64_t n = stream->read(stream, out.data() + start, static_cast<uint64_t>(want));
        if (n < 0 || static_cast<uint64_t>(n) > want) {
            out.clear();
            return false;
        }
        out.resize(start + static_cast<size_t>(n));
        if (n == 0)
            return true;
        if (out.size() > maxBytes) {
            out.clear();
            return false;
        }
    }
}

} // namespace TarvelClap
