// Flushes denormal numbers to zero for the lifetime of the guard (FTZ and DAZ
// on x86, FZ on AArch64) and restores the previous mode afterwards. Tails of
// filters and reverbs decay into denormals, which are very slow on x86.
// A guard inside another one finds the mode set and writes nothing (writing
// the control register stalls the pipeline), so only the outermost costs.
#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>
#define PATCHKIT_DENORMALS_X86 1
#endif

namespace Patchkit {

class ScopedDenormalFlush {
public:
    ScopedDenormalFlush() noexcept
    {
#if defined(PATCHKIT_DENORMALS_X86)
        previous = _mm_getcsr();
        constexpr unsigned int flush = 0x8040u; // FTZ (bit 15) | DAZ (bit 6)
        changed = (previous & flush) != flush;
        if (changed)
            _mm_setcsr(static_cast<unsigned int>(previous) | flush);
#elif defined(__aarch64__)
        uint64_t fpcr;
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
        previous = fpcr;
        constexpr uint64_t flush = 1ull << 24; // FZ
        changed = (fpcr & flush) == 0;
        if (changed)
            __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr | flush));
#endif
    }
    ~ScopedDenormalFlush()
    {
        if (!changed)
            return;
#if defined(PATCHKIT_DENORMALS_X86)
        _mm_setcsr(static_cast<unsigned int>(previous));
#elif defined(__aarch64__)
        __asm__ __volatile__("msr fpcr, %0" : : "r"(previous));
#endif
    }
    ScopedDenormalFlush(const ScopedDenormalFlush&) = delete;
    ScopedDenormalFlush& operator=(const ScopedDenormalFlush&) = delete;

private:
    uint64_t previous = 0;
    bool changed = false;
};

} // namespace Patchkit
