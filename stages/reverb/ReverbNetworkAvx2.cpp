// The delay network's loop across time in AVX2 lanes (4 doubles). Built with
// -mavx2 and without FMA (stages/CMakeLists.txt); only its kernel is seen from outside.
#include "reverb/ReverbNetworkKernels.h"

#if defined(__AVX2__)
namespace Tarvel {
namespace ReverbNetwork {
extern const Kernel avx2Kernel;
constexpr Kernel avx2Kernel = kernelFor<xsimd::avx2>();
} // namespace ReverbNetwork
} // namespace Tarvel
#endif
