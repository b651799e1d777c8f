#include "processor/dsp/DriveKernelsImpl.h"
#include "processor/dsp/VectorMathsKernels.h"

namespace tarnwick
{
// The kernels for AVX-512.
TARNWICK_VECTOR_MATHS_KERNELS (xsimd::avx512bw)
TARNWICK_DRIVE_KERNELS (xsimd::avx512bw)

} // namespace tarnwick
