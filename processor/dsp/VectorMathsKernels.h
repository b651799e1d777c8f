#pragma once

#include <xsimd/xsimd.hpp>

namespace tarnwick
{
// The kernels behind VectorMaths.h, one template per function, compiled once for each instruction
// set in a source file of its own with that set's compiler flags. The kernels use nothing but
// xsimd, so that no inline function compiled for a wider set can stand in for the baseline's.
namespace vectormaths
{
struct LogKernel
{
    template <class Arch>
    void operator() (Arch, double* values, int n) const noexcept;
};

struct ExpKernel
{
    template <class Arch>
    void operator() (Arch, double* values, int n) const noexcept;
};

struct LogCoshKernel
{
    template <class Arch>
    void operator() (Arch, double* values, int n) const noexcept;
};

namespace detail
{
// Whole batches in place, then the tail through a batch padded with ones, a valid argument of
// every function here.
template <class Arch, typename Function>
inline void forEachBatch (double* values, int n, Function f) noexcept
{
    using Batch = xsimd::batch<double, Arch>;
    constexpr int width = (int) Batch::size;
    int i = 0;
    for (; i + width <= n; i += width)
        f (Batch::load_unaligned (values + i)).store_unaligned (values + i);

    if (i < n)
    {
        alignas (64) double tail[width];
        for (int k = 0; k < width; ++k)
            tail[k] = i + k < n ? values[i + k] : 1.0;
        const auto result = f (Batch::load_aligned (tail));
        result.store_aligned (tail);
        for (int k = 0; i + k < n; ++k)
            values[i + k] = tail[k];
    }
}
} // namespace detail

template <class Arch>
void LogKernel::operator() (Arch, double* values, int n) const noexcept
{
    detail::forEachBatch<Arch> (values, n, [] (auto x) { return xsimd::log (x); });
}

template <class Arch>
void ExpKernel::operator() (Arch, double* values, int n) const noexcept
{
    detail::forEachBatch<Arch> (values, n, [] (auto x) { return xsimd::exp (x); });
}

template <class Arch>
void LogCoshKernel::operator() (Arch, double* values, int n) const noexcept
{
    detail::forEachBatch<Arch> (values, n,
                                [] (auto u) { return u + xsimd::log1p (xsimd::exp (-2.0 * u)) - 0.6931471805599453; });
}
} // namespace vectormaths

// Each instruction set's source file instantiates the three kernels for its set.
#define TARNWICK_VECTOR_MATHS_KERNELS(Arch)                                                                            \
    template void vectormaths::LogKernel::operator()<Arch> (Arch, double*, int) const noexcept;                        \
    template void vectormaths::ExpKernel::operator()<Arch> (Arch, double*, int) const noexcept;                        \
    template void vectormaths::LogCoshKernel::operator()<Arch> (Arch, double*, int) const noexcept;

} // namespace tarnwick
