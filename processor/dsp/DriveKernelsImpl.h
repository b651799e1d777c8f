/*
 * The SIMD kernel behind the stage-3 sag shaper, templated on an xsimd architecture and
 * instantiated once per instruction set by the macro at the end. The call operator runs full
 * batches with unaligned loads straight from the span's arrays. Any remainder goes through aligned
 * scratch arrays padded with harmless values, and only the used results are copied back. Each lane
 * takes the antiderivative difference over the step, or the midpoint value where the step is too
 * small.
 */
#pragma once

#include "processor/dsp/DriveKernels.h"
#include "processor/dsp/DriveShapers.h"

#include <xsimd/xsimd.hpp>

namespace tarnwick
{
// The kernel behind DriveKernels.h, compiled once for each instruction set (see
// VectorMathsKernels.h for the rules such a kernel keeps).
struct SagShaperKernel
{
    template <class Arch>
    void operator() (Arch, const SagShaperSpan& span) const noexcept;
};

template <class Arch>
void SagShaperKernel::operator() (Arch, const SagShaperSpan& span) const noexcept
{
    using B = xsimd::batch<double, Arch>;
    constexpr int batchSize = (int) B::size;
    const double s = span.softness, inverseSoftness = span.inverseSoftness;

    // Both antiderivatives with this sample's ceilings; dividing only where the step is large.
    const auto shape = [s, inverseSoftness] (B x, B prev, B xDeadZone, B prevDeadZone, B hi, B lo, B knee)
    {
        const B e = x - prev;
        // Each endpoint picks its own ceiling by its sign: hi at zero or above, lo below.
        const B xCeiling = xsimd::select (x >= B (0.0), hi, lo);
        const B prevCeiling = xsimd::select (prev >= B (0.0), hi, lo);
        const B f = softClipIntegral (xsimd::abs (x), xCeiling, knee) - xDeadZone;
        const B prevF = softClipIntegral (xsimd::abs (prev), prevCeiling, knee) - prevDeadZone;

        const auto useFormula = xsimd::abs (e) > B (1e-5);
        // Lanes failing the step test divide by 1 rather than a tiny step; their result is
        // replaced below.
        B y = (f - prevF) / xsimd::select (useFormula, e, B (1.0));
        // The midpoint path costs a tanh, so it runs only when some lane needs it.
        if (! xsimd::all (useFormula))
        {
            const B m = (x + prev) * 0.5;
            const B dead = s > 0.0 ? s * xsimd::tanh (m * inverseSoftness) : B (0.0);
            y = xsimd::select (useFormula, y, softClip (m, hi, lo, knee) - dead);
        }
        return y;
    };

    const int width = span.width, n = span.values;
    int i = 0;
    for (; i + batchSize <= n; i += batchSize)
    {
        shape (B::load_unaligned (span.shaped + i + width), B::load_unaligned (span.shaped + i),
               B::load_unaligned (span.deadZone + i + width), B::load_unaligned (span.deadZone + i),
               B::load_unaligned (span.up + i), B::load_unaligned (span.down + i), B::load_unaligned (span.knee + i))
            .store_unaligned (span.out + i);
    }

    // The tail through padded registers: a large step and the resting ceilings in the unused lanes.
    if (i < n)
    {
        // Padding x = 1, prev = 0 gives a step of 1, so padded lanes never trigger the midpoint
        // path. Their ceilings 0.6 and 0.45 and knee 0.9 * 0.45 = 0.405 are those at zero
        // envelope.
        alignas (64) double x[batchSize], prev[batchSize], xDead[batchSize], prevDead[batchSize];
        alignas (64) double hi[batchSize], lo[batchSize], knee[batchSize], y[batchSize];
        for (int k = 0; k < batchSize; ++k)
        {
            const bool used = i + k < n;
            x[k] = used ? span.shaped[i + k + width] : 1.0;
            prev[k] = used ? span.shaped[i + k] : 0.0;
            xDead[k] = used ? span.deadZone[i + k + width] : 0.0;
            prevDead[k] = used ? span.deadZone[i + k] : 0.0;
            hi[k] = used ? span.up[i + k] : 0.6;
            lo[k] = used ? span.down[i + k] : 0.45;
            knee[k] = used ? span.knee[i + k] : 0.405;
        }
        shape (B::load_aligned (x), B::load_aligned (prev), B::load_aligned (xDead), B::load_aligned (prevDead),
               B::load_aligned (hi), B::load_aligned (lo), B::load_aligned (knee))
            .store_aligned (y);
        // Only used lanes are written, so out needs no room past values.
        for (int k = 0; i + k < n; ++k)
            span.out[i + k] = y[k];
    }
}

// Explicitly instantiates the kernel for one architecture, used for the sse2 build in
// DriveKernels.cpp.
#define TARNWICK_DRIVE_KERNELS(Arch)                                                                                   \
    template void SagShaperKernel::operator()<Arch> (Arch, const SagShaperSpan&) const noexcept;

} // namespace tarnwick
