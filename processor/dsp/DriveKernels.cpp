#include "processor/dsp/DriveKernelsImpl.h"
#include "processor/dsp/KernelDispatch.h"

namespace tarnwick
{
extern template void SagShaperKernel::operator()<xsimd::avx512bw> (xsimd::avx512bw,
                                                                   const SagShaperSpan&) const noexcept;
extern template void SagShaperKernel::operator()<xsimd::fma3<xsimd::avx2>> (xsimd::fma3<xsimd::avx2>,
                                                                            const SagShaperSpan&) const noexcept;
TARNWICK_DRIVE_KERNELS (xsimd::sse2)

namespace
{
// Chosen when the library is loaded, so the audio thread only ever calls through it.
KernelDispatch<SagShaperKernel> sagShaperDispatch;
} // namespace

void sagShaper (const SagShaperSpan& span) noexcept
{
    sagShaperDispatch (span);
}

} // namespace tarnwick
