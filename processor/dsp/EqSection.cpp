#include "processor/dsp/EqSection.h"

#include "processor/dsp/MinimumPhase.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{
namespace
{
struct FrequencyRange
{
    double low, high;
};

constexpr FrequencyRange bandRanges[EqSection::numBands] = {
    { 40.0, 600.0 }, { 200.0, 3000.0 }, { 400.0, 6000.0 }, { 900.0, 13000.0 }
};

// A bell centred at or beyond the Nyquist frequency (HF at 13 kHz at a 22.05 kHz rate) folds its
// poles back into the band and asks for zeros outside the unit circle, which its cut turns into
// poles there. Bells are therefore designed at most this far up; shelves stay minimum-phase at
// every frequency and keep theirs.
constexpr double maxBellFraction = 0.49;

// Clamps to the range; a value that is not a number takes the given fallback.
double limit (double v, double lo, double hi, double fallback) noexcept
{
    return std::isnan (v) ? fallback : std::clamp (v, lo, hi);
}

void clearStates (EqBand& band, int s) noexcept
{
    band.state[2 * s] = {};
    band.state[2 * s + 1] = {};
}
} // namespace

void EqSection::prepare (double fs) noexcept
{
    prepareBase (fs);
    rampTicks = rampTicksFor (fs);
    slotMixStep = 1.0 / std::max (0.02 * fs, 1.0);

    for (auto* band : { &bands[0], &bands[3] })
    {
        band->switchable = true;
        band->slot = band->prevSlot = 0;
    }
    bands[0].slotKind[0] = PrototypeKind::lowShelf;
    bands[3].slotKind[0] = PrototypeKind::highShelf;

    // The rate changed: every design is out of date.
    for (auto& band : bands)
        for (int s = 0; s < 2; ++s)
            band.designedLogFreq[s] = band.designedGainDb[s] = EqBand::notDesigned;

    clear();
}

void EqSection::apply (const ChannelStripSettings& settings, bool force) noexcept
{
    const bool wasOff = isFullyOff();
    const bool jump = force || wasOff;

    bool anyGain = false;
    for (int j = 0; j < numBands; ++j)
    {
        auto& band = bands[j];
        const auto range = bandRanges[j];
        const double f = limit (settings.eqFreq[j], range.low, range.high, range.low);
        const double g = limit (settings.eqGain[j], -15.0, 15.0, 0.0);
        anyGain = anyGain || g != 0.0;

        band.logFreq.setTarget (std::log (f), rampTicks);
        band.gainDb.setTarget (g, rampTicks);

        if (band.switchable)
        {
            const bool bell = j == 0 ? settings.eqLfBell : settings.eqHfBell;
            const int wanted = bell ? 1 : 0;
            if (wanted != band.slot)
            {
                if (jump)
                {
                    band.slot = band.prevSlot = wanted;
                    band.slotMix = 1.0;
                }
                else if (band.slotMix >= 1.0)
                {
                    // Crossfade to the other slot, which starts from rest. A switch that arrives
                    // while a crossfade runs is taken up by the first apply after it has ended.
                    band.prevSlot = band.slot;
                    band.slot = wanted;
                    band.slotMix = 0.0;
                    clearStates (band, wanted);
                }
            }
        }

        if (jump)
        {
            band.logFreq.jump();
            band.gainDb.jump();
        }

        designSlot (band, band.slot);
        if (band.slotMix < 1.0)
            designSlot (band, band.prevSlot);
    }

    // With every gain at 0 dB there is nothing to do: the section switches out.
    enabled = settings.eqIn && anyGain;
}

void EqSection::process (double* left, double* right, int n, int phase) noexcept
{
    forEachControlSpan (
        phase, n,
        [this]
        {
            for (auto& band : bands)
            {
                const bool freqMoved = band.logFreq.tick();
                const bool gainMoved = band.gainDb.tick();
                if (freqMoved || gainMoved)
                {
                    designSlot (band, band.slot);
                    if (band.slotMix < 1.0)
                        designSlot (band, band.prevSlot);
                }
            }
        },
        [this, left, right] (int start, int count) { processChunk (left, right, start, count); });

    // A band that has come to rest at 0 dB starts from rest when it comes back.
    for (auto& band : bands)
    {
        if (band.gainDb.current == 0.0 && band.gainDb.ticksLeft <= 0 && band.slotMix >= 1.0)
        {
            clearStates (band, 0);
            clearStates (band, 1);
        }
    }

    if (isFullyOff())
        clear();
}

void EqSection::clear() noexcept
{
    for (auto& band : bands)
    {
        clearStates (band, 0);
        clearStates (band, 1);
        band.prevSlot = band.slot;
        band.slotMix = 1.0;
    }
}

void EqSection::settle() noexcept
{
    settleMix();
    for (auto& band : bands)
    {
        band.logFreq.jump();
        band.gainDb.jump();
        band.slotMix = 1.0;
        band.prevSlot = band.slot;
        designSlot (band, band.slot);
    }
}

// Designs one slot for the band's current frequency and gain. The bell narrows as its gain grows
// (q from 0.4 at 0 dB to 2 at ±15 dB) and takes |g|, so that a cut is the exact inverse of the
// boost of the same size. A design whose inputs did not change is skipped: it would give the same
// coefficients.
void EqSection::designSlot (EqBand& band, int s) noexcept
{
    const double g = band.gainDb.current;
    const double logF = band.logFreq.current;
    if (g == band.designedGainDb[s] && logF == band.designedLogFreq[s])
        return;
    band.designedGainDb[s] = g;
    band.designedLogFreq[s] = logF;

    if (g == 0.0)
    {
        band.coeffs[s] = makeIdentitySvf();
        return;
    }

    const auto kind = band.slotKind[s];
    const double q = kind == PrototypeKind::bell ? 0.4 + 1.6 * std::min (std::abs (g), 15.0) / 15.0
                                                 : 0.7071067811865476;
    const double f = std::exp (logF);
    const double f0 = kind == PrototypeKind::bell ? std::min (f, maxBellFraction * sampleRate) : f;
    band.coeffs[s] = toSvfCoefficients (makeMinimumPhase (designSecondOrder (kind, f0, q, g, sampleRate)));
}

void EqSection::processChunk (double* left, double* right, int start, int count) noexcept
{
    if (right != nullptr)
        processLanes<StereoLanes> (left + start, right + start, count);
    else
        processLanes<double> (left + start, nullptr, count);
}

namespace
{
// Without a slot crossfade, the bands that run go sample by sample in series, so that the
// recursions of all of them overlap in the pipeline; their states stay in registers.
template <typename V, int numRunning>
void runInSeries (const SvfCoefficients* const* running, SvfState* const* states, double* l, double* r,
                  int count) noexcept
{
    SvfLaneCoefficients<V> coeffs[numRunning];
    SvfLaneState<V> st[numRunning];
    for (int b = 0; b < numRunning; ++b)
    {
        coeffs[b] = SvfLaneCoefficients<V> (*running[b]);
        st[b] = SvfLaneState<V> (states[b]);
    }

    for (int i = 0; i < count; ++i)
    {
        V u = lanes::load<V> (l, r, i);
        for (int b = 0; b < numRunning; ++b)
            u = svfProcessSample (coeffs[b], st[b], u);
        lanes::store (u, l, r, i);
    }

    for (int b = 0; b < numRunning; ++b)
        st[b].storeTo (states[b]);
}

template <typename V>
V runSlot (const SvfLaneCoefficients<V>& c, SvfLaneState<V>& st, V x) noexcept
{
    return c.identity ? x : svfProcessSample (c, st, x);
}
} // namespace

// The samples between two control ticks (at most 32). The dry input is kept only while the
// enable mix is fading, and the blend with it is made after all bands have run.
template <typename V>
void EqSection::processLanes (double* l, double* r, int count) noexcept
{
    const bool fading = ! (enabled && mix >= 1.0);
    V dry[controlInterval];
    double mixes[controlInterval];
    if (fading)
    {
        for (int i = 0; i < count; ++i)
        {
            stepMix();
            mixes[i] = mix;
            dry[i] = lanes::load<V> (l, r, i);
        }
    }

    const SvfCoefficients* running[numBands];
    SvfState* states[numBands];
    int numRunning = 0;
    bool crossfading = false;
    for (auto& band : bands)
    {
        crossfading = crossfading || band.slotMix < 1.0;
        if (! band.coeffs[band.slot].identity)
        {
            running[numRunning] = &band.coeffs[band.slot];
            states[numRunning++] = &band.state[2 * band.slot];
        }
    }

    if (crossfading)
    {
        for (auto& band : bands)
            processBand<V> (band, l, r, count);
    }
    else
    {
        switch (numRunning)
        {
            case 1: runInSeries<V, 1> (running, states, l, r, count); break;
            case 2: runInSeries<V, 2> (running, states, l, r, count); break;
            case 3: runInSeries<V, 3> (running, states, l, r, count); break;
            case 4: runInSeries<V, 4> (running, states, l, r, count); break;
            default: break;
        }
    }

    if (fading)
    {
        for (int i = 0; i < count; ++i)
        {
            const double m = mixes[i];
            if (m >= 1.0)
                continue;
            const V u = lanes::load<V> (l, r, i);
            lanes::store ((u - dry[i]) * m + dry[i], l, r, i);
        }
    }
}

// One band over the span, while one of the bands crossfades between its slots. Bands run one
// after the other, which gives the same result as running them sample by sample.
template <typename V>
void EqSection::processBand (EqBand& band, double* l, double* r, int count) noexcept
{
    int i = 0;

    // A shelf/bell crossfade: both slots run and their outputs are blended.
    if (band.slotMix < 1.0)
    {
        const SvfLaneCoefficients<V> now (band.coeffs[band.slot]), before (band.coeffs[band.prevSlot]);
        SvfLaneState<V> nowState (&band.state[2 * band.slot]), beforeState (&band.state[2 * band.prevSlot]);
        for (; i < count && band.slotMix < 1.0; ++i)
        {
            const V x = lanes::load<V> (l, r, i);
            const V yc = runSlot (now, nowState, x);
            const V yp = runSlot (before, beforeState, x);
            lanes::store ((yc - yp) * band.slotMix + yp, l, r, i);
            band.slotMix = std::min (band.slotMix + slotMixStep, 1.0);
        }
        nowState.storeTo (&band.state[2 * band.slot]);
        beforeState.storeTo (&band.state[2 * band.prevSlot]);
        if (band.slotMix >= 1.0)
            clearStates (band, band.prevSlot);
    }

    if (band.coeffs[band.slot].identity || i == count)
        return;

    const SvfLaneCoefficients<V> c (band.coeffs[band.slot]);
    SvfLaneState<V> st (&band.state[2 * band.slot]);
    for (; i < count; ++i)
        lanes::store (svfProcessSample (c, st, lanes::load<V> (l, r, i)), l, r, i);
    st.storeTo (&band.state[2 * band.slot]);
}

} // namespace tarnwick
