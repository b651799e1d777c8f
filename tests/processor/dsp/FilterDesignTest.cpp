/*
 * Checks the second-order shelf, bell and pass designs against their analog prototypes and against
 * each other, using local helpers that evaluate a biquad's frequency response directly on the unit
 * circle. designSecondOrder is tested for an exact identity at 0 dB, exact boost/cut inversion,
 * agreement with the prototype at 0 Hz and at f0, and stability up to and beyond Nyquist.
 * refineSecondOrder is given a deliberately detuned starting design so that its weighting by f0/fs
 * and by band top shows in the result. The state-variable conversion is checked sample by sample
 * against a direct-form biquad run in the test itself.
 */
#include "processor/dsp/FilterDesign.h"

#include "processor/dsp/ScalarMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace tarnwick;

namespace
{
// Q of a second-order Butterworth, 1/sqrt(2), at which the analog magnitude at the cut-off is half
// power.
constexpr double butterworthQ = 0.7071067811865476;
// Rates from 8 kHz to 384 kHz; at the lowest ones the 20 kHz top of the sweeps lies above Nyquist.
const double sampleRates[] = { 8000.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };

// Evaluates H = B/A with z1 = e^{-jw} standing for z^-1 and w = 2π·f/fs. At f = 0, z1 = 1 and the
// response is (b0+b1+b2)/(1+a1+a2); at f = fs/2, z1 = -1.
std::complex<double> response (const BiquadCoefficients& c, double f, double fs)
{
    const auto z1 = std::polar (1.0, -2.0 * pi * f / fs);
    const auto z2 = z1 * z1;
    return (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
}

// Squared magnitude, the same quantity the prototype helper returns, so the two compare without
// square roots.
double magnitudeSquared (const BiquadCoefficients& c, double f, double fs)
{
    return std::norm (response (c, f, fs));
}

// Stability triangle for 1 + a1·z^-1 + a2·z^-2: both poles lie strictly inside the unit circle
// exactly when |a2| < 1 and |a1| < 1 + a2. For example a1 = -1.8, a2 = 0.81 (a double pole at 0.9)
// passes, while a2 = 1 fails.
bool polesInside (const BiquadCoefficients& c)
{
    return std::abs (c.a2) < 1.0 && std::abs (c.a1) < 1.0 + c.a2;
}

bool isFinite (const BiquadCoefficients& c)
{
    return std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.b2) && std::isfinite (c.a1)
           && std::isfinite (c.a2);
}

// The gain becomes A = 10^(gainDb/40), the square root of the linear amplitude gain, and the
// prototype also takes sqrt(A). At 6 dB, A ≈ 1.413 and sqrt(A) ≈ 1.189.
double prototype (PrototypeKind kind, double f0, double q, double gainDb, double f)
{
    const double a = std::pow (10.0, gainDb / 40.0);
    return prototypeMagnitudeSquared (kind, f0, q, a, std::sqrt (a), f);
}

// Geometric spacing from lo to hi inclusive. For 20 to 20000 over 61 points, each step is
// 1000^(1/60) ≈ 1.122, which is 20 points per decade. At least two points are needed, since the
// exponent divides by points - 1.
std::vector<double> logSweep (double lo, double hi, int points)
{
    std::vector<double> v;
    for (int i = 0; i < points; ++i)
        v.push_back (lo * std::pow (hi / lo, i / (points - 1.0)));
    return v;
}

// The Butterworth low-pass with poles at the images of the analog ones, unity at 0 Hz and the
// analog magnitude at its cut-off.
BiquadCoefficients matchedButterworthLowPass (double fc, double fs)
{
    const double w = 2.0 * pi * fc / fs;
    // The poles are the z = e^{sT} images of the analog Butterworth poles. Those are ω·(-1/(2Q) ±
    // j·sqrt(1 - 1/(4Q²))), and with Q = 1/sqrt(2) both parts equal ω·sqrt(0.5), giving radius r
    // and angle w·sqrt(0.5).
    const double r = std::exp (-w / (2.0 * butterworthQ));
    const double a1 = -2.0 * r * std::cos (w * std::sqrt (0.5));
    const double a2 = r * r;
    // phi1 = sin²(w/2) and phi0 = cos²(w/2) let squared magnitudes at w be written as
    // combinations. The denominator's is A0·phi0 + A1·phi1 - 4·a2·4·phi0·phi1, where A0 and A1 are
    // its squared values at 0 Hz and at Nyquist.
    const double phi1 = std::pow (std::sin (w / 2.0), 2.0);
    const double phi0 = 1.0 - phi1;
    const double bigA0 = std::pow (1.0 + a1 + a2, 2.0);
    // den is the denominator's squared magnitude at the cut-off. The analog Butterworth is at half
    // power there, so the numerator's squared magnitude must be den/2. With b2 zero that numerator
    // is B0·phi0 + B1·phi1, which is solved for B1 and clamped at zero so its square root exists.
    const double den = bigA0 * phi0 + std::pow (1.0 - a1 + a2, 2.0) * phi1 - 4.0 * a2 * 4.0 * phi0 * phi1;
    const double bigB1 = std::max (0.0, (den * 0.5 - bigA0 * phi0) / phi1);
    // This split gives b0 + b1 = sqrt(B0) = |1 + a1 + a2|, which is positive for poles inside the
    // unit circle, so the gain at 0 Hz is exactly one. It also gives b0 - b1 = sqrt(B1), the
    // numerator's value at Nyquist.
    const double b0 = (std::sqrt (bigA0) + std::sqrt (bigB1)) / 2.0;
    return { b0, std::sqrt (bigA0) - b0, 0.0, a1, a2 };
}

// The three kinds that take a gain; the low-pass kind appears in this file only among the
// refinement cases.
const PrototypeKind eqKinds[] = { PrototypeKind::lowShelf, PrototypeKind::bell, PrototypeKind::highShelf };
} // namespace

// At 0 dB every gain kind must collapse exactly, not approximately, to b0 = 1 with every other
// coefficient zero.
TEST (FilterDesign, ZeroGainIsTheIdentity)
{
    for (const auto kind : eqKinds)
    {
        const auto c = designSecondOrder (kind, 1000.0, 0.7, 0.0, 48000.0);
        EXPECT_EQ (c.b0, 1.0);
        EXPECT_EQ (c.b1, 0.0);
        EXPECT_EQ (c.b2, 0.0);
        EXPECT_EQ (c.a1, 0.0);
        EXPECT_EQ (c.a2, 0.0);
    }
}

// Boost and cut of equal dB must be reciprocal transfer functions. H_boost·H_cut must be 1 + 0j to
// 1e-9 at every probe, including 0 Hz and Nyquist, which checks phase as well as magnitude.
TEST (FilterDesign, CutIsTheExactInverseOfTheBoost)
{
    for (const double fs : { 44100.0, 48000.0, 96000.0 })
        for (const auto kind : eqKinds)
            for (const double f0 : { 40.0, 600.0, 2500.0, 13000.0 })
                for (const double gain : { 0.5, 6.0, 15.0 })
                {
                    const auto boost = designSecondOrder (kind, f0, 1.0, gain, fs);
                    const auto cut = designSecondOrder (kind, f0, 1.0, -gain, fs);
                    for (const double f : { 0.0, 20.0, 200.0, 1000.0, 5000.0, 15000.0, 0.5 * fs })
                    {
                        const auto product = response (boost, f, fs) * response (cut, f, fs);
                        EXPECT_NEAR (product.real(), 1.0, 1e-9) << "f0 " << f0 << " gain " << gain << " f " << f;
                        EXPECT_NEAR (product.imag(), 0.0, 1e-9);
                    }
                }
}

// At 0 Hz the squared magnitude must match the prototype to 1e-9. At f0 only 0.05 dB is required,
// which is a power ratio within about 1.2%.
TEST (FilterDesign, DesignsFollowTheirPrototypeAtZeroAndAtTheirFrequency)
{
    for (const double fs : { 44100.0, 48000.0, 96000.0 })
        for (const auto kind : eqKinds)
            for (const double f0 : { 50.0, 1000.0, 8000.0 })
                for (const double gain : { -12.0, 3.0, 15.0 })
                {
                    const auto c = designSecondOrder (kind, f0, butterworthQ, gain, fs);
                    const double atZero = prototype (kind, f0, butterworthQ, gain, 0.0);
                    const double atF0 = prototype (kind, f0, butterworthQ, gain, f0);
                    EXPECT_NEAR (magnitudeSquared (c, 0.0, fs) / atZero, 1.0, 1e-9);
                    EXPECT_NEAR (10.0 * std::log10 (magnitudeSquared (c, f0, fs) / atF0), 0.0, 0.05)
                        << "kind " << (int) kind << " f0 " << f0 << " gain " << gain << " fs " << fs;
                }
}

// Where the fit is out of reach the matched design comes back untouched; where it has full
// weight the result is exact at f0 whatever the matched design was.
TEST (FilterDesign, RefinementWeightFollowsItsBreakpoints)
{
    // Each case names the weight expected. none returns the input bit for bit, full makes the
    // response exact at f0, and partial changes the design without reaching f0.
    struct Case
    {
        PrototypeKind kind;
        double f0, fs;
        enum
        {
            none,
            full,
            partial
        } weight;
    };
    // The cases place breakpoints at f0/fs of 0.03 and 0.05 going up, 0.46 and 0.48 going down,
    // and at a band top of 0.25 to 0.30 of fs. For the low-pass the band top is 12·f0, so 1100 Hz
    // gives 13200/48000 = 0.275, between the two.
    const Case cases[] = {
        { PrototypeKind::bell, 1000.0, 48000.0, Case::none },    // f0/fs below 0.03
        { PrototypeKind::bell, 1440.0, 48000.0, Case::none },    // exactly 0.03
        { PrototypeKind::bell, 1920.0, 48000.0, Case::partial }, // 0.04
        { PrototypeKind::bell, 2400.0, 48000.0, Case::full },    // exactly 0.05
        { PrototypeKind::bell, 10000.0, 48000.0, Case::full },
        { PrototypeKind::highShelf, 10000.0, 44100.0, Case::full },
        { PrototypeKind::bell, 22080.0, 48000.0, Case::full },    // exactly 0.46
        { PrototypeKind::bell, 22560.0, 48000.0, Case::partial }, // 0.47
        { PrototypeKind::bell, 23040.0, 48000.0, Case::none },    // exactly 0.48
        { PrototypeKind::lowShelf, 5000.0, 80000.0, Case::none }, // band top at 0.25 fs
        { PrototypeKind::bell, 10000.0, 96000.0, Case::none },
        { PrototypeKind::bell, 10000.0, 72000.0, Case::partial }, // band top at 0.278 fs
        { PrototypeKind::lowPass, 1000.0, 48000.0, Case::none },  // 12 f0 = 0.25 fs
        { PrototypeKind::lowPass, 1100.0, 48000.0, Case::partial },
        { PrototypeKind::lowPass, 1200.0, 48000.0, Case::full }, // 12 f0 = 0.30 fs
        { PrototypeKind::lowPass, 15000.0, 48000.0, Case::full },
        { PrototypeKind::lowPass, 5000.0, 96000.0, Case::none }, // band top 20 kHz
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (testing::Message() << "kind " << (int) tc.kind << " f0 " << tc.f0 << " fs " << tc.fs);
        // Low-pass cases run at Butterworth Q and 0 dB; the gain kinds run at Q 1 with a 6 dB
        // boost.
        const double q = tc.kind == PrototypeKind::lowPass ? butterworthQ : 1.0;
        const double gain = tc.kind == PrototypeKind::lowPass ? 0.0 : 6.0;
        // hc is the prototype's squared magnitude at f0, the target a full-weight refinement must
        // hit.
        const double hc = prototype (tc.kind, tc.f0, q, gain, tc.f0);

        // A deliberately poor starting point: a matched design with its poles moved a little and
        // its gain at 0 Hz kept, so that it misses the prototype at f0 only.
        auto matched = tc.kind == PrototypeKind::lowPass ? matchedButterworthLowPass (tc.f0, tc.fs)
                                                         : designSecondOrder (tc.kind, tc.f0, q, gain, tc.fs);
        // The gain at 0 Hz is (b0+b1+b2)/(1+a1+a2). Scaling every b by the ratio of new to old
        // denominator sums after a2 grows 1% therefore keeps that gain. For example, a sum of 0.2
        // that becomes 0.208 scales each b by 1.04.
        const double dcBefore = 1.0 + matched.a1 + matched.a2;
        matched.a2 *= 1.01;
        const double rescale = (1.0 + matched.a1 + matched.a2) / dcBefore;
        matched.b0 *= rescale;
        matched.b1 *= rescale;
        matched.b2 *= rescale;

        const auto refined = refineSecondOrder (tc.kind, tc.f0, q, gain, tc.fs, matched);
        // Exact comparison, since a none weight must hand back the detuned design bit for bit.
        const bool unchanged = refined.b0 == matched.b0 && refined.b1 == matched.b1 && refined.b2 == matched.b2
                               && refined.a1 == matched.a1 && refined.a2 == matched.a2;
        const double errorAtF0 = std::abs (magnitudeSquared (refined, tc.f0, tc.fs) / hc - 1.0);

        switch (tc.weight)
        {
            case Case::none: EXPECT_TRUE (unchanged); break;
            case Case::full:
                EXPECT_FALSE (unchanged);
                EXPECT_LT (errorAtF0, 1e-9);
                break;
            case Case::partial:
                EXPECT_FALSE (unchanged);
                // An error above 1e-6 shows the fit was blended in rather than completed.
                EXPECT_GT (errorAtF0, 1e-6);
                break;
        }
        // Any refinement that acts must still match the prototype's gain at 0 Hz to 1e-9.
        if (! unchanged)
        {
            EXPECT_NEAR (magnitudeSquared (refined, 0.0, tc.fs) / prototype (tc.kind, tc.f0, q, gain, 0.0), 1.0, 1e-9);
        }
    }
}

TEST (FilterDesign, IdentityStateVariableFormPassesTheInput)
{
    // The default biquad converted to state-variable form gives quarter coefficients and m0 = 1.
    // That form reproduces the input only up to rounding, hence EXPECT_DOUBLE_EQ, and it is not
    // flagged as identity. makeIdentitySvf is flagged, returns the input bit-exactly and leaves
    // its state at zero.
    const auto fromIdentity = toSvfCoefficients ({});
    EXPECT_EQ (fromIdentity.a1, 0.25);
    EXPECT_EQ (fromIdentity.a2, 0.25);
    EXPECT_EQ (fromIdentity.a3, 0.25);
    EXPECT_EQ (fromIdentity.m0, 1.0);
    EXPECT_EQ (fromIdentity.m1, 0.0);
    EXPECT_EQ (fromIdentity.m2, 0.0);
    EXPECT_FALSE (fromIdentity.identity);
    EXPECT_TRUE (makeIdentitySvf().identity);

    SvfState converted, identity;
    for (int i = 0; i < 100; ++i)
    {
        const double x = std::sin (0.3 * i) + 0.1;
        EXPECT_DOUBLE_EQ (svfProcessSample (fromIdentity, converted, x), x);
        EXPECT_EQ (svfProcessSample (makeIdentitySvf(), identity, x), x);
    }
    EXPECT_EQ (identity.ic1eq, 0.0);
    EXPECT_EQ (identity.ic2eq, 0.0);
}

TEST (FilterDesign, StateVariableFormMatchesTheDirectForm)
{
    struct Case
    {
        PrototypeKind kind;
        double f0, q, gain, fs;
    };
    const Case cases[] = {
        { PrototypeKind::lowShelf, 100.0, butterworthQ, 9.0, 48000.0 },
        { PrototypeKind::lowShelf, 600.0, butterworthQ, -15.0, 44100.0 },
        { PrototypeKind::bell, 40.0, 2.0, 15.0, 48000.0 },
        { PrototypeKind::bell, 2500.0, 0.4107, 0.1, 96000.0 },
        { PrototypeKind::bell, 13000.0, 1.2, -8.0, 44100.0 },
        { PrototypeKind::highShelf, 8000.0, butterworthQ, 12.0, 48000.0 },
        { PrototypeKind::highShelf, 900.0, butterworthQ, -6.0, 192000.0 },
    };

    for (const auto& tc : cases)
    {
        const auto bq = designSecondOrder (tc.kind, tc.f0, tc.q, tc.gain, tc.fs);
        const auto svf = toSvfCoefficients (bq);
        SvfState state;
        // x1, x2, y1 and y2 hold the previous two inputs and outputs of a direct-form-I biquad
        // computed here as the reference.
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double worst = 0;
        unsigned noise = 12345;
        for (int i = 0; i < 4000; ++i)
        {
            // Linear congruential noise. Unsigned arithmetic wraps modulo 2^32, and dividing by
            // 2^32 maps the value into [0, 1), then into [-0.25, 0.25).
            noise = noise * 1664525u + 1013904223u;
            // The first 2000 samples carry a sine plus noise and the rest noise alone, so the
            // comparison also covers the stretch after the sine stops abruptly. The largest
            // deviation must stay below 1e-12.
            const double x = (i < 2000 ? std::sin (0.05 * i) : 0.0) + ((double) noise / 4294967296.0 - 0.5) * 0.5;
            const double y = bq.b0 * x + bq.b1 * x1 + bq.b2 * x2 - bq.a1 * y1 - bq.a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            worst = std::max (worst, std::abs (svfProcessSample (svf, state, x) - y));
        }
        EXPECT_LT (worst, 1e-12) << "kind " << (int) tc.kind << " f0 " << tc.f0;
    }
}

// Every shelf and bell the strip can ask for, at every rate it may run at, including frequencies
// at and above the Nyquist frequency of the low rates: poles inside the unit circle, finite values.
TEST (FilterDesign, ShelfAndBellDesignsAreStableAtEveryRate)
{
    // 8 rates × 3 kinds × 61 frequencies × 4 Qs × 6 gains gives 35136 designs; ASSERT stops the
    // test at the first failing one.
    for (const double fs : sampleRates)
        for (const auto kind : eqKinds)
            for (const double f0 : logSweep (20.0, 20000.0, 61))
                for (const double q : { 0.4, butterworthQ, 1.0, 2.0 })
                    for (const double gain : { -15.0, -6.0, -0.1, 0.1, 3.0, 15.0 })
                    {
                        const auto c = designSecondOrder (kind, f0, q, gain, fs);
                        ASSERT_TRUE (isFinite (c) && polesInside (c))
                            << "kind " << (int) kind << " f0 " << f0 << " q " << q << " gain " << gain << " fs " << fs;
                        const auto svf = toSvfCoefficients (c);
                        SvfState state;
                        double y = 0;
                        // The alternating ±1 input is a tone exactly at Nyquist, and after 256
                        // samples the output must still be finite.
                        for (int i = 0; i < 256; ++i)
                            y = svfProcessSample (svf, state, (i & 1) ? 1.0 : -1.0);
                        ASSERT_TRUE (std::isfinite (y));
                    }
}

// Above the Nyquist frequency a bell's zeros would leave the unit circle and its cut would be
// unstable; it is designed at the Nyquist frequency instead.
TEST (FilterDesign, BellBeyondNyquistIsDesignedAtNyquist)
{
    for (const double gain : { -15.0, 15.0 })
    {
        // 13000 Hz lies beyond the 4000 Hz Nyquist of 8 kHz. For both cut and boost, the result
        // must equal the 4000 Hz design exactly.
        const auto beyond = designSecondOrder (PrototypeKind::bell, 13000.0, 0.4, gain, 8000.0);
        const auto atNyquist = designSecondOrder (PrototypeKind::bell, 4000.0, 0.4, gain, 8000.0);
        EXPECT_EQ (beyond.b0, atNyquist.b0);
        EXPECT_EQ (beyond.b1, atNyquist.b1);
        EXPECT_EQ (beyond.b2, atNyquist.b2);
        EXPECT_EQ (beyond.a1, atNyquist.a1);
        EXPECT_EQ (beyond.a2, atNyquist.a2);
        EXPECT_TRUE (polesInside (beyond));
    }
}
