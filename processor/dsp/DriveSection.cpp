#include "processor/dsp/DriveSection.h"

#include "processor/dsp/DriveKernels.h"
#include "processor/dsp/ScalarMaths.h"
#include "processor/dsp/VectorMaths.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{
namespace
{
constexpr double bias = 0.2;
constexpr double positiveCeiling = 0.6, negativeCeiling = 0.45;
constexpr double stage2Knee = 0.9;
constexpr int maxSpan = controlInterval; // samples between two control ticks at most

// One channel's memories of one stage, for every channel at once while a span runs.
template <typename V>
struct StageLanes
{
    V emphasis, deemphasis, prevInput, prevF1, prevF2, prevHalf, droop, dcIn, dcOut;

    explicit StageLanes (const DriveStageState& s) noexcept
    {
        const auto& l = s.channels[0];
        const auto& r = s.channels[1];
        emphasis = lanes::join<V> (l.emphasis, r.emphasis);
        deemphasis = lanes::join<V> (l.deemphasis, r.deemphasis);
        prevInput = lanes::join<V> (l.prevInput, r.prevInput);
        prevF1 = lanes::join<V> (l.prevF1, r.prevF1);
        prevF2 = lanes::join<V> (l.prevF2, r.prevF2);
        prevHalf = lanes::join<V> (l.prevHalf, r.prevHalf);
        droop = lanes::join<V> (l.droop, r.droop);
        dcIn = lanes::join<V> (l.dcIn, r.dcIn);
        dcOut = lanes::join<V> (l.dcOut, r.dcOut);
    }

    void storeTo (DriveStageState& s) const noexcept
    {
        auto& l = s.channels[0];
        auto& r = s.channels[1];
        lanes::split (emphasis, l.emphasis, r.emphasis);
        lanes::split (deemphasis, l.deemphasis, r.deemphasis);
        lanes::split (prevInput, l.prevInput, r.prevInput);
        lanes::split (prevF1, l.prevF1, r.prevF1);
        lanes::split (prevF2, l.prevF2, r.prevF2);
        lanes::split (prevHalf, l.prevHalf, r.prevHalf);
        lanes::split (droop, l.droop, r.droop);
        lanes::split (dcIn, l.dcIn, r.dcIn);
        lanes::split (dcOut, l.dcOut, r.dcOut);
    }

    // The averaging of the antiderivative methods droops towards the top of the band; stages 1
    // and 2 restore it by feeding back their own previous output.
    V compensateDroop (V w) noexcept
    {
        w = 1.5 * w - 0.5 * droop;
        droop = w;
        return w;
    }

    // The 4 Hz DC blocker that ends every stage.
    V blockDc (V w, double pole) noexcept
    {
        const V out = w - dcIn + pole * dcOut;
        dcIn = w;
        dcOut = out;
        return out;
    }
};

// Trapezoidal one-pole low-pass of gain g / (1 + g), advancing its integrator.
template <typename V>
V onePoleLowPass (V x, double gOverOnePlusG, V& integrator) noexcept
{
    const V v = gOverOnePlusG * (x - integrator);
    const V lp = v + integrator;
    integrator = lp + v;
    return lp;
}

// The divisor of an antiderivative difference: the step itself where the formula is used, and
// 1 where the midpoint limit replaces it, so that no lane divides by a tiny step.
template <typename V, typename Mask>
V safeStep (Mask useFormula, V e) noexcept
{
    return lanes::select (useFormula, e, V (1.0));
}
} // namespace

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
    if (a == gainsAmount) // apply runs every block; the powers only when the amount moved
        return;
    gainsAmount = a;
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

void DriveSection::processChunk (double* left, double* right, int start, int count) noexcept
{
    if (right != nullptr)
        processLanes<StereoLanes> (left, right, start, count);
    else
        processLanes<double> (left, right, start, count);
}

// The heard stage runs over the whole span, the faded one for as long as a stage crossfade lasts;
// then the crossfade and the enable mix, sample by sample.
template <typename V>
void DriveSection::processLanes (double* left, double* right, int start, int count) noexcept
{
    double in[maxSpan * 2], heard[maxSpan * 2], faded[maxSpan * 2];
    for (int k = 0; k < count; ++k)
        lanes::storeAt (lanes::load<V> (left, right, start + k), in, k);

    runStage<V> (stage, in, heard, count);

    int fadeLength = 0;
    for (double m = stageMix; fadeLength < count && m < 1.0; ++fadeLength)
        m = std::min (m + stageMixStep, 1.0);
    if (fadeLength > 0)
        runStage<V> (prevStage, in, faded, fadeLength);

    for (int k = 0; k < count; ++k)
    {
        stepMix();
        V y = lanes::loadAt<V> (heard, k);
        if (k < fadeLength)
        {
            const V p = lanes::loadAt<V> (faded, k);
            stageMix = std::min (stageMix + stageMixStep, 1.0);
            y = (y - p) * stageMix + p;
        }
        lanes::store (blend (lanes::loadAt<V> (in, k), y), left, right, start + k);
    }
}

template <typename V>
void DriveSection::runStage (int j, const double* in, double* out, int n) noexcept
{
    switch (j)
    {
        case 0: runTanhStage<V> (in, out, n); break;
        case 1: runSoftClipStage<V> (in, out, n); break;
        default: runSagStage<V> (in, out, n); break;
    }
}

// Antiderivative anti-aliasing: each shaper's output is the mean of its curve between two
// consecutive inputs, (F(x) - F(prev)) / (x - prev), taken from the curve's antiderivative F; for
// stage 2 the second antiderivative gives a second-order version split into two half-terms that
// straddle the sample. Close inputs take the midpoint limit instead of dividing by a tiny step.
// The shaper inputs of a span are known before the shaper runs, so the antiderivatives' logarithms
// and exponentials are taken for the whole span at once (VectorMaths.h), the previous sample's
// with them; the midpoint limits, seldom needed, are computed where they are.

// Stage 1: a biased tanh between a +12 dB low shelf and its exact inverse.
template <typename V>
void DriveSection::runTanhStage (const double* in, double* out, int n) noexcept
{
    constexpr int w = lanes::width<V>;
    StageLanes<V> st (stages[0]);
    const double emphasisGain = shelfG / (1.0 + shelfG), lift = shelfK - 1.0;
    const double deemphasisGain = shelfGK / (1.0 + shelfGK), drop = 1.0 / shelfK - 1.0;
    const double pre = preGain[0], post = postGain[0], tanhBias = std::tanh (bias);

    // Slot 0 holds the previous sample's shaper input, slots 1 to n this span's. The
    // antiderivative log cosh (x + 0.2) - tanh (0.2) x is taken by way of |x + 0.2|.
    double shaped[(maxSpan + 1) * 2], integral[(maxSpan + 1) * 2];
    lanes::storeAt (st.prevInput, shaped, 0);
    lanes::storeAt (lanes::abs (st.prevInput + bias), integral, 0);
    for (int k = 1; k <= n; ++k)
    {
        V x = lanes::loadAt<V> (in, k - 1);
        x = x + lift * onePoleLowPass (x, emphasisGain, st.emphasis);
        x = x * pre;
        lanes::storeAt (x, shaped, k);
        lanes::storeAt (lanes::abs (x + bias), integral, k);
    }
    vectormaths::logCosh (integral, (n + 1) * w);

    V prevF = lanes::loadAt<V> (integral, 0) - tanhBias * st.prevInput;
    for (int k = 1; k <= n; ++k)
    {
        const V x = lanes::loadAt<V> (shaped, k);
        const V e = x - st.prevInput;
        const V f = lanes::loadAt<V> (integral, k) - tanhBias * x;
        const auto useFormula = lanes::abs (e) > V (1e-5);
        V y = (f - prevF) / safeStep (useFormula, e);
        if (! lanes::all (useFormula))
            y = lanes::select (useFormula, y, lanes::tanh ((x + st.prevInput) * 0.5 + bias) - tanhBias);
        st.prevInput = x;
        prevF = f;

        y = y + drop * onePoleLowPass (y, deemphasisGain, st.deemphasis);
        y = st.compensateDroop (y) * post;
        lanes::storeAt (st.blockDc (y, dcPole), out, k - 1);
    }
    st.storeTo (stages[0]);
}

// Stage 2: a soft clipper at +-1, second-order anti-aliased; no transcendental function at all.
template <typename V>
void DriveSection::runSoftClipStage (const double* in, double* out, int n) noexcept
{
    StageLanes<V> st (stages[1]);
    const double pre = preGain[1], post = postGain[1];

    for (int k = 0; k < n; ++k)
    {
        const V x = lanes::loadAt<V> (in, k) * pre;
        const V e = x - st.prevInput;
        const V a = lanes::abs (x);
        const V f1 = softClipIntegral (a, 1.0, stage2Knee);
        const V half2 = softClipIntegral2 (a, 1.0, stage2Knee);
        const V f2 = lanes::select (x < V (0.0), -half2, half2);

        const auto useFormula = lanes::abs (e) > 5e-4 * lanes::max (lanes::max (V (1.0), a), lanes::abs (st.prevInput));
        const V step = safeStep (useFormula, e);
        const V d = (f2 - st.prevF2) / step;
        V later = (f1 - d) / step;
        V earlier = (d - st.prevF1) / step;
        if (! lanes::all (useFormula))
        {
            earlier = lanes::select (useFormula, earlier,
                                     0.5 * softClip (st.prevInput + e / 3.0, 1.0, 1.0, stage2Knee));
            later = lanes::select (useFormula, later, 0.5 * softClip (x - e / 3.0, 1.0, 1.0, stage2Knee));
        }
        V y = earlier + st.prevHalf;
        st.prevF1 = f1;
        st.prevHalf = later;
        st.prevF2 = f2;
        st.prevInput = x;

        y = st.compensateDroop (y) * post;
        lanes::storeAt (st.blockDc (y, dcPole), out, k);
    }
    st.storeTo (stages[1]);
}

// Stage 3: an asymmetric clipper whose ceilings sag with the signal envelope, less a small dead
// zone softness * tanh (x / softness) around zero. Only the envelope and the DC blocker need the
// sample before; the shaper itself runs over the whole span at once (DriveKernels.h).
template <typename V>
void DriveSection::runSagStage (const double* in, double* out, int n) noexcept
{
    constexpr int w = lanes::width<V>;
    auto& stageState = stages[2];
    StageLanes<V> st (stageState);
    const double pre = preGain[2], post = postGain[2];
    const double s = softness, inverseSoftness = s > 0.0 ? 1.0 / s : 0.0;

    // The ceilings sag with the envelope of the louder channel, which follows the section's input
    // alone; each sample uses the envelope before that sample moved it.
    double up[maxSpan * 2], down[maxSpan * 2], knee[maxSpan * 2];
    double envelope = stageState.sagEnvelope;
    const double sag = 0.5 * amount.current;
    // Both smoothings are computed and the comparison picks one, so that the recursion waits for
    // no choice; 1 - c is taken once for each coefficient, and the division by the ceiling once.
    const double attackRest = 1.0 - sagAttack, releaseRest = 1.0 - sagRelease;
    const double envelopeScale = pre / negativeCeiling;
    for (int k = 0; k < n; ++k)
    {
        const double q = 1.0 / (1.0 + sag * envelope);
        const double hi = positiveCeiling * q, lo = negativeCeiling * q;
        for (int c = 0; c < w; ++c)
        {
            up[k * w + c] = hi;
            down[k * w + c] = lo;
            knee[k * w + c] = 0.9 * std::min (hi, lo);
        }

        const double peak = lanes::linkedMax (lanes::abs (lanes::loadAt<V> (in, k)));
        const double u = std::min (1.0, peak * envelopeScale);
        const double attacked = attackRest * u + sagAttack * envelope;
        const double released = releaseRest * u + sagRelease * envelope;
        envelope = u > envelope ? attacked : released;
    }
    stageState.sagEnvelope = envelope;

    // The shaper's inputs and the dead zone's antiderivative s^2 log cosh (x / s); slot 0 for
    // the previous sample.
    double shaped[(maxSpan + 1) * 2], deadZone[(maxSpan + 1) * 2], shaper[maxSpan * 2];
    lanes::storeAt (st.prevInput, shaped, 0);
    for (int k = 1; k <= n; ++k)
        lanes::storeAt (lanes::loadAt<V> (in, k - 1) * pre, shaped, k);
    if (s > 0.0)
    {
        for (int k = 0; k <= n; ++k)
            lanes::storeAt (lanes::abs (lanes::loadAt<V> (shaped, k) * inverseSoftness), deadZone, k);
        vectormaths::logCosh (deadZone, (n + 1) * w);
        for (int k = 0; k < (n + 1) * w; ++k)
            deadZone[k] = s * s * deadZone[k];
    }
    else
    {
        std::fill (deadZone, deadZone + (n + 1) * w, 0.0);
    }

    SagShaperSpan span;
    span.shaped = shaped;
    span.deadZone = deadZone;
    span.up = up;
    span.down = down;
    span.knee = knee;
    span.softness = s;
    span.inverseSoftness = inverseSoftness;
    span.values = n * w;
    span.width = w;
    span.out = shaper;
    sagShaper (span);

    for (int k = 0; k < n; ++k)
        lanes::storeAt (st.blockDc (lanes::loadAt<V> (shaper, k) * post, dcPole), out, k);
    st.prevInput = lanes::loadAt<V> (shaped, n);
    st.storeTo (stageState);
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

} // namespace tarnwick
