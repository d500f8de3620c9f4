// Backed, zero-filled memory for the large buffers the audio thread writes (delay lines, tables,
// the parameter queues' room), carved out of shared mappings of 2 MB.
//
// A mapping is asked to be served by one transparent huge page where the system offers them:
// then a single fault backs all of it, where 4 kB pages would take one fault each (about 500
// for the buffers of one instance). Where no huge page comes, each block's pages are backed when
// it is handed out, and the rest of the mapping stays unbacked, so nothing is spent on memory
// that nobody uses.
// A returned block's range is handed out again (cleared first); a mapping goes back to the
// system when its last block is returned. Main-thread calls only (they lock).
#pragma once

#include <cstddef>

namespace Patchkit {
namespace PageArena {

// True where this build carves blocks out of shared mappings (Linux); elsewhere take() gives
// nullptr and the caller maps on its own.
bool available() noexcept;
// A zero-filled block of at least `bytes`, backed, aligned to 4096 bytes; nullptr when the
// system has no memory to give.
void* take(size_t bytes);
// Returns a block that take() gave, with the same byte count. False (and nothing done) when the
// block is not one of the arena's.
bool give(void* block, size_t bytes);

} // namespace PageArena
} // namespace Patchkit
