#pragma once

#include <xsimd/xsimd.hpp>

namespace tarnwick
{
// How the kernels that run over whole spans (VectorMaths.h, DriveKernels.h) are chosen. Each is
// built for AVX-512, for AVX2 with FMA and for SSE2, and xsimd's dispatch takes the widest that
// the processor has. xsimd asks the processor only; a system that does not save the wider
// registers (an older one, or one told not to) stops a program that uses them. So the choice is
// also limited to the sets whose registers the system has enabled, read once at start-up.
enum class EnabledRegisters
{
    sse,   // 128 bits
    avx,   // 256 bits
    avx512 // 512 bits and the mask registers
};

EnabledRegisters enabledRegisters() noexcept;

// The widest set the kernels may take: the system's, unless a narrower one was asked for (a test
// that checks each set's results does, before any audio runs). Never wider than the system's.
EnabledRegisters kernelRegisters() noexcept;
void limitKernelRegisters (EnabledRegisters widest) noexcept;

// A kernel functor behind xsimd's dispatch, over the instruction sets the system allows.
template <typename Kernel>
class KernelDispatch
{
public:
    template <typename... Args>
    void operator() (Args... args) noexcept
    {
        switch (kernelRegisters())
        {
            case EnabledRegisters::avx512: upToAvx512 (args...); break;
            case EnabledRegisters::avx: upToAvx2 (args...); break;
            case EnabledRegisters::sse: sse2Only (args...); break;
        }
    }

private:
    template <class... Archs>
    static auto over() noexcept
    {
        return xsimd::dispatch<xsimd::arch_list<Archs...>> (Kernel {});
    }

    decltype (over<xsimd::avx512bw, xsimd::fma3<xsimd::avx2>, xsimd::sse2>()) upToAvx512 =
        over<xsimd::avx512bw, xsimd::fma3<xsimd::avx2>, xsimd::sse2>();
    decltype (over<xsimd::fma3<xsimd::avx2>, xsimd::sse2>()) upToAvx2 = over<xsimd::fma3<xsimd::avx2>, xsimd::sse2>();
    decltype (over<xsimd::sse2>()) sse2Only = over<xsimd::sse2>();
};

} // namespace tarnwick
