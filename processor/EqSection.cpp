#include "processor/EqSection.h"

#include "processor/MinimumPhase.h"

#include <algorithm>
#include <cmath>

namespace
{
struct FrequencyRange
{
    double low, high;
};

constexpr FrequencyRange bandRanges[EqSection::numBands] = { { 40.0, 600.0 }, { 200.0, 3000.0 },
                                                             { 400.0, 6000.0 }, { 900.0, 13000.0 } };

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

// The samples between two control ticks (at most 32). The dry input is kept only while the
// enable mix is fading, and the blend with it is made after all bands have run.
void EqSection::processChunk (double* left, double* right, int start, int count) noexcept
{
    double* l = left + start;
    double* r = right != nullptr ? right + start : nullptr;

    const bool fading = ! (enabled && mix >= 1.0);
    double dryL[controlInterval], dryR[controlInterval], mixes[controlInterval];
    if (fading)
    {
        for (int i = 0; i < count; ++i)
        {
            stepMix();
            mixes[i] = mix;
            dryL[i] = l[i];
            dryR[i] = r != nullptr ? r[i] : 0.0;
        }
    }

    // Without a slot crossfade, the bands that run go sample by sample in series, so that the
    // recursions of all of them overlap in the pipeline.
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
            processBand (band, l, r, count);
    }
    else if (r == nullptr)
    {
        for (int i = 0; i < count; ++i)
        {
            double u = l[i];
            for (int b = 0; b < numRunning; ++b)
                u = svfProcessSample (*running[b], states[b][0], u);
            l[i] = u;
        }
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            double uL = l[i], uR = r[i];
            for (int b = 0; b < numRunning; ++b)
            {
                uL = svfProcessSample (*running[b], states[b][0], uL);
                uR = svfProcessSample (*running[b], states[b][1], uR);
            }
            l[i] = uL;
            r[i] = uR;
        }
    }

    if (fading)
    {
        for (int i = 0; i < count; ++i)
        {
            const double m = mixes[i];
            if (m >= 1.0)
                continue;
            l[i] = (l[i] - dryL[i]) * m + dryL[i];
            if (r != nullptr)
                r[i] = (r[i] - dryR[i]) * m + dryR[i];
        }
    }
}

// One band over the span, while one of the bands crossfades between its slots. Bands run one
// after the other, which gives the same result as running them sample by sample.
void EqSection::processBand (EqBand& band, double* left, double* right, int count) noexcept
{
    int i = 0;

    // A shelf/bell crossfade: both slots run and their outputs are blended.
    for (; i < count && band.slotMix < 1.0; ++i)
    {
        const auto& now = band.coeffs[band.slot];
        const auto& before = band.coeffs[band.prevSlot];
        const auto run = [] (const SvfCoefficients& c, SvfState& st, double x)
        { return c.identity ? x : svfProcessSample (c, st, x); };

        const double xL = left[i];
        const double ycL = run (now, band.state[2 * band.slot], xL);
        const double ypL = run (before, band.state[2 * band.prevSlot], xL);
        left[i] = (ycL - ypL) * band.slotMix + ypL;

        if (right != nullptr)
        {
            const double xR = right[i];
            const double ycR = run (now, band.state[2 * band.slot + 1], xR);
            const double ypR = run (before, band.state[2 * band.prevSlot + 1], xR);
            right[i] = (ycR - ypR) * band.slotMix + ypR;
        }

        band.slotMix = std::min (band.slotMix + slotMixStep, 1.0);
        if (band.slotMix >= 1.0)
            clearStates (band, band.prevSlot);
    }

    const auto& c = band.coeffs[band.slot];
    if (c.identity)
        return;

    // Both channels in one loop: two independent recursions overlap in the pipeline.
    auto& stL = band.state[2 * band.slot];
    if (right == nullptr)
    {
        for (int k = i; k < count; ++k)
            left[k] = svfProcessSample (c, stL, left[k]);
        return;
    }

    auto& stR = band.state[2 * band.slot + 1];
    for (int k = i; k < count; ++k)
    {
        left[k] = svfProcessSample (c, stL, left[k]);
        right[k] = svfProcessSample (c, stR, right[k]);
    }
}
