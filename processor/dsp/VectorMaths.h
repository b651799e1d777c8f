#pragma once

namespace tarnwick
{
// Transcendental functions over arrays of doubles, each value replaced in place. xsimd computes
// them with the widest instruction set the processor offers (AVX-512, AVX2 with FMA, or the SSE2
// that every x86_64 processor has), chosen at start-up (KernelDispatch.h). A value's result does
// not depend on where it stands in the array; only the rounding may differ from the C library's
// functions.
namespace vectormaths
{
// The natural logarithm.
void log (double* values, int n) noexcept;

// The exponential.
void exp (double* values, int n) noexcept;

// log cosh u for u >= 0, as u + log1p (exp (-2u)) - ln 2, which cannot overflow.
void logCosh (double* values, int n) noexcept;
} // namespace vectormaths

} // namespace tarnwick
