/*
 * Puts counting replacements in front of glibc's allocation functions, each of which notes the
 * call and then forwards it. Flag and counter are thread-local, so a scope sees only the calls of
 * the thread that opened it. Where the replacements are not compiled in, the count stays 0, so
 * callers ask allocationCountingAvailable() first.
 */
#include "AllocationCounter.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(_WIN32)
#define TARVEL_COUNT_ALLOCATIONS 0
#else
#define TARVEL_COUNT_ALLOCATIONS 1
#endif

namespace {
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

inline void note() noexcept
{
    if (counting)
        ++allocations;
}
} // namespace

#if TARVEL_COUNT_ALLOCATIONS
// glibc's own entry points, which the replacements below forward to.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size)
{
    note();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size)
{
    note();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size)
{
    note();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    note();
    *out = __libc_memalign(alignment, size);
    return *out != nullptr ? 0 : 12; // ENOMEM
}
void free(void* p)
{
    // Freeing null releases nothing and is not counted.
    if (p != nullptr)
        note();
    __libc_free(p);
}
}
#endif

namespace PluginTests {

bool allocationCountingAvailable()
{
    return TARVEL_COUNT_ALLOCATIONS != 0;
}

CountAllocations::CountAllocations()
{
    // The counter belongs to the thread and not to this object, so a thread keeps one scope open
    // at a time: a second one would start the count again from 0.
    allocations = 0;
    counting = true;
}

CountAllocations::~CountAllocations()
{
    counting = false;
}

std::size_t CountAllocations::count() const
{
    return allocations;
}

} // namespace PluginTests
