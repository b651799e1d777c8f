#include "processor/dsp/VectorMaths.h"

#include "processor/dsp/KernelDispatch.h"
#include "processor/dsp/VectorMathsKernels.h"

namespace tarnwick
{
#define TARNWICK_EXTERN_KERNELS(Arch)                                                                                  \
    extern template void vectormaths::LogKernel::operator()<Arch> (Arch, double*, int) const noexcept;                 \
    extern template void vectormaths::ExpKernel::operator()<Arch> (Arch, double*, int) const noexcept;                 \
    extern template void vectormaths::LogCoshKernel::operator()<Arch> (Arch, double*, int) const noexcept;

TARNWICK_EXTERN_KERNELS (xsimd::avx512bw)
TARNWICK_EXTERN_KERNELS (xsimd::fma3<xsimd::avx2>)
TARNWICK_VECTOR_MATHS_KERNELS (xsimd::sse2)

namespace vectormaths
{
namespace
{
// Chosen when the library is loaded, so the audio thread only ever calls through them.
KernelDispatch<LogKernel> logDispatch;
KernelDispatch<ExpKernel> expDispatch;
KernelDispatch<LogCoshKernel> logCoshDispatch;
} // namespace

void log (double* values, int n) noexcept
{
    logDispatch (values, n);
}
void exp (double* values, int n) noexcept
{
    expDispatch (values, n);
}
// From u = 20 on, log1p (exp (-2u)) is below 4.3e-18, less than half a step of u's last bit, so
// u + log1p (exp (-2u)) - ln 2 comes out as u - ln 2 exactly. Those values skip both functions;
// the others are gathered and go through the kernel together.
void logCosh (double* values, int n) noexcept
{
    constexpr double ln2 = 0.6931471805599453;
    constexpr int gatherSize = 64;
    for (int start = 0; start < n; start += gatherSize)
    {
        double gathered[gatherSize];
        int index[gatherSize];
        int m = 0;
        for (int i = start; i < n && i < start + gatherSize; ++i)
        {
            if (values[i] >= 20.0)
            {
                values[i] = values[i] - ln2;
            }
            else
            {
                index[m] = i;
                gathered[m++] = values[i];
            }
        }

        logCoshDispatch (gathered, m);
        for (int k = 0; k < m; ++k)
            values[index[k]] = gathered[k];
    }
}
} // namespace vectormaths

} // namespace tarnwick
