#include "processor/dsp/KernelDispatch.h"

#include <algorithm>
#include <atomic>
#include <cpuid.h>

namespace tarnwick
{
EnabledRegisters enabledRegisters() noexcept
{
    // XCR0, readable where the system sets OSXSAVE: bits 1 and 2 for the SSE and AVX registers,
    // 5 to 7 for the AVX-512 ones.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid (1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_OSXSAVE) == 0)
        return EnabledRegisters::sse;

    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 0xe6u) == 0xe6u)
        return EnabledRegisters::avx512;
    if ((low & 0x6u) == 0x6u)
        return EnabledRegisters::avx;
    return EnabledRegisters::sse;
}

namespace
{
std::atomic<EnabledRegisters> widestAllowed { enabledRegisters() };
static_assert (std::atomic<EnabledRegisters>::is_always_lock_free);
} // namespace

EnabledRegisters kernelRegisters() noexcept
{
    return widestAllowed.load (std::memory_order_relaxed);
}

void limitKernelRegisters (EnabledRegisters widest) noexcept
{
    widestAllowed.store (std::min (widest, enabledRegisters()), std::memory_order_relaxed);
}

} // namespace tarnwick
