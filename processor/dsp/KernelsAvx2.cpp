#include "processor/dsp/DriveKernelsImpl.h"
#include "processor/dsp/VectorMathsKernels.h"

namespace tarnwick
{
// The kernels for AVX2 with FMA.
TARNWICK_VECTOR_MATHS_KERNELS (xsimd::fma3<xsimd::avx2>)
TARNWICK_DRIVE_KERNELS (xsimd::fma3<xsimd::avx2>)

} // namespace tarnwick
