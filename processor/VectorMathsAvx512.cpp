/*
 * Instantiates the log, exp and log-cosh kernels for AVX-512BW.
 */
#include "processor/VectorMathsKernels.h"

TARNWICK_VECTOR_MATHS_KERNELS (xsimd::avx512bw)
