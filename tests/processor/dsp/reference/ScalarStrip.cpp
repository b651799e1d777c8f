/*
 * A double-precision, channel-by-channel model of the channel strip. Engine sanitises the float
 * input, applies a ramped input gain and runs the active strip's sections in its permutation
 * order. Each section fades in and out through its own mix and is skipped once fully off. An order
 * change copies the active strip into the spare one, reorders the copy and crossfades over 20 ms;
 * a request arriving mid-crossfade waits as pendingOrder. Control-rate work follows controlPhase,
 * which carries over between chunks, and a ramped fader gain ends the path.
 */
#include "tests/processor/dsp/reference/ScalarStrip.h"

#include "processor/dsp/AutoMakeupTable.h"
#include "processor/dsp/FaderLaw.h"
#include "processor/dsp/MinimumPhase.h"
#include "processor/dsp/ScalarMaths.h"

#include <algorithm>
#include <cmath>

using namespace tarnwick;

namespace tarnwick::scalarref
{
namespace
{
// Lets logCosh(0) come out as exactly 0.
constexpr double ln2 = 0.6931471805599453;

// Moves mix one mixStep per sample toward 1 while enabled and toward 0 while not, clamped, so a
// fade lasts about 1 / mixStep samples.
void stepMix (SectionBase& s) noexcept
{
    if (s.enabled)
    {
        if (s.mix < 1.0)
            s.mix = std::min (s.mix + s.mixStep, 1.0);
    }
    else if (s.mix > 0.0)
    {
        s.mix = std::max (s.mix - s.mixStep, 0.0);
    }
}

double blend (const SectionBase& s, double dry, double wet) noexcept
{
    // At mix 1 the wet value is returned as it is, so no rounding from the blend is added. At mix
    // 0 the blend gives dry exactly, because (wet − dry) · 0 is 0.
    return s.mix >= 1.0 ? wet : (wet - dry) * s.mix + dry;
}

//==============================================================================
// Drive
double logCosh (double u) noexcept
{
    // Uses log cosh u = u + log(1 + e^(−2u)) − ln 2, which does not overflow for large u. Every
    // caller passes a non-negative argument.
    return u + std::log1p (std::exp (-2.0 * u)) - ln2;
}

// Trapezoidal one-pole low-pass with the coefficient given as g / (1 + g). The integrator argument
// carries the filter's state from sample to sample.
double onePoleLowPass (double x, double gOverOnePlusG, double& integrator) noexcept
{
    const double v = gOverOnePlusG * (x - integrator);
    const double lp = v + integrator;
    integrator = lp + v;
    return lp;
}

// Linear up to t = c − k, then a quadratic knee 2k wide, then flat at the ceiling c, with separate
// ceilings for positive and negative input. At a = t + 2k the knee gives t + 2k − k = c, so the
// pieces meet. Example with c = 1 and k = 0.9: a = 0.5 gives 0.5 − 0.16 / 3.6 ≈ 0.456.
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

// Antiderivative of softClip for a ≥ 0, continuous at t and at h = c + k. At h the knee piece
// leaves h²/2 − (2/3)k², which is where the flat piece starts.
double softClipIntegral (double a, double c, double k) noexcept
{
    const double t = c - k, h = c + k;
    if (a <= t)
        return a * a * 0.5;
    if (a < h)
        return a * a * 0.5 - (a - t) * (a - t) * (a - t) / (12.0 * k);
    return h * h * 0.5 - (2.0 / 3.0) * k * k + c * (a - h);
}

// Second antiderivative of softClip for a ≥ 0, built piece by piece so that it stays continuous at
// t and h.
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
    return h * h * h / 6.0 - k * k * k / 3.0 + (h * h * 0.5 - (2.0 / 3.0) * k * k) * (a - h)
           + c * 0.5 * (a - h) * (a - h);
}

double biasedTanhIntegral (double x) noexcept
{
    // Antiderivative of tanh(x + 0.2) − tanh(0.2), a biased tanh shifted to pass 0 to 0. It is
    // convex with its minimum at x = 0, logCosh(0.2) ≈ 0.02, so it is never 0.
    return logCosh (std::abs (x + 0.2)) - std::tanh (0.2) * x;
}

double sagClipIntegral (double x, double up, double down, double s) noexcept
{
    // Antiderivative of softClip(x) − s·tanh(x / s): subtracting a tanh of slope 1 at zero gives a
    // dead zone around 0. At s = 0 only the clip remains.
    const double clip = softClipIntegral (std::abs (x), x >= 0.0 ? up : down, 0.9 * std::min (up, down));
    const double deadZone = s > 0.0 ? s * s * logCosh (std::abs (x / s)) : 0.0;
    return clip - deadZone;
}

// One sample of drive stage j on one channel, with antialiasing by differences of antiderivatives
// over the step e from the previous input. Stage 0 is a biased tanh inside a low shelf and its
// inverse, stage 1 uses the second antiderivative of a symmetric soft clip, and stage 2 is the
// asymmetric clip with a dead zone. Every stage ends with its post gain and a DC blocker.
double stageSample (const DriveSection& section, int j, DriveChannelState& st, double x, double up,
                    double down) noexcept
{
    if (j == 0)
    {
        const double lp = onePoleLowPass (x, section.shelfG / (1.0 + section.shelfG), st.emphasis);
        // Pre-emphasis: lows are scaled by shelfK and highs are left alone; after the nonlinearity
        // the lows are scaled by 1 / shelfK.
        x += (section.shelfK - 1.0) * lp;
    }

    x *= section.preGain[j];
    const double e = x - st.prevInput;
    double w;

    if (j == 0)
    {
        const double f1 = biasedTanhIntegral (x);
        // When inputs nearly coincide, the difference quotient would divide by a tiny e, so the
        // nonlinearity is taken at the midpoint instead.
        if (std::abs (e) > 1e-5)
        {
            // A cleared state has prevF1 = 0, which the integral never reaches, so it is
            // recomputed from prevInput.
            const double prevF1 = st.prevF1 > 0.0 ? st.prevF1 : biasedTanhIntegral (st.prevInput);
            w = (f1 - prevF1) / e;
        }
        else
        {
            w = std::tanh ((x + st.prevInput) * 0.5 + 0.2) - std::tanh (0.2);
        }
        st.prevInput = x;
        st.prevF1 = f1;

        const double gk = section.shelfGK;
        const double lp = onePoleLowPass (w, gk / (1.0 + gk), st.deemphasis);
        w += (1.0 / section.shelfK - 1.0) * lp;
    }
    else if (j == 1)
    {
        const double f1 = softClipIntegral (std::abs (x), 1.0, 0.9);
        const double f2 = x < 0.0 ? -softClipIntegral2 (-x, 1.0, 0.9) : softClipIntegral2 (x, 1.0, 0.9);
        double a, b;
        // The threshold scales with signal size, because this stage divides by e twice.
        if (std::abs (e) > 5e-4 * std::max ({ 1.0, std::abs (x), std::abs (st.prevInput) }))
        {
            const double d = (f2 - st.prevF2) / e;
            a = (f1 - d) / e;
            b = (d - st.prevF1) / e;
        }
        else
        {
            // The fallback uses the same ceilings and knee (1, 1, 0.9) as the integrals above.
            b = 0.5 * softClip (st.prevInput + e / 3.0, 1.0, 1.0, 0.9);
            a = 0.5 * softClip (x - e / 3.0, 1.0, 1.0, 0.9);
        }
        // Each step yields two halves: b is output now with the a half left by the previous step,
        // and this step's a is kept for the next sample.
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
        // Recursive y = 1.5w − 0.5y[n−1]: the gain is 1.5 / 1.5 = 1 at DC and rises to 1.5 / 0.5 =
        // 3 at Nyquist. Stage 2 skips it.
        w = 1.5 * w - 0.5 * st.droop;
        st.droop = w;
    }

    w *= section.postGain[j];
    // First-order DC blocker: the input difference plus dcPole times the previous output.
    const double out = w - st.dcIn + section.dcPole * st.dcOut;
    st.dcIn = w;
    st.dcOut = out;
    return out;
}

void updateGains (DriveSection& s) noexcept
{
    // Pre and post gains trade c = 24(1 − a) dB against each other. The net gain is 6a dB for
    // stages 0 and 1 and 8a dB for stage 2. For example, a = 0.5 gives stage 1 a pre gain of +6.5
    // dB and a post gain of −9.5 dB.
    const double a = s.amount.current;
    const double c = 24.0 * (1.0 - a);
    const double tanhBias = std::tanh (0.2);
    s.preGain[0] = dbToGain (-7.0 - c);
    // Dividing by 1 − tanh²(0.2), the tanh slope at the bias point, makes stage 0's small-signal
    // gain the 6a dB above.
    s.postGain[0] = dbToGain (6.0 * a + 7.0 + c) / (1.0 - tanhBias * tanhBias);
    s.preGain[1] = dbToGain (18.5 - c);
    s.postGain[1] = dbToGain (6.0 * a - 18.5 + c);
    s.preGain[2] = dbToGain (15.0 - c);
    s.postGain[2] = dbToGain (8.0 * a - 15.0 + c);
    // Scaling by preGain[2] keeps the dead zone at 0.006a of the signal before the pre gain.
    s.softness = 0.006 * a * s.preGain[2];
}

void runStage (DriveSection& s, int j, double xL, double xR, bool stereo, double& yL, double& yR) noexcept
{
    auto& st = s.stages[j];
    double up = 0.6, down = 0.45;
    if (j == 2)
    {
        // The sag envelope lowers both ceilings: at amount 1 and envelope 1, q = 2/3, so up = 0.4
        // and down = 0.3.
        const double q = 1.0 / (1.0 + 0.5 * s.amount.current * st.sagEnvelope);
        up *= q;
        down *= q;
    }

    yL = stageSample (s, j, st.channels[0], xL, up, down);
    // In mono the right channel's state is never touched and yR stays 0.
    yR = stereo ? stageSample (s, j, st.channels[1], xR, up, down) : 0.0;

    if (j == 2)
    {
        // Both channels feed one envelope, which follows the larger raw input scaled by the pre
        // gain and capped at 1. It is updated after the sample, so it acts from the next one.
        const double u = std::min (1.0, std::max (std::abs (xL), std::abs (xR)) * s.preGain[2] / 0.45);
        const double coeff = u > st.sagEnvelope ? s.sagAttack : s.sagRelease;
        st.sagEnvelope = (1.0 - coeff) * u + coeff * st.sagEnvelope;
    }
}

// While stageMix < 1, the previous stage runs beside the current one and the two are crossfaded.
// Outside a crossfade only the current stage's state advances.
void driveSpan (DriveSection& s, double* left, double* right, int start, int count) noexcept
{
    const bool stereo = right != nullptr;
    for (int i = start; i < start + count; ++i)
    {
        stepMix (s);
        const double xL = left[i];
        const double xR = stereo ? right[i] : 0.0;

        double yL, yR;
        runStage (s, s.stage, xL, xR, stereo, yL, yR);
        if (s.stageMix < 1.0)
        {
            double pL, pR;
            runStage (s, s.prevStage, xL, xR, stereo, pL, pR);
            // stageMix is advanced before blending, so the first crossfaded sample already carries
            // some of the new stage.
            s.stageMix = std::min (s.stageMix + s.stageMixStep, 1.0);
            yL = (yL - pL) * s.stageMix + pL;
            yR = (yR - pR) * s.stageMix + pR;
        }

        left[i] = blend (s, xL, yL);
        if (stereo)
            right[i] = blend (s, xR, yR);
    }
}

void process (DriveSection& s, double* left, double* right, int n, int phase) noexcept
{
    forEachControlSpan (
        phase, n,
        [&]
        {
            // Gains are recomputed only when the amount glide reports a change on its tick.
            if (s.amount.tick())
                updateGains (s);
        },
        [&] (int start, int count) { driveSpan (s, left, right, start, count); });
}

//==============================================================================
// Filters
void stepFilterMix (PassFilter& f) noexcept
{
    // Each filter fades by its own on flag, apart from the section's mix.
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

double runFilter (PassFilter& f, SvfState& s, double x) noexcept
{
    // At mix 0 the filter is skipped and its state does not advance.
    if (f.mix == 0.0)
        return x;
    const double v = svfProcessSample (f.coeffs, s, x);
    return f.mix >= 1.0 ? v : x + (v - x) * f.mix;
}

void process (FilterSection& s, double* left, double* right, int n, int phase) noexcept
{
    forEachControlSpan (
        phase, n,
        [&]
        {
            // Coefficients are redesigned only while a cut-off glide moves.
            if (s.hpFilter.logFreq.tick())
                designPassFilter (s.sampleRate, s.hpFilter);
            if (s.lpFilter.logFreq.tick())
                designPassFilter (s.sampleRate, s.lpFilter);
        },
        [&] (int start, int count)
        {
            for (int i = start; i < start + count; ++i)
            {
                stepMix (s);
                stepFilterMix (s.hpFilter);
                stepFilterMix (s.lpFilter);
                const double xL = left[i];
                // The high-pass feeds the low-pass in series, and the section mix blends the
                // result with the dry input.
                left[i] = blend (s, xL,
                                 runFilter (s.lpFilter, s.lpFilter.state[0],
                                            runFilter (s.hpFilter, s.hpFilter.state[0], xL)));
                if (right != nullptr)
                {
                    const double xR = right[i];
                    right[i] = blend (s, xR,
                                      runFilter (s.lpFilter, s.lpFilter.state[1],
                                                 runFilter (s.hpFilter, s.hpFilter.state[1], xR)));
                }
            }
        });

    // Once a filter has fully faded out its state is cleared, so a later fade-in starts from rest.
    for (auto* f : { &s.hpFilter, &s.lpFilter })
        if (f->isFullyOff())
            f->state[0] = f->state[1] = {};
}

//==============================================================================
// Gate
void process (GateSection& g, double* left, double* right, int n, int) noexcept
{
    // Runs per sample with no control spans, so the phase argument goes unused.
    for (int i = 0; i < n; ++i)
    {
        stepMix (g);
        const double xL = left[i];
        const double xR = right != nullptr ? right[i] : 0.0;
        const double peak = std::max (std::abs (xL), std::abs (xR));
        // Linked peak detectors take a rise at once and decay exponentially. slowEnvelope decays
        // by slowDecay instead.
        g.detector = peak > g.detector ? peak : g.detector * g.detectorDecay;
        g.slowEnvelope = peak > g.slowEnvelope ? peak : g.slowEnvelope * g.slowDecay;

        bool rising = true;
        // Hysteresis: the gate opens at openThreshold and holds while at or above closeThreshold.
        // Below that it counts holdLeft down, and only then closes.
        if (g.detector >= g.openThreshold)
        {
            g.isOpen = true;
            g.holdLeft = g.holdSamples;
        }
        else if (g.isOpen && g.detector >= g.closeThreshold)
            g.holdLeft = g.holdSamples;
        else if (g.isOpen && g.holdLeft > 0)
            --g.holdLeft;
        else
        {
            g.isOpen = false;
            rising = false;
        }
        // Opening raises the gain linearly to 1; closing shrinks it by releaseFactor down to
        // floor.
        g.gain = rising ? std::min (g.gain + g.attackStep, 1.0) : std::max (g.gain * g.releaseFactor, g.floor);

        left[i] = blend (g, xL, g.gain * xL);
        if (right != nullptr)
            right[i] = blend (g, xR, g.gain * xR);
    }
}

//==============================================================================
// EQ
void designSlot (const EqSection& eq, EqBand& band, int s) noexcept
{
    const double g = band.gainDb.current;
    const double logF = band.logFreq.current;
    // Redesign is skipped if this slot already matches, and 0 dB gives the identity, which runSlot
    // passes straight through.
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
    // Bell Q rises from 0.4 at 0 dB to 2.0 at 15 dB and beyond; for example, 7.5 dB gives 0.4 +
    // 1.6 · 0.5 = 1.2. Shelves use 1/√2.
    const double q = kind == PrototypeKind::bell ? 0.4 + 1.6 * std::min (std::abs (g), 15.0) / 15.0
                                                 : 0.7071067811865476;
    const double f = std::exp (logF);
    // Only bells are capped at 0.49 of the sample rate.
    const double f0 = kind == PrototypeKind::bell ? std::min (f, 0.49 * eq.sampleRate) : f;
    band.coeffs[s] = toSvfCoefficients (makeMinimumPhase (designSecondOrder (kind, f0, q, g, eq.sampleRate)));
}

double runSlot (const SvfCoefficients& c, SvfState& st, double x) noexcept
{
    return c.identity ? x : svfProcessSample (c, st, x);
}

void process (EqSection& eq, double* left, double* right, int n, int phase) noexcept
{
    forEachControlSpan (
        phase, n,
        [&]
        {
            for (auto& band : eq.bands)
            {
                const bool freqMoved = band.logFreq.tick();
                const bool gainMoved = band.gainDb.tick();
                if (freqMoved || gainMoved)
                {
                    // Only the current slot, and during a slot crossfade the previous one, follow
                    // the glides.
                    designSlot (eq, band, band.slot);
                    if (band.slotMix < 1.0)
                        designSlot (eq, band, band.prevSlot);
                }
            }
        },
        [&] (int start, int count)
        {
            for (int i = start; i < start + count; ++i)
            {
                stepMix (eq);
                const double xL = left[i];
                const double xR = right != nullptr ? right[i] : 0.0;
                double uL = xL, uR = xR;
                for (auto& band : eq.bands)
                {
                    const auto& now = band.coeffs[band.slot];
                    const auto& before = band.coeffs[band.prevSlot];
                    // State index 2·slot + channel gives each slot its own pair of channel states.
                    double yL = runSlot (now, band.state[2 * band.slot], uL);
                    double yR = right != nullptr ? runSlot (now, band.state[2 * band.slot + 1], uR) : 0.0;
                    if (band.slotMix < 1.0)
                    {
                        const double pL = runSlot (before, band.state[2 * band.prevSlot], uL);
                        yL = (yL - pL) * band.slotMix + pL;
                        if (right != nullptr)
                        {
                            const double pR = runSlot (before, band.state[2 * band.prevSlot + 1], uR);
                            yR = (yR - pR) * band.slotMix + pR;
                        }
                        // When the slot crossfade completes, the old slot's states are zeroed so
                        // that its next use starts clean.
                        band.slotMix = std::min (band.slotMix + eq.slotMixStep, 1.0);
                        if (band.slotMix >= 1.0)
                            band.state[2 * band.prevSlot] = band.state[2 * band.prevSlot + 1] = {};
                    }
                    uL = yL;
                    uR = yR;
                }
                left[i] = blend (eq, xL, uL);
                if (right != nullptr)
                    right[i] = blend (eq, xR, uR);
            }
        });

    // A band that has settled at 0 dB with no crossfade left is zeroed, so it starts from rest
    // when its gain moves again.
    for (auto& band : eq.bands)
        if (band.gainDb.current == 0.0 && band.gainDb.ticksLeft <= 0 && band.slotMix >= 1.0)
            for (auto& st : band.state)
                st = {};
}

//==============================================================================
// Compressor
double kWeight (const KWeightingBiquad& shelf, const KWeightingBiquad& highPass, KWeightingState& s, double x) noexcept
{
    // A shelf followed by a high-pass, each a biquad in transposed direct form II.
    const double y = shelf.b0 * x + s.shelf1;
    s.shelf1 = shelf.b1 * x - shelf.a1 * y + s.shelf2;
    s.shelf2 = shelf.b2 * x - shelf.a2 * y;
    const double z = highPass.b0 * y + s.highPass1;
    s.highPass1 = highPass.b1 * y - highPass.a1 * z + s.highPass2;
    s.highPass2 = highPass.b2 * y - highPass.a2 * z;
    return z;
}

// Adds the squared weighted dry and wet samples of both channels to the sums. count rises once per
// sample, however many channels there are.
void measure (LoudnessMatch& m, double dryLeft, double dryRight, double wetLeft, double wetRight,
              bool hasRight) noexcept
{
    const double dl = kWeight (m.kShelf, m.kHighPass, m.dryState[0], dryLeft);
    const double wl = kWeight (m.kShelf, m.kHighPass, m.wetState[0], wetLeft);
    m.drySum += dl * dl;
    m.wetSum += wl * wl;
    if (hasRight)
    {
        const double dr = kWeight (m.kShelf, m.kHighPass, m.dryState[1], dryRight);
        const double wr = kWeight (m.kShelf, m.kHighPass, m.wetState[1], wetRight);
        m.drySum += dr * dr;
        m.wetSum += wr * wr;
    }
    ++m.count;
}

void process (CompSection& c, double* left, double* right, int n, int phase) noexcept
{
    forEachControlSpan (
        phase, n,
        [&]
        {
            // Once per control interval, the smoothed table makeup, the smoothed manual makeup
            // and, in auto mode, the measured match are summed. The makeup gain then ramps to that
            // total over controlInterval samples.
            c.match.update (c.autoMakeup, c.autoMakeupSmoothed, c.averageCoef, c.smoothCoef, c.sampleRate);
            const double table = c.autoMakeup ? autoMakeupTable (c.threshold, c.ratio) : 0.0;
            c.autoMakeupSmoothed += (table - c.autoMakeupSmoothed) * c.smoothCoef;
            c.makeupSmoothed += (c.makeupDb - c.makeupSmoothed) * c.smoothCoef;
            const double measured = c.autoMakeup ? c.match.matchDb : 0.0;
            c.makeupGain.setTarget (dbToGain (measured + c.autoMakeupSmoothed + c.makeupSmoothed), controlInterval);
        },
        [&] (int start, int count)
        {
            for (int i = start; i < start + count; ++i)
            {
                stepMix (c);
                const double xL = left[i];
                const double xR = right != nullptr ? right[i] : 0.0;
                const double peak = std::max (std::abs (xL), std::abs (xR));
                // Clamping to 1e-6..1e6 keeps the level within ±120 dB and keeps log away from 0.
                const double level = peak > 1.0e-6 ? std::min (peak, 1.0e6) : 1.0e-6;
                // 20 / ln 10 turns the natural log into dB, so over is the level above the
                // threshold in dB.
                const double over = 8.685889638065036553 * std::log (level) - c.threshold;
                double target = 0.0;
                // A knee 6 dB wide around the threshold. At over = 3 both pieces give 3·slope, and
                // at over = 0 the knee gives 0.75·slope.
                if (over > 3.0)
                    target = c.slope * over;
                else if (over >= -3.0)
                    target = (over + 3.0) * c.slope * (over + 3.0) / 12.0;
                // The attack coefficient is used when the target lies below the current reduction,
                // the release coefficient otherwise.
                const double k = c.reductionDb > target ? c.attackCoef : c.releaseCoef;
                c.reductionDb = (1.0 - k) * target + k * c.reductionDb;
                // ln 10 / 20 turns dB back into a linear gain.
                const double g = std::exp (c.reductionDb * 0.1151292546497022842);
                if (c.autoMakeup)
                    measure (c.match, xL, xR, g * xL, g * xR, right != nullptr);
                const double G = g * c.makeupGain.next();
                left[i] = blend (c, xL, G * xL);
                if (right != nullptr)
                    right[i] = blend (c, xR, G * xR);
            }
        });
}

//==============================================================================
template <typename Section>
void run (Section& section, double* left, double* right, int n, int phase) noexcept
{
    // A fully-off section costs nothing. One that reaches fully off during this block is cleared,
    // so it fades back in from rest.
    if (section.isFullyOff())
        return;
    process (section, left, right, n, phase);
    if (section.isFullyOff())
        section.clear();
}

void processStrip (ChannelStrip& strip, double* left, double* right, int n, int phase) noexcept
{
    // The sections run in the order held by strip.permutation.
    for (const int section : strip.permutation)
    {
        switch (static_cast<SectionId> (section))
        {
            case SectionId::drive: run (strip.drive, left, right, n, phase); break;
            case SectionId::filters: run (strip.filters, left, right, n, phase); break;
            case SectionId::gate: run (strip.gate, left, right, n, phase); break;
            case SectionId::eq: run (strip.eq, left, right, n, phase); break;
            case SectionId::compressor: run (strip.comp, left, right, n, phase); break;
        }
    }
}

double sanitised (float x) noexcept
{
    // Non-finite samples become 0 and others are clamped to ±1e5.
    return std::isfinite (x) ? std::clamp ((double) x, -1.0e5, 1.0e5) : 0.0;
}

double faderGainFor (double position) noexcept
{
    const double dB = faderLaw (std::clamp (position, 0.0, 1.0));
    // Fader positions below −80 dB give exact silence.
    return dB < -80.0 ? 0.0 : dbToGain (dB);
}
} // namespace

//==============================================================================
void Engine::prepare (double fs, bool, const ChannelStripSettings& newSettings) noexcept
{
    // 20 ms ramps and crossfades: 960 samples at 48 kHz. The max guards very low rates.
    rampSamples = std::max (1, (int) std::lround (0.02 * fs));
    crossfadeStep = 1.0 / std::max (0.02 * fs, 1.0);
    for (auto& s : strips)
        s.prepare (fs);
    activeStrip = 0;
    crossfading = false;
    controlPhase = 0;
    update (newSettings);
    // The gains start at their targets with no ramp.
    inputGain.jump();
    faderGain.jump();
    for (auto& s : strips)
    {
        s.apply (settings, true);
        s.settle();
    }
    // update may have started a crossfade through switchOrder, so it is cancelled, and the active
    // strip takes the order directly.
    crossfading = false;
    strips[(size_t) activeStrip].takeOrder (settings.order);
    pendingOrder = -1;
    controlPhase = 0;
}

void Engine::update (const ChannelStripSettings& newSettings) noexcept
{
    settings = newSettings;
    // Input gain is limited to ±20 dB.
    inputGain.setTarget (dbToGain (std::clamp (settings.inputDb, -20.0, 20.0)), rampSamples);
    faderGain.setTarget (faderGainFor (settings.fader), rampSamples);
    for (auto& s : strips)
        s.apply (settings, false);
    switchOrder (settings.order);
}

void Engine::switchOrder (int order) noexcept
{
    order = clampOrderIndex (order);
    auto& active = strips[(size_t) activeStrip];
    if (crossfading)
    {
        // During a crossfade only the latest request waits. A request for the order already fading
        // in cancels it.
        pendingOrder = order == active.orderIndex ? -1 : order;
        return;
    }
    if (order == active.orderIndex)
        return;
    // A strip that reports itself inactive takes the new order at once, with no crossfade.
    if (! active.isActive())
    {
        active.takeOrder (order);
        return;
    }
    const int other = 1 - activeStrip;
    // The new strip starts as a full copy of the old one, state included, so only the order
    // differs between the crossfaded outputs.
    strips[(size_t) other] = active;
    strips[(size_t) other].takeOrder (order);
    fadingStrip = activeStrip;
    activeStrip = other;
    crossfadePos = 0.0;
    crossfading = true;
}

void Engine::process (float* left, float* right, int n) noexcept
{
    // controlPhase carries over between chunks, so control timing does not depend on how a block
    // is split.
    for (int offset = 0; offset < n; offset += maxChunk)
        processChunk (left + offset, right != nullptr ? right + offset : nullptr, std::min (maxChunk, n - offset));
}

void Engine::processChunk (float* left, float* right, int n) noexcept
{
    double* activeL = work[0].data();
    double* activeR = right != nullptr ? work[1].data() : nullptr;
    for (int i = 0; i < n; ++i)
    {
        const double g = inputGain.next();
        activeL[i] = sanitised (left[i]) * g;
        if (activeR != nullptr)
            activeR[i] = sanitised (right[i]) * g;
    }

    if (crossfading)
    {
        double* fadingL = work[2].data();
        double* fadingR = activeR != nullptr ? work[3].data() : nullptr;
        // Both strips get the same input-gained signal.
        std::copy (activeL, activeL + n, fadingL);
        if (fadingR != nullptr)
            std::copy (activeR, activeR + n, fadingR);
        processStrip (strips[(size_t) activeStrip], activeL, activeR, n, controlPhase);
        // Both strips use the same controlPhase, so their control ticks stay aligned.
        processStrip (strips[(size_t) fadingStrip], fadingL, fadingR, n, controlPhase);
        for (int i = 0; i < n; ++i)
        {
            // The position is advanced before use and reaches 1 after 1 / crossfadeStep samples.
            crossfadePos = std::min (crossfadePos + crossfadeStep, 1.0);
            activeL[i] = (activeL[i] - fadingL[i]) * crossfadePos + fadingL[i];
            if (activeR != nullptr)
                activeR[i] = (activeR[i] - fadingR[i]) * crossfadePos + fadingR[i];
        }
    }
    else
    {
        processStrip (strips[(size_t) activeStrip], activeL, activeR, n, controlPhase);
    }

    for (int i = 0; i < n; ++i)
    {
        const double g = faderGain.next();
        left[i] = (float) (activeL[i] * g);
        if (right != nullptr)
            right[i] = (float) (activeR[i] * g);
    }

    controlPhase = (controlPhase + n) % controlInterval;

    // A pending order is switched only after the chunk that completes the crossfade, so its own
    // crossfade begins with the next chunk.
    if (crossfading && crossfadePos >= 1.0)
    {
        crossfading = false;
        if (pendingOrder >= 0)
        {
            const int next = pendingOrder;
            pendingOrder = -1;
            switchOrder (next);
        }
    }
}
} // namespace tarnwick::scalarref
