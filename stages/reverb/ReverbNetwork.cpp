// The delay network's loop across time in SSE2 lanes, and the choice of lanes.
#include "reverb/ReverbNetwork.h"

#include "blocks/VectorMath.h"
#include "reverb/ReverbNetworkKernels.h"

namespace Tarvel {

namespace ReverbNetwork {

#if TARVEL_WIDE_LANES
// In their own units, built with the wide instruction sets.
extern const Kernel avx2Kernel;
extern const Kernel avx512Kernel;
#endif

namespace {
constexpr Kernel sse2Kernel = kernelFor<xsimd::sse2>();
} // namespace

const Kernel& kernelInUse() noexcept
{
#if TARVEL_WIDE_LANES
    switch (VectorMath::laneSetInUse()) {
    case VectorMath::LaneSet::Avx512: return avx512Kernel;
    case VectorMath::LaneSet::Avx2: return avx2Kernel;
    default: break;
    }
#endif
    return sse2Kernel;
}

bool readsBeforeGroups(const Steady& state, Patchkit::Index frames) noexcept
{
    // Sample k reads no nearer than one sample inside its delay, so a delay of
    // frames + 1 keeps it off the k samples before it in the stretch (a sample
    // more for safety); the lines' indices fit the int32 lanes.
    const double nearest = static_cast<double>(frames) + 2.0;
    return state.size <= (Patchkit::Index{1} << 30) && state.limitedA >= nearest && state.limitedB >= nearest &&
           state.shortestSwept >= nearest;
}

} // namespace ReverbNetwork

} // namespace Tarvel
