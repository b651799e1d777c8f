/*
 * Checks each vectorised span kernel build against a reference: the log, exp and log-cosh builds
 * against the C library, and the sag-shaper builds against the SSE2 build. forEachRunnableSet
 * picks the builds this machine can call from the CPU's reported features and the registers the
 * system enables. The last test narrows the kernel set with limitKernelRegisters and then widens
 * it back to the system's before it ends.
 */
#include "processor/dsp/DriveKernelsImpl.h"
#include "processor/dsp/KernelDispatch.h"
#include "processor/dsp/VectorMaths.h"
#include "processor/dsp/VectorMathsKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tarnwick;

// The span kernels are built once for each instruction set and only the widest the machine offers
// runs in the strip. Here every build this machine can run is held to the C library's functions,
// and the drive's shaper builds to one another, over lengths that leave every kind of tail.

extern template void vectormaths::LogKernel::operator()<xsimd::avx512bw> (xsimd::avx512bw, double*, int) const noexcept;
// These extern declarations name instantiations compiled in another translation unit, so the calls
// below use those builds rather than instantiating the templates here under this file's compiler
// flags.
extern template void vectormaths::ExpKernel::operator()<xsimd::avx512bw> (xsimd::avx512bw, double*, int) const noexcept;
extern template void vectormaths::LogCoshKernel::operator()<xsimd::avx512bw> (xsimd::avx512bw, double*,
                                                                              int) const noexcept;
extern template void SagShaperKernel::operator()<xsimd::avx512bw> (xsimd::avx512bw,
                                                                   const SagShaperSpan&) const noexcept;
extern template void vectormaths::LogKernel::operator()<xsimd::fma3<xsimd::avx2>> (xsimd::fma3<xsimd::avx2>, double*,
                                                                                   int) const noexcept;
extern template void vectormaths::ExpKernel::operator()<xsimd::fma3<xsimd::avx2>> (xsimd::fma3<xsimd::avx2>, double*,
                                                                                   int) const noexcept;
extern template void vectormaths::LogCoshKernel::operator()<xsimd::fma3<xsimd::avx2>> (xsimd::fma3<xsimd::avx2>,
                                                                                       double*, int) const noexcept;
extern template void SagShaperKernel::operator()<xsimd::fma3<xsimd::avx2>> (xsimd::fma3<xsimd::avx2>,
                                                                            const SagShaperSpan&) const noexcept;
extern template void vectormaths::LogKernel::operator()<xsimd::sse2> (xsimd::sse2, double*, int) const noexcept;
extern template void vectormaths::ExpKernel::operator()<xsimd::sse2> (xsimd::sse2, double*, int) const noexcept;
extern template void vectormaths::LogCoshKernel::operator()<xsimd::sse2> (xsimd::sse2, double*, int) const noexcept;
extern template void SagShaperKernel::operator()<xsimd::sse2> (xsimd::sse2, const SagShaperSpan&) const noexcept;

namespace
{
// Calls f with every instruction set that this machine and its system can run.
template <typename F>
void forEachRunnableSet (F&& f)
{
    // Both the CPU and the system must allow a set before it is called, because registers the
    // system does not enable cannot be used even on a CPU that has them.
    const auto cpu = xsimd::available_architectures();
    const auto registers = enabledRegisters();
    // SSE2 is called unconditionally, so every test here runs at least this build.
    f (xsimd::sse2 {});
    if (cpu.fma3_avx2 && registers != EnabledRegisters::sse)
        f (xsimd::fma3<xsimd::avx2> {});
    // AVX-512 needs the system to enable the full avx512 registers; avx alone admits only the AVX2
    // build.
    if (cpu.avx512bw && registers == EnabledRegisters::avx512)
        f (xsimd::avx512bw {});
}

// An AVX-512 register holds 8 doubles, so 7, 8 and 9 fall just under, on and just past one
// register, and 33 and 66 leave remainders for the narrower builds too.
constexpr int lengths[] = { 1, 3, 7, 8, 9, 33, 66 };

double relativeError (double got, double expected)
{
    // The 1e-300 floor keeps the division finite if an expected value is zero.
    return std::abs (got - expected) / std::max (std::abs (expected), 1e-300);
}

TEST (SpanKernels, everyBuildComputesTheFunctionsOfTheCLibraryToRounding)
{
    forEachRunnableSet (
        [] (auto arch)
        {
            for (const int n : lengths)
            {
                std::vector<double> args ((size_t) n);
                for (int i = 0; i < n; ++i)
                    args[(size_t) i] = 0.37 * (i + 1) * (i % 2 == 0 ? 1.0 : 0.01); // 0.0037 to 24

                auto values = args;
                // The kernels work in place, so values is refilled from args before each one.
                vectormaths::LogKernel {}(arch, values.data(), n);
                for (int i = 0; i < n; ++i)
                    EXPECT_LT (relativeError (values[(size_t) i], std::log (args[(size_t) i])), 1e-14)
                        << arch.name() << " log";

                values = args;
                vectormaths::ExpKernel {}(arch, values.data(), n);
                for (int i = 0; i < n; ++i)
                    EXPECT_LT (relativeError (values[(size_t) i], std::exp (args[(size_t) i])), 1e-14)
                        << arch.name() << " exp";

                values = args;
                vectormaths::LogCoshKernel {}(arch, values.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    const double u = args[(size_t) i];
                    // 0.6931471805599453 is ln 2, and log cosh u = u + log(1 + e^(-2u)) - ln 2;
                    // written this way, it stays accurate where cosh itself would overflow.
                    const double expected = u + std::log1p (std::exp (-2.0 * u)) - 0.6931471805599453;
                    // The tolerance is absolute below 1 and grows with u above it, because the
                    // result is about u there.
                    EXPECT_NEAR (values[(size_t) i], expected, 1e-15 * std::max (1.0, u))
                        << arch.name() << " log cosh " << u;
                }
            }
        });
}

// A span of stage 3 with steps large and tiny (the midpoint limit), both signs, sagging ceilings.
struct SagSpanData
{
    std::vector<double> shaped, deadZone, up, down, knee, out;

    SagSpanData (int values, int width)
        : shaped ((size_t) (values + width)),
          deadZone ((size_t) (values + width)),
          up ((size_t) values),
          down ((size_t) values),
          knee ((size_t) values),
          out ((size_t) values)
    {
        for (size_t i = 0; i < shaped.size(); ++i)
        {
            // Every fifth value is scaled by 1e-7, which mixes tiny inputs in with ones up to 1.8
            // in size.
            const double x = 1.8 * std::sin (0.7 * (double) i) * (i % 5 == 0 ? 1e-7 : 1.0);
            // Every seventh value sits 1e-6 above the value width places back, which gives the
            // tiny steps. The first such index is 3 and width is at most 2, so the look-back stays
            // in range.
            shaped[i] = i % 7 == 3 ? shaped[i - (size_t) width] + 1e-6 : x;
            deadZone[i] = 1e-4 * std::abs (x);
        }
        for (size_t i = 0; i < up.size(); ++i)
        {
            // q lies between 1/1.3 and 1, so the ceilings sag by up to about 23 percent along the
            // span.
            const double q = 1.0 / (1.0 + 0.3 * std::abs (std::sin (0.1 * (double) i)));
            up[i] = 0.6 * q;
            down[i] = 0.45 * q;
            // down is always the lower ceiling, so knee is 0.9 of down.
            knee[i] = 0.9 * std::min (up[i], down[i]);
        }
    }

    // The span points into this object's vectors, so the object must outlive the kernel call that
    // uses it.
    SagShaperSpan span (int values, int width)
    {
        SagShaperSpan s;
        s.shaped = shaped.data();
        s.deadZone = deadZone.data();
        s.up = up.data();
        s.down = down.data();
        s.knee = knee.data();
        s.softness = 0.004;
        s.inverseSoftness = 1.0 / 0.004;
        s.values = values;
        s.width = width;
        s.out = out.data();
        return s;
    }
};

TEST (SpanKernels, everyBuildShapesStageThreeAlike)
{
    for (const int width : { 1, 2 })
    {
        for (const int n : lengths)
        {
            // values is n groups of width values, so each length is tried once per width.
            const int values = n * width;
            SagSpanData reference (values, width);
            // The SSE2 build is the reference, and each runnable build, SSE2 included, must match
            // it to 1e-13.
            SagShaperKernel {}(xsimd::sse2 {}, reference.span (values, width));

            forEachRunnableSet (
                [&] (auto arch)
                {
                    // Each build gets fresh data from the deterministic constructor, so every
                    // build reads the same inputs.
                    SagSpanData data (values, width);
                    SagShaperKernel {}(arch, data.span (values, width));
                    for (int i = 0; i < values; ++i)
                        EXPECT_NEAR (data.out[(size_t) i], reference.out[(size_t) i], 1e-13)
                            << arch.name() << ", " << values << " values, value " << i;
                });
        }
    }
}

// A test may narrow the kernels' set, never widen it past what the system enables; the strip
// then computes with the narrower set, as on a machine that has only that.
TEST (SpanKernels, theSetCanBeNarrowedButNeverWidened)
{
    const auto system = enabledRegisters();
    EXPECT_EQ (kernelRegisters(), system);

    // Narrowing to sse must still give correct results through vectormaths::log, which dispatches
    // on the current set.
    limitKernelRegisters (EnabledRegisters::sse);
    EXPECT_EQ (kernelRegisters(), EnabledRegisters::sse);
    std::vector<double> values { 0.5, 1.0, 2.0 };
    vectormaths::log (values.data(), 3);
    EXPECT_NEAR (values[2], std::log (2.0), 1e-14);

    limitKernelRegisters (EnabledRegisters::avx);
    // A request wider than the system allows is cut to the system's set.
    EXPECT_EQ (kernelRegisters(), std::min (EnabledRegisters::avx, system));

    // Asking for the widest set restores the system's set, so tests that run later see the full
    // set again.
    limitKernelRegisters (EnabledRegisters::avx512);
    EXPECT_EQ (kernelRegisters(), system);
}
} // namespace
