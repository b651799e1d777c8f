#include "processor/dsp/FilterDesign.h"

#include "processor/dsp/ScalarMaths.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarnwick
{
namespace
{
// 0 below lo, 1 above hi, linear in between.
double ramp (double v, double lo, double hi) noexcept
{
    return std::min (std::max ((v - lo) / (hi - lo), 0.0), 1.0);
}

double square (double v) noexcept
{
    return v * v;
}

// sin^2 (pi f / fs): the frequency coordinate of the squared-magnitude form.
double phi1At (double f, double fs) noexcept
{
    return square (std::sin (pi * f / fs));
}

// The positive-gain design: poles at the impulse-invariant images of the prototype's poles, zeros
// chosen so that the magnitude is the prototype's at 0 Hz, at Nyquist and at one matching frequency.
BiquadCoefficients designBoost (PrototypeKind kind, double f0, double q, double gainDb, double fs) noexcept
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const double sqrtA = std::sqrt (a);
    double w0 = 2.0 * pi * f0;
    double zeta = 1.0 / (2.0 * q);
    if (kind == PrototypeKind::lowShelf)
        w0 /= sqrtA;
    else if (kind == PrototypeKind::highShelf)
        w0 *= sqrtA;
    else if (kind == PrototypeKind::bell)
        zeta = 1.0 / (2.0 * a * q);

    const double t = 1.0 / fs;
    const double p = std::exp (-zeta * w0 * t);
    const double c = zeta < 1.0 ? std::cos (w0 * t * std::sqrt (1.0 - zeta * zeta))
                                : std::cosh (w0 * t * std::sqrt (zeta * zeta - 1.0));
    const double a1 = -2.0 * p * c;
    const double a2 = p * p;

    const double fm = std::min ((kind == PrototypeKind::bell ? 0.45 : 0.2) * fs, f0);
    const double phi1 = square (std::sin (fm * 2.0 * pi * t * 0.5));
    const double phi0 = 1.0 - phi1;
    const double phi2 = 4.0 * phi0 * phi1;
    const double bigA0 = square (1.0 + a1 + a2);
    const double bigA1 = square (1.0 - a1 + a2);
    const double bigA2 = -4.0 * a2;

    auto target = [&] (double f) { return prototypeMagnitudeSquared (kind, f0, q, a, sqrtA, f); };
    const double bigB0 = bigA0 * target (0.0);
    const double bigB1 = bigA1 * target (fs * 0.5);
    const double bigB2 = (target (fm) * (bigA0 * phi0 + bigA1 * phi1 + bigA2 * phi2) - bigB0 * phi0 - bigB1 * phi1)
                         / phi2;

    const double sb0 = std::sqrt (bigB0);
    const double sb1 = std::sqrt (bigB1);
    const double w = (sb0 + sb1) * 0.5;
    BiquadCoefficients m;
    m.b0 = (w + std::sqrt (std::max (w * w + bigB2, 0.0))) * 0.5;
    m.b1 = (sb0 - sb1) * 0.5;
    m.b2 = -bigB2 / (4.0 * m.b0);
    m.a1 = a1;
    m.a2 = a2;
    return refineSecondOrder (kind, f0, q, gainDb, fs, m);
}

constexpr int unknowns = 5; // four fitted coefficients and the constraint's multiplier
using Augmented = std::array<std::array<double, unknowns + 1>, unknowns>;

// Gaussian elimination with partial pivoting; false when a pivot is exactly zero.
bool solve (Augmented& m, std::array<double, unknowns>& x) noexcept
{
    for (int col = 0; col < unknowns; ++col)
    {
        int pivotRow = col;
        for (int row = col + 1; row < unknowns; ++row)
            if (std::abs (m[(size_t) row][(size_t) col]) > std::abs (m[(size_t) pivotRow][(size_t) col]))
                pivotRow = row;

        const double pivot = m[(size_t) pivotRow][(size_t) col];
        if (pivot == 0.0)
            return false;
        std::swap (m[(size_t) pivotRow], m[(size_t) col]);

        for (int row = col + 1; row < unknowns; ++row)
        {
            const double factor = m[(size_t) row][(size_t) col] / pivot;
            for (int k = col; k <= unknowns; ++k)
                m[(size_t) row][(size_t) k] -= factor * m[(size_t) col][(size_t) k];
        }
    }

    for (int row = unknowns - 1; row >= 0; --row)
    {
        double sum = m[(size_t) row][unknowns];
        for (int k = row + 1; k < unknowns; ++k)
            sum -= m[(size_t) row][(size_t) k] * x[(size_t) k];
        x[(size_t) row] = sum / m[(size_t) row][(size_t) row];
    }
    return true;
}
} // namespace

double prototypeMagnitudeSquared (PrototypeKind kind, double f0, double q, double a, double, double f) noexcept
{
    const double x = f / f0;
    const double p = x * x;
    switch (kind)
    {
        case PrototypeKind::lowShelf:
            return a * a * (square (a - p) + a * p / (q * q)) / (square (1.0 - a * p) + a * p / (q * q));
        case PrototypeKind::bell:
            return (square (1.0 - p) + square (a * x / q)) / (square (1.0 - p) + square (x / (a * q)));
        case PrototypeKind::highShelf:
            return a * a * (square (1.0 - a * p) + a * p / (q * q)) / (square (a - p) + a * p / (q * q));
        case PrototypeKind::lowPass: return 1.0 / (square (1.0 - p) + square (x / q));
    }
    return 1.0;
}

BiquadCoefficients designSecondOrder (PrototypeKind kind, double f0, double q, double gainDb, double fs) noexcept
{
    if (gainDb == 0.0)
        return {};

    // A bell centred beyond the Nyquist frequency has poles that fold back into the band and a
    // magnitude its zeros cannot reach (zeros outside the unit circle, so its cut would blow up):
    // it is designed at the Nyquist frequency instead.
    if (kind == PrototypeKind::bell)
        f0 = std::min (f0, 0.5 * fs);

    if (gainDb > 0.0)
        return designBoost (kind, f0, q, gainDb, fs);

    // A cut is the boost turned upside down: numerator and denominator exchanged.
    const BiquadCoefficients d = designBoost (kind, f0, q, -gainDb, fs);
    return { 1.0 / d.b0, d.a1 / d.b0, d.a2 / d.b0, d.b1 / d.b0, d.b2 / d.b0 };
}

// Regularised least-squares fit of the prototype's squared magnitude, linear in the unknown
// coefficients once the equation error is weighted by the current denominator (two passes of
// that reweighting), with the magnitudes at 0 Hz and at f0 held exactly. The weight of the fit
// fades in where the matched design starts to fall short near the top of the band, and out
// where there is no band left above the prototype to fit.
BiquadCoefficients refineSecondOrder (PrototypeKind kind, double f0, double q, double gainDb, double fs,
                                      const BiquadCoefficients& matched) noexcept
{
    const bool isLowPass = kind == PrototypeKind::lowPass;
    const double fTop = std::min (0.49 * fs, 20000.0);
    const double fHi = isLowPass ? std::min (12.0 * f0, fTop) : fTop;
    const double kindFactor = isLowPass ? 1.0 : ramp (f0 / fs, 0.03, 0.05);
    const double weight = kindFactor * (1.0 - ramp (f0 / fs, 0.46, 0.48)) * ramp (fHi / fs, 0.25, 0.30);
    if (! (weight > 0.0))
        return matched;

    const BiquadCoefficients& m = matched;
    const double k = square (1.0 + m.a1 + m.a2);
    const double bigB0 = square (m.b0 + m.b1 + m.b2) / k;
    const double bigB1 = square (m.b0 - m.b1 + m.b2) / k;
    const double bigB2 = -4.0 * m.b0 * m.b2 / k;
    const double bigA1 = square (1.0 - m.a1 + m.a2) / k;
    const double bigA2 = -4.0 * m.a2 / k;

    const double a = std::pow (10.0, gainDb / 40.0);
    const double sqrtA = std::sqrt (a);
    auto target = [&] (double f) { return prototypeMagnitudeSquared (kind, f0, q, a, sqrtA, f); };
    const double h0 = target (0.0);
    const double hc = target (f0);
    const double sc = phi1At (f0, fs);

    // Fit points: logarithmic up to half the band top, linear above, and for the shelves and the
    // bell six more around f0.
    constexpr int maxPoints = 18;
    std::array<double, maxPoints> freqs {};
    int numPoints = 0;
    const double fLo = (isLowPass ? 0.25 : 0.125) * std::min (fHi, f0);
    const double fMid = 0.5 * fHi;
    const double rho = fMid > fLo ? std::pow (fMid / fLo, 1.0 / 6.0) : 1.0;
    for (int i = 0; i < 6; ++i)
        freqs[(size_t) numPoints++] = fLo * std::pow (rho, (double) i);
    for (int i = 0; i < 6; ++i)
        freqs[(size_t) numPoints++] = fMid + i * (fHi - fMid) / 5.0;
    if (! isLowPass)
        for (const double e : { -1.0, -0.5, -0.25, 0.25, 0.5, 1.0 })
            freqs[(size_t) numPoints++] = std::min (fHi, f0 * std::pow (2.0, e));

    std::array<double, maxPoints> targets {}, phi0s {}, phi1s {}, phi2s {}, denominators {};
    for (size_t i = 0; i < (size_t) numPoints; ++i)
    {
        targets[i] = target (freqs[i]);
        phi1s[i] = phi1At (freqs[i], fs);
        phi0s[i] = 1.0 - phi1s[i];
        phi2s[i] = 4.0 * phi0s[i] * phi1s[i];
        denominators[i] = phi0s[i] + bigA1 * phi1s[i] + bigA2 * phi2s[i];
    }

    const double lambda = 0.1 * 0.1;
    const std::array<double, 4> prior { bigB1, bigB2, bigA1, bigA2 };
    const std::array<double, 4> constraint { sc, 4.0 * (1.0 - sc) * sc, -hc * sc, -hc * 4.0 * (1.0 - sc) * sc };
    std::array<double, unknowns> theta {};

    for (int pass = 0; pass < 2; ++pass)
    {
        Augmented sys {};
        for (size_t i = 0; i < (size_t) numPoints; ++i)
        {
            const double w = 1.0 / (targets[i] * denominators[i]);
            const std::array<double, 4> x { w * phi1s[i], w * phi2s[i], -w * targets[i] * phi1s[i],
                                            -w * targets[i] * phi2s[i] };
            const double y = w * (targets[i] - h0) * phi0s[i];
            for (size_t r = 0; r < 4; ++r)
            {
                for (size_t c = 0; c < 4; ++c)
                    sys[r][c] += x[r] * x[c];
                sys[r][unknowns] += y * x[r];
            }
        }
        for (size_t r = 0; r < 4; ++r)
        {
            sys[r][r] += lambda;
            sys[r][unknowns] += lambda * prior[r];
            sys[r][4] = constraint[r];
            sys[4][r] = constraint[r];
        }
        sys[4][4] = 0.0;
        sys[4][unknowns] = (hc - h0) * (1.0 - sc);

        if (! solve (sys, theta))
            return matched;

        for (size_t i = 0; i < (size_t) numPoints; ++i)
            denominators[i] = phi0s[i] + theta[2] * phi1s[i] + theta[3] * phi2s[i];
    }

    const double blendB0 = (1.0 - weight) * bigB0 + weight * h0;
    const double blendB1 = (1.0 - weight) * bigB1 + weight * theta[0];
    const double blendB2 = (1.0 - weight) * bigB2 + weight * theta[1];
    const double blendA1 = (1.0 - weight) * bigA1 + weight * theta[2];
    const double blendA2 = (1.0 - weight) * bigA2 + weight * theta[3];

    const MagnitudeFactors n = factorMagnitudeCoefficients (blendB0, blendB1, blendB2, isLowPass);
    const MagnitudeFactors d = factorMagnitudeCoefficients (1.0, blendA1, blendA2, false);
    if (! n.valid || ! d.valid)
        return matched;

    return { n.c0 / d.c0, n.c1 / d.c0, n.c2 / d.c0, d.c1 / d.c0, d.c2 / d.c0 };
}

MagnitudeFactors factorMagnitudeCoefficients (double c0, double c1, double c2, bool lowPassMode) noexcept
{
    MagnitudeFactors result;
    if (! (c0 > 0.0))
        return result;
    if (c1 < 0.0)
    {
        if (! lowPassMode)
            return result;
        c1 = 0.0;
    }

    const double s0 = std::sqrt (c0);
    const double s1 = std::sqrt (c1);
    const double w = (s0 + s1) * 0.5;
    if (w * w + c2 < 0.0)
        return result;

    result.c0 = (w + std::sqrt (w * w + c2)) * 0.5;
    result.c1 = (s0 - s1) * 0.5;
    result.c2 = -c2 / (4.0 * result.c0);

    if (lowPassMode)
    {
        result.valid = true;
        return result;
    }

    // Roots of z^2 + p z + s, which must lie strictly inside the unit circle.
    const double p = result.c1 / result.c0;
    const double s = result.c2 / result.c0;
    const double disc = p * p - 4.0 * s;
    constexpr double maxRadius = 0.999;
    result.valid = disc < 0.0 ? std::sqrt (s) < maxRadius : (std::abs (p) + std::sqrt (disc)) * 0.5 < maxRadius;
    return result;
}

// The trapezoidal SVF's prewarped frequency g and damping k follow from the denominator's values
// at 0 Hz and Nyquist; the output mix then reproduces the numerator.
SvfCoefficients toSvfCoefficients (const BiquadCoefficients& bq) noexcept
{
    const double c = 1.0 - bq.a1 + bq.a2;
    const double r = (1.0 + bq.a1 + bq.a2) / c;
    const double g = std::sqrt (std::max (r, 1e-30));
    const double k = 2.0 * (1.0 - bq.a2) / (g * c);

    SvfCoefficients s;
    s.a1 = 1.0 / (1.0 + g * (g + k));
    s.a2 = g * s.a1;
    s.a3 = g * s.a2;
    s.m0 = (bq.b0 - bq.b1 + bq.b2) / c;
    s.m1 = (2.0 * (bq.b0 - bq.b2) / c - g * k * s.m0) / g;
    s.m2 = (bq.b0 + bq.b1 + bq.b2) / c / r - s.m0;
    s.identity = false;
    return s;
}

} // namespace tarnwick
