/*
 * Provides in-place log, exp and log-cosh over arrays of doubles, each call forwarding to the
 * kernel that xsimd's dispatch picks from KernelArchs for the running processor. The SSE2 kernels
 * are instantiated here, while the AVX2-with-FMA and AVX-512 ones are only declared.
 */
#include "processor/VectorMaths.h"

#include "processor/VectorMathsKernels.h"

#define TARNWICK_EXTERN_KERNELS(Arch)                                                               \
    extern template void vectormaths::LogKernel::operator()<Arch> (Arch, double*, int) const noexcept; \
    extern template void vectormaths::ExpKernel::operator()<Arch> (Arch, double*, int) const noexcept; \
    extern template void vectormaths::LogCoshKernel::operator()<Arch> (Arch, double*, int) const noexcept;

// Declared extern so this file does not instantiate these kernels; VectorMathsAvx2.cpp and
// VectorMathsAvx512.cpp instantiate them.
TARNWICK_EXTERN_KERNELS (xsimd::avx512bw)
TARNWICK_EXTERN_KERNELS (xsimd::fma3<xsimd::avx2>)
TARNWICK_VECTOR_MATHS_KERNELS (xsimd::sse2)

namespace vectormaths
{
namespace
{
// Chosen when the library is loaded, so the audio thread only ever calls through them.
auto logDispatch = xsimd::dispatch<KernelArchs> (LogKernel {});
auto expDispatch = xsimd::dispatch<KernelArchs> (ExpKernel {});
auto logCoshDispatch = xsimd::dispatch<KernelArchs> (LogCoshKernel {});
} // namespace

void log (double* values, int n) noexcept { logDispatch (values, n); }
void exp (double* values, int n) noexcept { expDispatch (values, n); }
void logCosh (double* values, int n) noexcept { logCoshDispatch (values, n); }
} // namespace vectormaths
