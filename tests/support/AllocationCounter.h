// Counts the heap calls (malloc, calloc, realloc, aligned forms and free, which
// operator new and delete go through) made on the calling thread while a scope
// is open, in this program and in every library it loads (the test program's
// allocation functions take the place of the C library's for the whole process).
#pragma once

#include <cstddef>

namespace PluginTests {

// False where the counter cannot work (sanitizer builds bring their own allocator).
bool allocationCountingAvailable();

class CountAllocations {
public:
    CountAllocations();
    ~CountAllocations();
    std::size_t count() const;
};

} // namespace PluginTests
