#include "PageArena.h"

#if defined(__linux__)
#include "Platform.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>
#endif

namespace Patchkit {
namespace PageArena {

#if defined(__linux__)
namespace {
constexpr size_t kPageBytes = 4096;
// One transparent huge page on x86-64 and on the usual 4 kB-page arm64 kernels.
constexpr size_t kMappingBytes = size_t{2} << 20;

size_t roundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

struct Range {
    size_t offset, bytes;
};

struct Mapping {
    unsigned char* base = nullptr;
    size_t bytes = 0;
    size_t top = 0;   // never handed out from here on: as the system gave it, zero
    size_t blocks = 0; // handed out and not yet returned
    bool backed = false; // the system backed the whole mapping at its first touch (huge pages)
    std::vector<Range> holes; // returned ranges below top, by offset: written, so cleared when taken
};

// Maps `bytes` (a multiple of kMappingBytes) aligned to kMappingBytes, so that each 2 MB of it can
// be one huge page.
unsigned char* mapAligned(size_t bytes)
{
    // Recent kernels place a mapping of a multiple of 2 MB on a 2 MB boundary by themselves.
    void* exact = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (exact == MAP_FAILED)
        return nullptr;
    if ((reinterpret_cast<uintptr_t>(exact) & (uintptr_t{kMappingBytes} - 1)) == 0)
        return static_cast<unsigned char*>(exact);
    munmap(exact, bytes);
    const size_t reach = bytes + kMappingBytes - kPageBytes;
    void* raw = mmap(nullptr, reach, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    auto* start = static_cast<unsigned char*>(raw);
    auto* base = reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(start) + kMappingBytes - 1) & ~(uintptr_t{kMappingBytes} - 1));
    if (base > start)
        munmap(start, static_cast<size_t>(base - start));
    unsigned char* end = start + reach;
    if (end > base + bytes)
        munmap(base + bytes, static_cast<size_t>(end - (base + bytes)));
    return base;
}

// Asks for huge pages and touches each 2 MB once: true when that backed the whole mapping.
bool backWithHugePages(unsigned char* base, size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    if (madvise(base, bytes, MADV_HUGEPAGE) != 0)
        return false;
    for (size_t at = 0; at < bytes; at += kMappingBytes)
        *static_cast<volatile unsigned char*>(base + at) = 0;
    std::vector<unsigned char> resident(bytes / kPageBytes);
    if (mincore(base, bytes, resident.data()) != 0)
        return false;
    return std::all_of(resident.begin(), resident.end(), [](unsigned char page) { return (page & 1) != 0; });
#else
    (void)base;
    (void)bytes;
    return false;
#endif
}

void backRange(unsigned char* block, size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    if (madvise(block, bytes, MADV_POPULATE_WRITE) == 0)
        return;
#endif
    backPages(block, bytes);
}

class Arena {
public:
    void* take(size_t bytes)
    {
        const size_t need = roundUp(bytes != 0 ? bytes : 1, kPageBytes);
        std::lock_guard<std::mutex> hold(lock);
        for (Mapping& m : mappings)
            if (void* block = takeFrom(m, need))
                return block;
        Mapping fresh;
        fresh.bytes = roundUp(need, kMappingBytes);
        fresh.base = mapAligned(fresh.bytes);
        if (fresh.base == nullptr)
            return nullptr;
        fresh.backed = backWithHugePages(fresh.base, fresh.bytes);
        mappings.push_back(std::move(fresh));
        return takeFrom(mappings.back(), need);
    }

    bool give(void* block, size_t bytes)
    {
        auto* at = static_cast<unsigned char*>(block);
        const size_t need = roundUp(bytes != 0 ? bytes : 1, kPageBytes);
        std::lock_guard<std::mutex> hold(lock);
        auto m = std::find_if(mappings.begin(), mappings.end(),
                              [at](const Mapping& candidate) { return at >= candidate.base && at < candidate.base + candidate.bytes; });
        if (m == mappings.end())
            return false;
        if (--m->blocks == 0) {
            munmap(m->base, m->bytes);
            mappings.erase(m);
            return true;
        }
        addHole(*m, {static_cast<size_t>(at - m->base), need});
        return true;
    }

private:
    static void* takeFrom(Mapping& m, size_t need)
    {
        for (auto hole = m.holes.begin(); hole != m.holes.end(); ++hole) {
            if (hole->bytes < need)
                continue;
            unsigned char* block = m.base + hole->offset;
            std::memset(block, 0, need); // written before; its pages are backed
            hole->offset += need;
            hole->bytes -= need;
            if (hole->bytes == 0)
                m.holes.erase(hole);
            ++m.blocks;
            return block;
        }
        if (m.bytes - m.top < need)
            return nullptr;
        unsigned char* block = m.base + m.top;
        if (!m.backed)
            backRange(block, need);
        m.top += need;
        ++m.blocks;
        return block;
    }

    static void addHole(Mapping& m, Range range)
    {
        auto next = std::lower_bound(m.holes.begin(), m.holes.end(), range.offset,
                                     [](const Range& hole, size_t offset) { return hole.offset < offset; });
        next = m.holes.insert(next, range);
        if (next + 1 != m.holes.end() && next->offset + next->bytes == (next + 1)->offset) {
            next->bytes += (next + 1)->bytes;
            m.holes.erase(next + 1);
        }
        if (next != m.holes.begin() && (next - 1)->offset + (next - 1)->bytes == next->offset) {
            (next - 1)->bytes += next->bytes;
            m.holes.erase(next);
        }
    }

    std::mutex lock;
    std::vector<Mapping> mappings;
};

// Never destroyed: a host may exit with an instance alive, whose buffers go back after the
// static destructors have run.
Arena& arena()
{
    static auto* instance = new Arena();
    return *instance;
}
} // namespace

bool available() noexcept { return true; }
void* take(size_t bytes) { return arena().take(bytes); }
bool give(void* block, size_t bytes) { return block != nullptr && arena().give(block, bytes); }
#else
bool available() noexcept { return false; }
void* take(size_t) { return nullptr; }
bool give(void*, size_t) { return false; }
#endif

} // namespace PageArena
} // namespace Patchkit
