// The 4x saturator's block loops in AVX2 lanes (4 doubles). Built with -mavx2
// and without FMA (stages/CMakeLists.txt); only its table is seen from outside.
#include "drive/Tanh4xKernels.h"

#if defined(__AVX2__)
namespace Tarvel {
namespace Tanh4xKernels {
extern const Table avx2Table;
constexpr Table avx2Table = tableFor<xsimd::avx2>();
} // namespace Tanh4xKernels
} // namespace Tarvel
#endif
