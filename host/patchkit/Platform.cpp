#include "Platform.h"

#include "PageArena.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace Patchkit {

void* PlatformInterfaceStdLib::allocate(size_t bytes)
{
    return std::malloc(bytes != 0 ? bytes : 1);
}

void* PlatformInterfaceStdLib::reallocate(void* block, size_t bytes)
{
    return std::realloc(block, bytes != 0 ? bytes : 1);
}

void PlatformInterfaceStdLib::free(void* block)
{
    std::free(block);
}

void PlatformInterfaceStdLib::copy(void* dst, const void* src, size_t bytes)
{
    if (bytes != 0)
        std::memmove(dst, src, bytes);
}

void PlatformInterfaceStdLib::fillZero(void* dst, size_t bytes)
{
    if (bytes != 0)
        std::memset(dst, 0, bytes);
}

namespace {
// From this size on a zeroed block is mapped from the system directly: the C library would
// serve it from its heap and clear it with a write to every byte.
constexpr size_t kMappedFrom = 64 * 1024;
// The smallest page of the systems we run on.
constexpr size_t kPageBytes = 4096;

void* mapZeroed(size_t bytes)
{
#ifdef _WIN32
    void* block = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (block != nullptr)
        backPages(block, bytes);
    return block;
#else
    if (PageArena::available())
        return PageArena::take(bytes);
#if defined(MAP_POPULATE)
    // The system backs the whole mapping in one call (pages written, not merely mapped).
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return block != MAP_FAILED ? block : nullptr;
#else
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    backPages(block, bytes);
    return block;
#endif
#endif
}

void unmap(void* block, size_t bytes)
{
#ifdef _WIN32
    (void)bytes;
    VirtualFree(block, 0, MEM_RELEASE);
#else
    if (!PageArena::give(block, bytes))
        munmap(block, bytes);
#endif
}
} // namespace

// Fresh pages are only given memory when first written, and that costs a page fault each:
// one byte of every page is written here, on the thread that allocates, so that the audio
// thread that later runs through the block takes none.
void backPages(void* block, size_t bytes)
{
    if (block == nullptr || bytes == 0)
        return;
    auto* bytesOf = static_cast<volatile unsigned char*>(block);
    for (size_t at = 0; at < bytes; at += kPageBytes)
        bytesOf[at] = 0;
    bytesOf[bytes - 1] = 0;
}

namespace {
// Where allocateBacked keeps a block's whole byte count; two words keep the block as aligned as
// malloc's.
constexpr size_t kBackedHeader = 2 * sizeof(size_t);
} // namespace

void* allocateBacked(size_t bytes)
{
    const size_t total = bytes + kBackedHeader;
    void* block = nullptr;
    if (total >= kMappedFrom && PageArena::available()) {
        block = PageArena::take(total);
    } else {
        block = std::malloc(total);
        backPages(block, total);
    }
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &total, sizeof total);
    return static_cast<unsigned char*>(block) + kBackedHeader;
}

void freeBacked(void* block)
{
    if (block == nullptr)
        return;
    void* start = static_cast<unsigned char*>(block) - kBackedHeader;
    size_t total = 0;
    std::memcpy(&total, start, sizeof total);
    if (total < kMappedFrom || !PageArena::give(start, total))
        std::free(start);
}

void* PlatformInterfaceStdLib::allocateZeroed(size_t bytes)
{
    if (bytes >= kMappedFrom)
        return mapZeroed(bytes);
    // calloc leaves fresh heap pages as the system gave them, unbacked.
    void* block = std::calloc(bytes != 0 ? bytes : 1, 1);
    if (block != nullptr)
        backPages(block, bytes != 0 ? bytes : 1);
    return block;
}

void PlatformInterfaceStdLib::freeZeroed(void* block, size_t bytes)
{
    if (block == nullptr)
        return;
    if (bytes >= kMappedFrom)
        unmap(block, bytes);
    else
        std::free(block);
}

std::string PlatformInterfaceStdLib::numberToText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

void PlatformInterfaceStdLib::log(LogLevel level, const char* text)
{
    const char* prefix = level == LogLevel::Error ? "[ERROR] " : level == LogLevel::Warning ? "[WARNING] " : "[INFO] ";
    std::printf("%s%s\n", prefix, text != nullptr ? text : "");
    std::fflush(stdout);
}

void PlatformInterfaceStdLib::error(const char* text)
{
    log(LogLevel::Error, text);
}

namespace {
// Never destroyed: a host may exit while its audio thread is still inside a
// block, and that thread must not meet a platform whose destructor has run.
PlatformInterfaceStdLib& defaultPlatform()
{
    static auto* instance = new PlatformInterfaceStdLib();
    return *instance;
}
std::atomic<PlatformInterface*> installed{nullptr};
} // namespace

PlatformInterface& platform()
{
    PlatformInterface* p = installed.load(std::memory_order_acquire);
    return p != nullptr ? *p : defaultPlatform();
}

void setPlatform(PlatformInterface* p)
{
    installed.store(p, std::memory_order_release);
}

} // namespace Patchkit
