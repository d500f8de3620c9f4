// The 4x saturator's block loops in AVX-512F lanes (8 doubles). Built with
// -mavx512f and without FMA (stages/CMakeLists.txt); only its table is seen
// from outside.
#include "drive/Tanh4xKernels.h"

#if defined(__AVX512F__)
namespace Tarvel {
namespace Tanh4xKernels {
extern const Table avx512Table;
constexpr Table avx512Table = tableFor<xsimd::avx512f>();
} // namespace Tanh4xKernels
} // namespace Tarvel
#endif
