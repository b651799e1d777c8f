#pragma once

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>

namespace tarnwick
{
// The two channels of a stereo strip travel together through the sections' sample loops, left in
// lane 0 and right in lane 1 of one SSE2 register, which every x86_64 processor has; mono runs the
// same loops on a plain double. Each function here comes in both forms, so that a section writes
// its sample loop once, as a template over the lane type, with the same formulas in the same order
// for every channel. Only the transcendental functions differ: xsimd's vectorised ones for the
// pair, the C library's for mono.
using StereoLanes = xsimd::batch<double, xsimd::sse2>;

namespace lanes
{
// Loading and storing one sample of every channel. The right pointer is not read in mono.
template <typename V>
V load (const double* left, const double* right, int i) noexcept;

template <>
inline double load<double> (const double* left, const double*, int i) noexcept
{
    return left[i];
}

template <>
inline StereoLanes load<StereoLanes> (const double* left, const double* right, int i) noexcept
{
    return _mm_setr_pd (left[i], right[i]);
}

inline void store (double v, double* left, double*, int i) noexcept
{
    left[i] = v;
}

inline void store (StereoLanes v, double* left, double* right, int i) noexcept
{
    _mm_store_sd (left + i, v);
    _mm_storeh_pd (right + i, v);
}

// A span's samples kept as doubles, each sample's channels side by side: width<V> doubles a sample.
template <typename V>
constexpr int width = (int) sizeof (V) / (int) sizeof (double);

template <typename V>
V loadAt (const double* buffer, int k) noexcept;

template <>
inline double loadAt<double> (const double* buffer, int k) noexcept
{
    return buffer[k];
}

template <>
inline StereoLanes loadAt<StereoLanes> (const double* buffer, int k) noexcept
{
    return StereoLanes::load_unaligned (buffer + 2 * k);
}

inline void storeAt (double v, double* buffer, int k) noexcept
{
    buffer[k] = v;
}
inline void storeAt (StereoLanes v, double* buffer, int k) noexcept
{
    v.store_unaligned (buffer + 2 * k);
}

// One value per channel gathered from, and scattered back to, per-channel state.
template <typename V>
V join (double left, double right) noexcept;

template <>
inline double join<double> (double left, double) noexcept
{
    return left;
}

template <>
inline StereoLanes join<StereoLanes> (double left, double right) noexcept
{
    return _mm_setr_pd (left, right);
}

inline void split (double v, double& left, double&) noexcept
{
    left = v;
}

inline void split (StereoLanes v, double& left, double& right) noexcept
{
    _mm_store_sd (&left, v);
    _mm_storeh_pd (&right, v);
}

inline double left (double v) noexcept
{
    return v;
}
inline double left (StereoLanes v) noexcept
{
    return _mm_cvtsd_f64 (v);
}
inline double right (StereoLanes v) noexcept
{
    return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
}

// The larger of the channels' values, for detectors linked across channels; a mono strip has
// no right channel, whose level counts as 0, so the (non-negative) value stands alone.
inline double linkedMax (double v) noexcept
{
    return v;
}

inline double linkedMax (StereoLanes v) noexcept
{
    const double l = left (v), r = right (v);
    return std::max (l, r);
}

// Adds each channel's value to a sum shared by the channels, left first.
inline void addEach (double& sum, double v) noexcept
{
    sum += v;
}

inline void addEach (double& sum, StereoLanes v) noexcept
{
    sum += left (v);
    sum += right (v);
}

// Element-wise maths.
inline double abs (double x) noexcept
{
    return std::abs (x);
}
inline double min (double a, double b) noexcept
{
    return std::min (a, b);
}
inline double max (double a, double b) noexcept
{
    return std::max (a, b);
}
inline double select (bool c, double a, double b) noexcept
{
    return c ? a : b;
}
inline bool all (bool c) noexcept
{
    return c;
}
inline bool any (bool c) noexcept
{
    return c;
}
inline double exp (double x) noexcept
{
    return std::exp (x);
}
inline double log1p (double x) noexcept
{
    return std::log1p (x);
}
inline double tanh (double x) noexcept
{
    return std::tanh (x);
}

// The same for a register of any width: the stereo pair, or the wider batches of the kernels
// built for other instruction sets (a template per width, so none stands in for another).
template <class A>
using Batch = xsimd::batch<double, A>;

template <class A>
inline Batch<A> abs (Batch<A> x) noexcept
{
    return xsimd::abs (x);
}
// The same operand order as std::min and std::max: the first argument wins a tie.
template <class A>
inline Batch<A> min (Batch<A> a, Batch<A> b) noexcept
{
    return xsimd::select (b < a, b, a);
}
template <class A>
inline Batch<A> max (Batch<A> a, Batch<A> b) noexcept
{
    return xsimd::select (a < b, b, a);
}
template <class A>
inline Batch<A> select (typename Batch<A>::batch_bool_type c, Batch<A> a, Batch<A> b) noexcept
{
    return xsimd::select (c, a, b);
}
template <class A>
inline bool all (xsimd::batch_bool<double, A> c) noexcept
{
    return xsimd::all (c);
}
template <class A>
inline bool any (xsimd::batch_bool<double, A> c) noexcept
{
    return xsimd::any (c);
}
template <class A>
inline Batch<A> exp (Batch<A> x) noexcept
{
    return xsimd::exp (x);
}
template <class A>
inline Batch<A> log1p (Batch<A> x) noexcept
{
    return xsimd::log1p (x);
}
template <class A>
inline Batch<A> tanh (Batch<A> x) noexcept
{
    return xsimd::tanh (x);
}
} // namespace lanes

} // namespace tarnwick
