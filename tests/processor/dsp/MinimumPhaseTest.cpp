#include "processor/dsp/MinimumPhase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace tarnwick;

namespace
{
using Complex = std::complex<double>;

Complex polynomialAt (double c0, double c1, double c2, double w)
{
    const Complex zi = std::polar (1.0, -w);
    return c0 + c1 * zi + c2 * zi * zi;
}

Complex responseAt (const BiquadCoefficients& c, double w)
{
    return polynomialAt (c.b0, c.b1, c.b2, w) / polynomialAt (1.0, c.a1, c.a2, w);
}

// Largest root radius of c0 + c1·z⁻¹ + c2·z⁻².
double maxRootRadius (double c0, double c1, double c2)
{
    const Complex p = c1 / c0, s = c2 / c0;
    const Complex d = std::sqrt (p * p - 4.0 * s);
    return std::max (std::abs ((-p + d) / 2.0), std::abs ((-p - d) / 2.0));
}
} // namespace

// Zeros and poles outside the unit circle move to their reciprocals; the magnitude stays, and so
// does the sign at 0 Hz.
TEST (MinimumPhase, ReflectsRootsOutsideTheUnitCircleKeepingTheMagnitude)
{
    const BiquadCoefficients cases[] = {
        { 1.0, 0.3, 4.0, -0.5, 0.3 },   // complex zeros of radius 2
        { 1.0, -3.5, 1.5, 0.2, 0.1 },   // real zeros 3 and 0.5
        { 1.0, 0.5, -6.0, -0.4, 0.2 },  // real zeros near 2.2 and -2.7
        { 0.5, 0.1, 0.2, -2.2, 1.44 },  // complex poles of radius 1.2 (a blown-up cut)
        { 2.0, 1.0, 3.0, 2.5, 1.0 },    // real poles -2 and -0.5
        { 1.0, -0.8, 2.5, -1.1, 1.21 }, // both
    };
    for (const auto& c : cases)
    {
        const auto m = makeMinimumPhase (c);
        EXPECT_LE (maxRootRadius (m.b0, m.b1, m.b2), 1.0 + 1.0e-12);
        EXPECT_LT (maxRootRadius (1.0, m.a1, m.a2), 1.0);
        for (double w = 0.0; w <= 3.1416; w += 0.05)
            EXPECT_NEAR (std::abs (responseAt (m, w)), std::abs (responseAt (c, w)),
                         1.0e-9 * std::abs (responseAt (c, w)))
                << "w " << w;
        EXPECT_NEAR (responseAt (m, 0.0).real(), responseAt (c, 0.0).real(), 1.0e-9 * std::abs (responseAt (c, 0.0)));
    }
}

TEST (MinimumPhase, LeavesAMinimumPhaseBiquadUntouched)
{
    const BiquadCoefficients cases[] = {
        { 1.0, 0.0, 0.0, 0.0, 0.0 },
        { 1.2, -1.9, 0.8, -1.8, 0.85 },
        { 0.9, 0.3, -0.5, 0.1, -0.6 },
        { 1.0, 0.0, 1.0, -1.0, 0.5 }, // zeros on the unit circle stay where they are
    };
    for (const auto& c : cases)
    {
        const auto m = makeMinimumPhase (c);
        EXPECT_EQ (m.b0, c.b0);
        EXPECT_EQ (m.b1, c.b1);
        EXPECT_EQ (m.b2, c.b2);
        EXPECT_EQ (m.a1, c.a1);
        EXPECT_EQ (m.a2, c.a2);
    }
}
