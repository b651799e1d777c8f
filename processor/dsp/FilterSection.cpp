#include "processor/dsp/FilterSection.h"

#include "processor/dsp/ScalarMaths.h"

#include <cmath>

namespace tarnwick
{
namespace
{
constexpr double butterworthQ = 0.7071067811865476;

constexpr double hpOffBelow = 25.0, hpTop = 3150.0;
constexpr double lpBottom = 160.0, lpOffAbove = 20000.0;

// Clamps, sending a NaN to the bottom of the range.
double clampTo (double v, double lo, double hi) noexcept
{
    return std::min (hi, std::max (lo, v));
}

void stepFilterMix (PassFilter& f) noexcept
{
    if (f.on)
    {
        if (f.mix < 1.0)
            f.mix = std::min (f.mix + f.mixStep, 1.0);
    }
    else if (f.mix > 0.0)
    {
        f.mix = std::max (f.mix - f.mixStep, 0.0);
    }
}

// One filter on one sample of every channel, faded by its own mix; a filter at mix 0 does not run.
template <typename V>
V runFilter (const PassFilter& f, const SvfLaneCoefficients<V>& c, SvfLaneState<V>& s, V x) noexcept
{
    if (f.mix == 0.0)
        return x;
    const V v = svfProcessSample (c, s, x);
    return f.mix >= 1.0 ? v : x + (v - x) * f.mix;
}

void clearState (PassFilter& f) noexcept
{
    f.state[0] = {};
    f.state[1] = {};
}
} // namespace

// Poles at the impulse-invariant images of the analog Butterworth pair. The high-pass has its
// double zero at DC and is scaled to the analog magnitude at fc; the low-pass numerator is chosen
// for unity at DC and the analog magnitude at fc, then refined toward the analog response.
// A cut-off at or beyond the Nyquist frequency (a low-pass at 20 kHz at low rates) is designed
// at the Nyquist frequency: beyond it the matching would chase an aliased frequency.
BiquadCoefficients designPassBiquad (bool highPass, double fc, double fs) noexcept
{
    fc = std::min (fc, 0.5 * fs);
    const double w = 2.0 * pi * fc / fs;
    const double r = std::exp (-w / (2.0 * butterworthQ));
    const double a1 = -2.0 * r * std::cos (w * std::sqrt (1.0 - 1.0 / (4.0 * butterworthQ * butterworthQ)));
    const double a2 = r * r;

    if (highPass)
    {
        const double re = 1.0 + a1 * std::cos (w) + a2 * std::cos (2.0 * w);
        const double im = a1 * std::sin (w) + a2 * std::sin (2.0 * w);
        const double sinHalf = std::sin (w * 0.5);
        const double g = butterworthQ * std::sqrt (re * re + im * im) / (4.0 * sinHalf * sinHalf);
        return { g, -2.0 * g, g, a1, a2 };
    }

    const double sinHalf = std::sin (w * 0.5);
    const double phi1 = sinHalf * sinHalf;
    const double phi0 = 1.0 - phi1;
    const double phi2 = 4.0 * phi0 * phi1;
    const double bigA0 = (1.0 + a1 + a2) * (1.0 + a1 + a2);
    const double bigA1 = (1.0 - a1 + a2) * (1.0 - a1 + a2);
    const double bigA2 = -4.0 * a2;
    const double target = (bigA0 * phi0 + bigA1 * phi1 + bigA2 * phi2) * butterworthQ * butterworthQ;
    const double bigB1 = std::max (0.0, (target - bigA0 * phi0) / phi1);
    const double sqrtA0 = std::sqrt (bigA0);
    const double b0 = (sqrtA0 + std::sqrt (bigB1)) * 0.5;
    const BiquadCoefficients matched { b0, sqrtA0 - b0, 0.0, a1, a2 };
    return refineSecondOrder (PrototypeKind::lowPass, fc, butterworthQ, 0.0, fs, matched);
}

void designPassFilter (double sampleRate, PassFilter& filter) noexcept
{
    if (filter.logFreq.current == filter.designedLogFreq)
        return;
    filter.designedLogFreq = filter.logFreq.current;
    filter.coeffs = toSvfCoefficients (
        designPassBiquad (filter.isHighPass, std::exp (filter.logFreq.current), sampleRate));
}

void PassFilter::apply (bool turnOn, double frequency, bool jump, int rampTicks, double sampleRate) noexcept
{
    const bool wasOff = isFullyOff();
    on = turnOn;
    if (! on)
        return; // keeps its last cut-off while it fades out

    logFreq.setTarget (std::log (frequency), rampTicks);
    if (wasOff || jump)
    {
        logFreq.jump();
        clearState (*this);
    }
    designPassFilter (sampleRate, *this);
}

void FilterSection::prepare (double fs) noexcept
{
    prepareBase (fs);
    rampTicks = rampTicksFor (fs);
    for (auto* f : { &hpFilter, &lpFilter })
    {
        f->mixStep = mixStepFor (fs);
        f->mix = 0.0;
        f->designedLogFreq = std::numeric_limits<double>::quiet_NaN(); // the rate changed
        clearState (*f);
    }
    hpFilter.isHighPass = true;
    lpFilter.isHighPass = false;
}

void FilterSection::apply (const ChannelStripSettings& settings, bool force) noexcept
{
    const bool hpOn = settings.hpf >= hpOffBelow;
    const bool lpOn = settings.lpf <= lpOffAbove;
    const bool wasOff = isFullyOff();
    enabled = settings.filtIn && (hpOn || lpOn);
    const bool jump = force || wasOff;

    hpFilter.apply (hpOn, clampTo (settings.hpf, hpOffBelow, hpTop), jump, rampTicks, sampleRate);
    lpFilter.apply (lpOn, clampTo (settings.lpf, lpBottom, lpOffAbove), jump, rampTicks, sampleRate);

    if (jump)
    {
        // A section switched in brings its filters in with it, not one after the other.
        hpFilter.mix = hpFilter.on ? 1.0 : 0.0;
        lpFilter.mix = lpFilter.on ? 1.0 : 0.0;
    }
}

void FilterSection::process (double* left, double* right, int n, int phase) noexcept
{
    forEachControlSpan (
        phase, n,
        [this]
        {
            if (hpFilter.logFreq.tick())
                designPassFilter (sampleRate, hpFilter);
            if (lpFilter.logFreq.tick())
                designPassFilter (sampleRate, lpFilter);
        },
        [&] (int start, int count) { processChunk (left, right, start, count); });

    for (auto* f : { &hpFilter, &lpFilter })
        if (f->isFullyOff())
            clearState (*f);

    if (isFullyOff())
        clear();
}

void FilterSection::processChunk (double* left, double* right, int start, int count) noexcept
{
    if (right != nullptr)
        processLanes<StereoLanes> (left, right, start, count);
    else
        processLanes<double> (left, right, start, count);
}

// The coefficients and the states stay in registers over the span; the states go back after it.
template <typename V>
void FilterSection::processLanes (double* left, double* right, int start, int count) noexcept
{
    const SvfLaneCoefficients<V> hp (hpFilter.coeffs), lp (lpFilter.coeffs);
    SvfLaneState<V> hpState (hpFilter.state), lpState (lpFilter.state);

    for (int i = start; i < start + count; ++i)
    {
        stepMix();
        stepFilterMix (hpFilter);
        stepFilterMix (lpFilter);

        const V x = lanes::load<V> (left, right, i);
        const V h = runFilter (lpFilter, lp, lpState, runFilter (hpFilter, hp, hpState, x));
        lanes::store (blend (x, h), left, right, i);
    }

    hpState.storeTo (hpFilter.state);
    lpState.storeTo (lpFilter.state);
}

void FilterSection::clear() noexcept
{
    for (auto* f : { &hpFilter, &lpFilter })
    {
        clearState (*f);
        f->mix = 0.0;
    }
}

void FilterSection::settle() noexcept
{
    settleMix();
    for (auto* f : { &hpFilter, &lpFilter })
    {
        f->mix = f->on ? 1.0 : 0.0;
        f->logFreq.jump();
        designPassFilter (sampleRate, *f);
    }
}

} // namespace tarnwick
