// The delay network's loop across time in AVX-512F lanes (8 doubles). Built with
// -mavx512f and without FMA (stages/CMakeLists.txt); only its kernel is seen from outside.
#include "reverb/ReverbNetworkKernels.h"

#if defined(__AVX512F__)
namespace Tarvel {
namespace ReverbNetwork {
extern const Kernel avx512Kernel;
constexpr Kernel avx512Kernel = kernelFor<xsimd::avx512f>();
} // namespace ReverbNetwork
} // namespace Tarvel
#endif
