/*
 * Instantiates the log, exp and log-cosh kernels for AVX2 with FMA.
 */
#include "processor/VectorMathsKernels.h"

TARNWICK_VECTOR_MATHS_KERNELS (xsimd::fma3<xsimd::avx2>)
