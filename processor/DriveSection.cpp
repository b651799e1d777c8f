#include "processor/DriveSection.h"

#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double ln2 = 0.6931471805599453;
constexpr double bias = 0.2;
constexpr double positiveCeiling = 0.6, negativeCeiling = 0.45;
constexpr double stage2Knee = 0.9;

double dbToGain (double db) noexcept { return std::pow (10.0, db / 20.0); }

// log cosh (u) for u >= 0, written so that it cannot overflow.
double logCosh (double u) noexcept { return u + std::log1p (std::exp (-2.0 * u)) - ln2; }

// Trapezoidal one-pole low-pass of gain g / (1 + g), advancing its integrator.
double onePoleLowPass (double x, double gOverOnePlusG, double& integrator) noexcept
{
    const double v = gOverOnePlusG * (x - integrator);
    const double lp = v + integrator;
    integrator = lp + v;
    return lp;
}
} // namespace

double softClip (double x, double up, double down, double k) noexcept
{
    const double c = x >= 0.0 ? up : down;
    const double a = std::abs (x);
    const double t = c - k;
    double y;
    if (a <= t)
        y = a;
    else if (a < t + 2.0 * k)
        y = a - (a - t) * (a - t) / (4.0 * k);
    else
        y = c;
    return x >= 0.0 ? y : -y;
}

double softClipIntegral (double a, double c, double k) noexcept
{
    const double t = c - k, h = c + k;
    if (a <= t)
        return a * a * 0.5;
    if (a < h)
        return a * a * 0.5 - (a - t) * (a - t) * (a - t) / (12.0 * k);
    return h * h * 0.5 - (2.0 / 3.0) * k * k + c * (a - h);
}

double softClipIntegral2 (double a, double c, double k) noexcept
{
    const double t = c - k, h = c + k;
    if (a <= t)
        return a * a * a / 6.0;
    if (a < h)
    {
        const double d = a - t;
        return a * a * a / 6.0 - d * d * d * d / (48.0 * k);
    }
    return h * h * h / 6.0 - k * k * k / 3.0 + (h * h * 0.5 - (2.0 / 3.0) * k * k) * (a - h) + c * 0.5 * (a - h) * (a - h);
}

double biasedTanhIntegral (double x) noexcept
{
    return logCosh (std::abs (x + bias)) - std::tanh (bias) * x;
}

double sagClipIntegral (double x, double up, double down, double s) noexcept
{
    const double clip = softClipIntegral (std::abs (x), x >= 0.0 ? up : down, 0.9 * std::min (up, down));
    const double deadZone = s > 0.0 ? s * s * logCosh (std::abs (x / s)) : 0.0;
    return clip - deadZone;
}

// Antiderivative anti-aliasing: each shaper's output is the mean of its curve between two
// consecutive inputs, (F(x) - F(prev)) / (x - prev), taken from the curve's antiderivative F; for
// stage 2 the second antiderivative gives a second-order version split into two half-terms that
// straddle the sample. Close inputs take the midpoint limit instead of dividing by a tiny step.
// The averaging droops towards the top of the band, which the compensator for stages 1 and 2
// restores.
double driveStageSample (const DriveSection& section, int j, DriveChannelState& st, double x, double up,
                         double down) noexcept
{
    if (j == 0)
    {
        const double lp = onePoleLowPass (x, section.shelfG / (1.0 + section.shelfG), st.emphasis);
        x += (section.shelfK - 1.0) * lp;
    }

    x *= section.preGain[j];
    const double e = x - st.prevInput;
    double w;

    if (j == 0)
    {
        // prevF1 keeps the antiderivative at prevInput from the sample before, so each sample
        // evaluates it once. The antiderivative is positive everywhere (its minimum, at 0, is
        // log cosh 0.2), so the cleared value 0 means there is nothing kept yet.
        const double f1 = biasedTanhIntegral (x);
        if (std::abs (e) > 1e-5)
        {
            const double prevF1 = st.prevF1 > 0.0 ? st.prevF1 : biasedTanhIntegral (st.prevInput);
            w = (f1 - prevF1) / e;
        }
        else
        {
            w = std::tanh ((x + st.prevInput) * 0.5 + bias) - std::tanh (bias);
        }
        st.prevInput = x;
        st.prevF1 = f1;

        // The exact inverse of the emphasis shelf.
        const double gk = section.shelfGK;
        const double lp = onePoleLowPass (w, gk / (1.0 + gk), st.deemphasis);
        w += (1.0 / section.shelfK - 1.0) * lp;
    }
    else if (j == 1)
    {
        const double f1 = softClipIntegral (std::abs (x), 1.0, stage2Knee);
        const double f2 = x < 0.0 ? -softClipIntegral2 (-x, 1.0, stage2Knee) : softClipIntegral2 (x, 1.0, stage2Knee);
        double a, b;
        if (std::abs (e) > 5e-4 * std::max ({ 1.0, std::abs (x), std::abs (st.prevInput) }))
        {
            const double d = (f2 - st.prevF2) / e;
            a = (f1 - d) / e;
            b = (d - st.prevF1) / e;
        }
        else
        {
            b = 0.5 * softClip (st.prevInput + e / 3.0, 1.0, 1.0, stage2Knee);
            a = 0.5 * softClip (x - e / 3.0, 1.0, 1.0, stage2Knee);
        }
        w = b + st.prevHalf;
        st.prevF1 = f1;
        st.prevHalf = a;
        st.prevF2 = f2;
        st.prevInput = x;
    }
    else
    {
        const double s = section.softness;
        if (std::abs (e) > 1e-5)
        {
            w = (sagClipIntegral (x, up, down, s) - sagClipIntegral (st.prevInput, up, down, s)) / e;
        }
        else
        {
            const double m = (x + st.prevInput) * 0.5;
            w = softClip (m, up, down, 0.9 * std::min (up, down)) - (s > 0.0 ? s * std::tanh (m / s) : 0.0);
        }
        st.prevInput = x;
    }

    if (j < 2)
    {
        w = 1.5 * w - 0.5 * st.droop;
        st.droop = w;
    }

    w *= section.postGain[j];

    const double out = w - st.dcIn + section.dcPole * st.dcOut;
    st.dcIn = w;
    st.dcOut = out;
    return out;
}

// Until the first prepare the section behaves as one prepared at 48 kHz.
DriveSection::DriveSection() noexcept
{
    setShelfAndSag (48000.0);
    updateGains();
}

void DriveSection::setShelfAndSag (double fs) noexcept
{
    shelfK = std::pow (10.0, 0.6); // +12 dB
    shelfG = std::tan (200.0 * pi / fs);
    shelfGK = shelfG * shelfK;
    sagAttack = std::exp (-1.0 / (0.02 * fs));
    sagRelease = std::exp (-1.0 / (0.3 * fs));
}

void DriveSection::prepare (double fs) noexcept
{
    prepareBase (fs);
    rampTicks = rampTicksFor (fs);
    stageMixStep = 1.0 / std::max (0.02 * fs, 1.0);
    setShelfAndSag (fs);
    dcPole = std::exp (-8.0 * pi / fs);
    updateGains();
    clear();
}

void DriveSection::apply (const ChannelStripSettings& settings, bool force) noexcept
{
    const bool wasOff = isFullyOff();
    enabled = settings.driveIn && settings.drive > 0.0;
    amount.setTarget (std::min (100.0, std::max (0.0, settings.drive)) / 100.0, rampTicks);

    const int s = std::min (2, std::max (0, settings.driveStage));
    if (s != stage)
    {
        if (wasOff || force)
        {
            stage = prevStage = s;
            stageMix = 1.0;
            stages[s] = {};
        }
        else if (stageMix >= 1.0)
        {
            prevStage = stage;
            stage = s;
            stageMix = 0.0;
            stages[s] = {};
        }
        // otherwise the running crossfade ends first; a later apply takes the new stage
    }

    if (wasOff || force)
        amount.jump();

    updateGains();
}

// The level at the shaper rises by 24 dB over the amount while the post gain undoes it, so the
// small-signal gain grows only by 6 dB (8 dB for stage 3).
void DriveSection::updateGains() noexcept
{
    const double a = amount.current;
    const double c = 24.0 * (1.0 - a);
    const double tanhBias = std::tanh (bias);
    preGain[0] = dbToGain (-7.0 - c);
    postGain[0] = dbToGain (6.0 * a + 7.0 + c) / (1.0 - tanhBias * tanhBias);
    preGain[1] = dbToGain (18.5 - c);
    postGain[1] = dbToGain (6.0 * a - 18.5 + c);
    preGain[2] = dbToGain (15.0 - c);
    postGain[2] = dbToGain (8.0 * a - 15.0 + c);
    softness = 0.006 * a * preGain[2];
}

void DriveSection::process (double* left, double* right, int n, int phase) noexcept
{
    forEachControlSpan (
        phase, n,
        [this]
        {
            if (amount.tick())
                updateGains();
        },
        [&] (int start, int count) { processChunk (left, right, start, count); });

    if (isFullyOff())
        clear();
}

// Stage j on one sample of both channels; stage 3's ceilings sag with its envelope, which then
// follows the louder channel (after both channels have used its old value).
void DriveSection::runStage (int j, double xL, double xR, bool stereo, double& yL, double& yR) noexcept
{
    auto& st = stages[j];
    double up = positiveCeiling, down = negativeCeiling;
    if (j == 2)
    {
        const double q = 1.0 / (1.0 + 0.5 * amount.current * st.sagEnvelope);
        up *= q;
        down *= q;
    }

    yL = driveStageSample (*this, j, st.channels[0], xL, up, down);
    yR = stereo ? driveStageSample (*this, j, st.channels[1], xR, up, down) : 0.0;

    if (j == 2)
    {
        const double u = std::min (1.0, std::max (std::abs (xL), std::abs (xR)) * preGain[2] / negativeCeiling);
        const double coeff = u > st.sagEnvelope ? sagAttack : sagRelease;
        st.sagEnvelope = (1.0 - coeff) * u + coeff * st.sagEnvelope;
    }
}

void DriveSection::processChunk (double* left, double* right, int start, int count) noexcept
{
    const bool stereo = right != nullptr;
    for (int i = start; i < start + count; ++i)
    {
        stepMix();
        const double xL = left[i];
        const double xR = stereo ? right[i] : 0.0;

        double yL, yR;
        runStage (stage, xL, xR, stereo, yL, yR);

        if (stageMix < 1.0)
        {
            double pL, pR;
            runStage (prevStage, xL, xR, stereo, pL, pR);
            stageMix = std::min (stageMix + stageMixStep, 1.0);
            yL = (yL - pL) * stageMix + pL;
            yR = (yR - pR) * stageMix + pR;
        }

        left[i] = blend (xL, yL);
        if (stereo)
            right[i] = blend (xR, yR);
    }
}

void DriveSection::clear() noexcept
{
    for (auto& s : stages)
        s = {};
    stageMix = 1.0;
    prevStage = stage;
}

void DriveSection::settle() noexcept
{
    settleMix();
    amount.jump();
    prevStage = stage;
    stageMix = 1.0;
    updateGains();
}
