// The block functions in AVX-512F lanes (8 doubles). Built with -mavx512f and
// without FMA (stages/CMakeLists.txt); only its kernel table is seen from outside.
#include "stages/blocks/VectorMathKernels.h"

#if defined(__AVX512F__)
namespace Tarvel {
namespace VectorMath {
extern const BlockKernels avx512Kernels;
constexpr BlockKernels avx512Kernels = blockKernelsFor<xsimd::avx512f>();
} // namespace VectorMath
} // namespace Tarvel
#endif
