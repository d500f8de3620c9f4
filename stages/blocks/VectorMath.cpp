// Picks the block functions' instruction set once, when the library loads.
#include "stages/blocks/VectorMath.h"

#include <cstdlib>
#include <cstring>

#if defined(__linux__) && defined(__GLIBC__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define TARVEL_GLIBC_CPU_FEATURES 1
#else
#define TARVEL_GLIBC_CPU_FEATURES 0
#endif

namespace Tarvel {

namespace VectorMath {

namespace {

constexpr BlockKernels sse2Kernels = blockKernelsFor<xsimd::sse2>();

} // namespace

#if TARVEL_WIDE_LANES
// In their own units, built with the wide instruction sets; only ever called
// where laneSetAvailable says the CPU runs them.
extern const BlockKernels avx2Kernels;
extern const BlockKernels avx512Kernels;
#endif

namespace {

const BlockKernels* kernelsOf(LaneSet set) noexcept
{
#if TARVEL_WIDE_LANES
    if (set == LaneSet::Avx2)
        return &avx2Kernels;
    if (set == LaneSet::Avx512)
        return &avx512Kernels;
#endif
    (void)set;
    return &sse2Kernels;
}

LaneSet chosenSet = LaneSet::Sse2;

LaneSet widestAllowed() noexcept
{
    // TARVEL_LANES caps the choice (benchmarks, comparisons).
    const char* cap = std::getenv("TARVEL_LANES");
    const LaneSet ceiling = cap == nullptr                  ? LaneSet::Avx512
                            : std::strcmp(cap, "sse2") == 0 ? LaneSet::Sse2
                            : std::strcmp(cap, "avx2") == 0 ? LaneSet::Avx2
                                                            : LaneSet::Avx512;
    for (LaneSet set : {LaneSet::Avx512, LaneSet::Avx2})
        if (set <= ceiling && laneSetAvailable(set))
            return set;
    return LaneSet::Sse2;
}

} // namespace

namespace detail {
// SSE2 until the initialiser below has run (the same bits either way).
const BlockKernels* kernelsInUse = &sse2Kernels;
} // namespace detail

namespace {
const bool chosenAtLoad = useLaneSet(widestAllowed());
} // namespace

bool laneSetAvailable(LaneSet set) noexcept
{
#if TARVEL_WIDE_LANES && TARVEL_GLIBC_CPU_FEATURES
    // The C library read the CPU and the OS when the process started; its
    // "active" features are those the OS saves the registers of (the ymm
    // state for AVX2, the zmm and mask state for AVX-512). Asking it costs
    // no CPUID, which a virtual machine makes expensive.
    if (set == LaneSet::Avx2)
        return CPU_FEATURE_ACTIVE(AVX2);
    if (set == LaneSet::Avx512)
        return CPU_FEATURE_ACTIVE(AVX512F);
#elif TARVEL_WIDE_LANES
    // GCC's CPU check also asks the OS (XGETBV) whether it saves the
    // registers: the ymm state for AVX2, the zmm and mask state for AVX-512.
    __builtin_cpu_init();
    if (set == LaneSet::Avx2)
        return __builtin_cpu_supports("avx2");
    if (set == LaneSet::Avx512)
        return __builtin_cpu_supports("avx512f");
#endif
    return set == LaneSet::Sse2;
}

LaneSet laneSetInUse() noexcept { return chosenSet; }

void fourTaps(const double* newest, double* y, Patchkit::Index n, const double* w) noexcept
{
    detail::kernelsInUse->fourTaps(newest, y, n, w);
}

bool useLaneSet(LaneSet set) noexcept
{
    if (!laneSetAvailable(set))
        return false;
    chosenSet = set;
    detail::kernelsInUse = kernelsOf(set);
    return true;
}

} // namespace VectorMath

} // namespace Tarvel
