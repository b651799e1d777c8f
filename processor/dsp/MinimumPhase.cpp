#include "processor/dsp/MinimumPhase.h"

#include <cmath>
#include <utility>

namespace tarnwick
{
namespace
{
// Reflects every root of c0 + c1·z⁻¹ + c2·z⁻² that lies outside the unit circle to its reciprocal.
// The magnitude response stays the same: a factor (1 − r·z⁻¹) becomes (z⁻¹ − r), which has the
// same magnitude on the unit circle and the same value at 0 Hz.
void reflectOutsideRoots (double& c0, double& c1, double& c2) noexcept
{
    if (c0 == 0.0)
        return;

    const double p = c1 / c0;
    const double s = c2 / c0;
    const double disc = p * p - 4.0 * s;

    if (disc < 0.0)
    {
        // A complex pair of radius √s: reflecting both reverses the polynomial.
        if (s > 1.0)
            std::swap (c0, c2);
        return;
    }

    const double q = -0.5 * (p + std::copysign (std::sqrt (disc), p));
    if (q == 0.0)
        return; // a double root at 0
    const double r1 = q;
    const double r2 = s / q;
    if (std::abs (r1) <= 1.0 && std::abs (r2) <= 1.0)
        return;

    // Each factor as (a + b·z⁻¹).
    const auto factor = [] (double r) { return std::abs (r) > 1.0 ? std::pair { -r, 1.0 } : std::pair { 1.0, -r }; };
    const auto [a1, b1] = factor (r1);
    const auto [a2, b2] = factor (r2);
    const double scale = c0;
    c0 = scale * a1 * a2;
    c1 = scale * (a1 * b2 + b1 * a2);
    c2 = scale * b1 * b2;
}

} // namespace

// The matched design can leave numerator roots outside the unit circle (where its squared-magnitude
// fit has no exact factorisation); a cut, the inverse of a boost, then has its poles there. Both
// sets of roots are brought inside with the magnitude response kept; a design that was already
// minimum-phase is returned unchanged.
BiquadCoefficients makeMinimumPhase (const BiquadCoefficients& biquad) noexcept
{
    auto c = biquad;
    reflectOutsideRoots (c.b0, c.b1, c.b2);

    double a0 = 1.0;
    reflectOutsideRoots (a0, c.a1, c.a2);
    if (a0 != 1.0)
    {
        c.b0 /= a0;
        c.b1 /= a0;
        c.b2 /= a0;
        c.a1 /= a0;
        c.a2 /= a0;
    }
    return c;
}

} // namespace tarnwick
