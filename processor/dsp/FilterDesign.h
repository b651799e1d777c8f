#pragma once

#include "processor/dsp/ChannelLanes.h"

namespace tarnwick
{
// Second-order sections designed from analog prototypes and run as trapezoidal
// state-variable filters. Every spectral filter of the strip is built from these.

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)
struct BiquadCoefficients
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

enum class PrototypeKind : int
{
    lowShelf = 0,
    bell = 1,
    highShelf = 2,
    lowPass = 3
};

// Integrator gains and the output mix of input, band and low outputs. The default value is the
// identity section, which passes its input unchanged.
struct SvfCoefficients
{
    double a1 = 0.0;
    double a2 = 0.0;
    double a3 = 0.0;
    double m0 = 1.0;
    double m1 = 0.0;
    double m2 = 0.0;
    bool identity = true;
};

// One channel's integrator states; zero at rest.
struct SvfState
{
    double ic1eq = 0.0;
    double ic2eq = 0.0;
};

// A second-order polynomial c0 + c1 z^-1 + c2 z^-2 recovered from its squared magnitude.
struct MagnitudeFactors
{
    bool valid = false;
    double c0 = 0.0;
    double c1 = 0.0;
    double c2 = 0.0;
};

// The analog prototype's squared magnitude at f Hz; a = 10^(gainDb/40).
double prototypeMagnitudeSquared (PrototypeKind kind, double f0, double q, double a, double sqrtA, double f) noexcept;

// A shelf or bell matched to its prototype and refined toward it near the top of the band.
// A cut is the exact inverse of the boost of the same size; 0 dB is the identity. A bell centred
// above the Nyquist frequency is designed at the Nyquist frequency.
BiquadCoefficients designSecondOrder (PrototypeKind kind, double f0, double q, double gainDb, double fs) noexcept;

// Blends a matched design toward a least-squares fit of the prototype's squared magnitude over
// the audio band, exact at 0 Hz and at f0. Returns the matched design where no fit is wanted
// or the fit cannot be realised.
BiquadCoefficients refineSecondOrder (PrototypeKind kind, double f0, double q, double gainDb, double fs,
                                      const BiquadCoefficients& matched) noexcept;

// Factors a squared-magnitude form (C0, C1, C2) into a minimum-phase polynomial. In low-pass mode
// a double zero at the Nyquist frequency is accepted; otherwise the roots must lie inside 0.999.
MagnitudeFactors factorMagnitudeCoefficients (double c0, double c1, double c2, bool lowPassMode) noexcept;

// The state-variable form with exactly the biquad's transfer function.
SvfCoefficients toSvfCoefficients (const BiquadCoefficients& biquad) noexcept;

inline SvfCoefficients makeIdentitySvf() noexcept
{
    return {};
}

// One sample of the trapezoidal (zero-delay feedback) state-variable filter. The state and the
// sample may hold one channel (doubles) or both (the lanes of one register, see ChannelLanes.h);
// the coefficients are shared by every channel.
template <typename Coefficients, typename State, typename V>
inline V svfProcessSample (const Coefficients& c, State& s, V x) noexcept
{
    const V d = x - s.ic2eq;
    const V band = c.a1 * s.ic1eq + c.a2 * d;
    const V low = s.ic2eq + c.a2 * s.ic1eq + c.a3 * d;
    s.ic1eq = 2.0 * band - s.ic1eq;
    s.ic2eq = 2.0 * low - s.ic2eq;
    return c.m0 * x + c.m1 * band + c.m2 * low;
}

// The coefficients spread over the lanes once, before a sample loop, rather than at every use.
template <typename V>
struct SvfLaneCoefficients
{
    V a1 {}, a2 {}, a3 {}, m0 {}, m1 {}, m2 {};
    bool identity = true;

    SvfLaneCoefficients() = default;

    explicit SvfLaneCoefficients (const SvfCoefficients& c) noexcept
        : a1 (c.a1),
          a2 (c.a2),
          a3 (c.a3),
          m0 (c.m0),
          m1 (c.m1),
          m2 (c.m2),
          identity (c.identity)
    {}
};

// The integrator states of a filter's channels while a sample loop runs: loaded from the
// per-channel states (left, then right beside it) before the loop and stored back after it.
template <typename V>
struct SvfLaneState
{
    V ic1eq {}, ic2eq {};

    SvfLaneState() = default;

    explicit SvfLaneState (const SvfState* channels) noexcept
        : ic1eq (lanes::join<V> (channels[0].ic1eq, channels[1].ic1eq)),
          ic2eq (lanes::join<V> (channels[0].ic2eq, channels[1].ic2eq))
    {}

    void storeTo (SvfState* channels) const noexcept
    {
        lanes::split (ic1eq, channels[0].ic1eq, channels[1].ic1eq);
        lanes::split (ic2eq, channels[0].ic2eq, channels[1].ic2eq);
    }
};

} // namespace tarnwick
