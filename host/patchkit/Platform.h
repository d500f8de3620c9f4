// Process-wide platform services: memory, number printing and log/error lines.
// Installed once before the first patcher is created; every signal buffer and
// list of the engine and the patchers goes through allocate/reallocate/free.
#pragma once

#include <cstddef>
#include <string>

namespace Patchkit {

// Writes one byte of every page of a fresh block (its contents are left to its user), so that
// the memory is backed now, on this thread, and not at its first write on the audio thread.
void backPages(void* block, size_t bytes);
// A block backed as backPages leaves it, for rooms the audio thread fills (the parameter
// queues'); large ones come from the shared huge-page mappings where the system has them.
// freeBacked needs no byte count; it takes nullptr.
void* allocateBacked(size_t bytes);
void freeBacked(void* block);

class PlatformInterface {
public:
    virtual ~PlatformInterface() = default;

    virtual void* allocate(size_t bytes) = 0;
    virtual void* reallocate(void* block, size_t bytes) = 0;
    virtual void free(void* block) = 0;                  // free(nullptr) does nothing
    virtual void copy(void* dst, const void* src, size_t bytes) = 0;
    virtual void fillZero(void* dst, size_t bytes) = 0;
    // Zero-filled memory, backed before it returns, for buffers the audio thread may write
    // (delay lines, even of a stage that starts only later): the standard form takes fresh pages
    // from the system, which come zeroed, and has them backed in bulk instead of clearing them
    // byte by byte. A block goes back through freeZeroed, with the same byte count, to a
    // platform of the same kind (the standard form unmaps what it mapped).
    virtual void* allocateZeroed(size_t bytes)
    {
        void* block = allocate(bytes);
        if (block != nullptr)
            fillZero(block, bytes);
        return block;
    }
    virtual void freeZeroed(void* block, size_t) { free(block); }

    virtual std::string numberToText(double value) = 0;

    enum class LogLevel { Info, Warning, Error };
    // Writes one line "[INFO] text", "[WARNING] text" or "[ERROR] text".
    virtual void log(LogLevel level, const char* text) = 0;
    virtual void error(const char* text) = 0;           // an [ERROR] line

    // Keeps the lists' "list index out of range" report from repeating.
    bool listIndexErrorReported = false;
};

// The standard-library implementation; log lines go to stdout.
class PlatformInterfaceStdLib : public PlatformInterface {
public:
    void* allocate(size_t bytes) override;
    void* reallocate(void* block, size_t bytes) override;
    void free(void* block) override;
    void copy(void* dst, const void* src, size_t bytes) override;
    void fillZero(void* dst, size_t bytes) override;
    void* allocateZeroed(size_t bytes) override;
    void freeZeroed(void* block, size_t bytes) override;
    std::string numberToText(double value) override;
    void log(LogLevel level, const char* text) override;
    void error(const char* text) override;
};

// The installed platform (a PlatformInterfaceStdLib unless replaced, e.g. by tests).
PlatformInterface& platform();
void setPlatform(PlatformInterface* p); // nullptr restores the default

} // namespace Patchkit
