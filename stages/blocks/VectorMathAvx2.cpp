// The block functions in AVX2 lanes (4 doubles). Built with -mavx2 and without
// FMA (stages/CMakeLists.txt); only its kernel table is seen from outside.
#include "stages/blocks/VectorMathKernels.h"

#if defined(__AVX2__)
namespace Tarvel {
namespace VectorMath {
extern const BlockKernels avx2Kernels;
constexpr BlockKernels avx2Kernels = blockKernelsFor<xsimd::avx2>();
} // namespace VectorMath
} // namespace Tarvel
#endif
