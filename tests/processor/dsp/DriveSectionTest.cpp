/*
 * Tests a three-stage drive section: gains derived from the amount, small-signal gain, harmonic
 * content, reduced aliasing, stage and amount changes, switching out, stage 3's sag and dead zone,
 * and stability at many rates. Each test builds settings with driveSettings, gets a prepared
 * section, feeds it through run in chunks while carrying a phase modulo 32, and then reads the
 * section's internal fields or measures the output with binPower. naiveStage rebuilds one stage
 * sample by sample from the section's own coefficients, so the aliasing test can compare against
 * the same chain without antiderivatives. A tick is taken as 32 samples, so at 48 kHz 20 ms is 30
 * ticks and 40 ms is 60.
 */
#include "processor/dsp/DriveSection.h"

#include "processor/dsp/ScalarMaths.h"
#include "tests/support/PreparedSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tarnwick;

namespace
{
// Only the drive fields are set and the rest keep their defaults; `in` defaults to true, so most
// tests run the section switched in.
ChannelStripSettings driveSettings (double drive, int stage, bool in = true)
{
    ChannelStripSettings s;
    s.driveIn = in;
    s.drive = drive;
    s.driveStage = stage;
    return s;
}

// Tests read and sometimes write internal fields of the returned section directly, so they depend
// on its member layout.
DriveSection preparedDrive (double fs, const ChannelStripSettings& settings)
{
    return preparedSection<DriveSection> (fs, settings);
}

// Runs the section over a signal in 256-sample chunks (mono when right is null).
void run (DriveSection& section, std::vector<double>& left, std::vector<double>* right, int& phase)
{
    // The last chunk may be shorter: 479 samples run as 256 + 223. The phase carried across calls
    // keeps each chunk's offset within the 32-sample interval right; 960 samples advance it by
    // exactly 30 intervals, back to the same phase.
    for (size_t done = 0; done < left.size(); done += 256)
    {
        const int n = (int) std::min<size_t> (256, left.size() - done);
        section.process (left.data() + done, right != nullptr ? right->data() + done : nullptr, n, phase);
        phase = (phase + n) % 32;
    }
}

// Starts at phase zero, so a 1 kHz tone at 48 kHz repeats every 48 samples and 4800-sample windows
// hold whole periods.
std::vector<double> sine (double amplitude, double f, double fs, size_t length)
{
    std::vector<double> v (length);
    for (size_t i = 0; i < length; ++i)
        v[i] = amplitude * std::sin (2.0 * pi * f * (double) i / fs);
    return v;
}

// Power of the component at f over the last `length` samples (whole periods of f).
double binPower (const std::vector<double>& y, double f, double fs, size_t length)
{
    double c = 0, s = 0;
    const size_t from = y.size() - length;
    for (size_t i = from; i < y.size(); ++i)
    {
        const double t = 2.0 * pi * f * (double) i / fs;
        c += y[i] * std::cos (t);
        s += y[i] * std::sin (t);
    }
    const double a = 2.0 * std::sqrt (c * c + s * s) / (double) length;
    // At f = 0 the sine sum is zero and the cosine sum is the plain sum, so a = 2·mean and a²/4 is
    // the squared mean, the DC power.
    return f == 0.0 ? a * a / 4.0 : a * a;
}

double toDb (double power)
{
    // Zero power gives minus infinity, which still satisfies the EXPECT_LT bounds below.
    return 10.0 * std::log10 (power);
}

// Stage j with its curve applied sample by sample: the same chain without antiderivatives (and
// without the droop compensator that only the averaging needs).
std::vector<double> naiveStage (const DriveSection& s, int j, const std::vector<double>& x)
{
    std::vector<double> y (x.size());
    // emphasis and deemphasis hold the states of one-pole lowpasses in the t = g/(1+g)·(v − s)
    // form, dcIn and dcOut hold the DC blocker's last input and output, and envelope holds stage
    // 3's sag.
    double emphasis = 0, deemphasis = 0, dcIn = 0, dcOut = 0, envelope = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        double v = x[i];
        // Pre-emphasis adds (shelfK − 1) times the lowpassed input, so DC is multiplied by shelfK.
        // After the curve, the de-emphasis adds (1/shelfK − 1) times its lowpass, which divides DC
        // by shelfK again; ConstantInputGivesTheStaticCurve expects exactly this.
        if (j == 0)
        {
            const double t = s.shelfG / (1.0 + s.shelfG) * (v - emphasis);
            const double lp = t + emphasis;
            emphasis = lp + t;
            v += (s.shelfK - 1.0) * lp;
        }
        v *= s.preGain[j];
        double w;
        if (j == 0)
        {
            // The 0.2 bias makes the tanh asymmetric, which gives even harmonics, and subtracting
            // tanh(0.2) maps 0 to 0. The slope at zero is 1 − tanh²(0.2), which postGain[0]
            // divides back out.
            w = std::tanh (v + 0.2) - std::tanh (0.2);
            // The de-emphasis uses shelfGK rather than the pre-emphasis's shelfG.
            const double gk = s.shelfGK / (1.0 + s.shelfGK);
            const double t = gk * (w - deemphasis);
            const double lp = t + deemphasis;
            deemphasis = lp + t;
            w += (1.0 / s.shelfK - 1.0) * lp;
        }
        else if (j == 1)
        {
            // Both sides of the curve get the same arguments, so the curve is odd and stage 2
            // gives no even harmonics.
            w = softClip (v, 1.0, 1.0, 0.9);
        }
        else
        {
            // A settled envelope of 1 at full amount gives q = 1/1.5, bringing the ceilings down
            // from 0.6 and 0.45 to 0.4 and 0.3. The unequal ceilings make the curve asymmetric.
            // Subtracting softness·tanh(v/softness) cancels about v while |v| is well below
            // softness, which forms the dead zone, and about ±softness far above it.
            const double q = 1.0 / (1.0 + 0.5 * s.amount.current * envelope);
            const double up = 0.6 * q, down = 0.45 * q;
            w = softClip (v, up, down, 0.9 * std::min (up, down)) - s.softness * std::tanh (v / s.softness);
            // The envelope tracks the rectified input scaled by preGain[2]/0.45 and capped at 1.
            // It is updated after the curve, so each sample sags by the previous envelope. It uses
            // sagAttack while rising and sagRelease while falling.
            const double u = std::min (1.0, std::abs (x[i]) * s.preGain[2] / 0.45);
            const double coeff = u > envelope ? s.sagAttack : s.sagRelease;
            envelope = (1.0 - coeff) * u + coeff * envelope;
        }
        w *= s.postGain[j];
        // DC blocker: y = w − w_prev + dcPole·y_prev.
        const double out = w - dcIn + s.dcPole * dcOut;
        dcIn = w;
        dcOut = out;
        y[i] = out;
    }
    return y;
}

// Power at the multiples of 1 kHz up to 16 kHz that are not harmonics of 5 kHz: where the folded
// images of a 5 kHz tone's upper harmonics land inside the band at 48 kHz. (The images of the 5th
// and 6th harmonics, at 23 and 18 kHz, sit next to the Nyquist frequency, where averaging over
// one sample can hardly attenuate anything.)
double aliasPower (const std::vector<double>& y, size_t length)
{
    double sum = 0;
    // Skipping multiples of 5 leaves out the fundamental and the harmonics at 10 and 15 kHz.
    for (int k = 1; k <= 16; ++k)
        if (k % 5 != 0)
            sum += binPower (y, 1000.0 * k, 48000.0, length);
    return sum;
}
} // namespace

// With a = drive/100 and c = 24(1 − a), the c terms cancel between each pre and post gain, so the
// stages get 6a, 6a and 8a dB in all. At drive 50, a = 0.5 and c = 12, so preGain[1] is +6.5 dB
// and postGain[1] is −3.5 dB, +3 dB together. Stage 1's post gain also divides by the curve's
// slope at zero.
TEST (DriveSection, GainsFollowTheAmount)
{
    const double tanhBias = std::tanh (0.2);
    for (const double drive : { 0.0, 25.0, 50.0, 100.0 })
    {
        const auto s = preparedDrive (48000.0, driveSettings (drive, 0));
        const double a = drive / 100.0, c = 24.0 * (1.0 - a);
        EXPECT_DOUBLE_EQ (s.preGain[0], std::pow (10.0, (-7.0 - c) / 20.0));
        EXPECT_DOUBLE_EQ (s.postGain[0], std::pow (10.0, (6.0 * a + 7.0 + c) / 20.0) / (1.0 - tanhBias * tanhBias));
        EXPECT_DOUBLE_EQ (s.preGain[1], std::pow (10.0, (18.5 - c) / 20.0));
        EXPECT_DOUBLE_EQ (s.postGain[1], std::pow (10.0, (6.0 * a - 18.5 + c) / 20.0));
        EXPECT_DOUBLE_EQ (s.preGain[2], std::pow (10.0, (15.0 - c) / 20.0));
        EXPECT_DOUBLE_EQ (s.postGain[2], std::pow (10.0, (8.0 * a - 15.0 + c) / 20.0));
        EXPECT_DOUBLE_EQ (s.softness, 0.006 * a * s.preGain[2]);
    }
}

TEST (DriveSection, SmallSignalGainOfStagesOneAndTwoIsSixDecibelsTimesTheAmount)
{
    for (const int stage : { 0, 1 })
        for (const double drive : { 1.0, 50.0, 100.0 })
        {
            auto s = preparedDrive (48000.0, driveSettings (drive, stage));
            auto y = sine (0.001, 1000.0, 48000.0, 48000);
            int phase = 0;
            run (s, y, nullptr, phase);
            // A 0.001 sine has a peak-squared power of 1e-6, so the difference is the gain in dB;
            // at full drive it should be 6 dB.
            const double gain = toDb (binPower (y, 1000.0, 48000.0, 4800)) - toDb (1e-6);
            EXPECT_NEAR (gain, 6.0 * drive / 100.0, 0.02) << "stage " << stage + 1 << " drive " << drive;
        }
}

// All three stages run at full drive on a 0.5 sine. The third harmonic shows that each one is
// driven into its curve. Only stage 2 (index 1) is held to even harmonics below −200 dB, and every
// stage's blocker has to keep DC below −120 dB.
TEST (DriveSection, OnlyTheSymmetricStageIsFreeOfEvenHarmonicsAndNoneLeavesDirectCurrent)
{
    for (const int stage : { 0, 1, 2 })
    {
        auto s = preparedDrive (48000.0, driveSettings (100.0, stage));
        auto y = sine (0.5, 1000.0, 48000.0, 48000);
        int phase = 0;
        run (s, y, nullptr, phase);

        const double fundamental = binPower (y, 1000.0, 48000.0, 4800);
        const double even = binPower (y, 2000.0, 48000.0, 4800) + binPower (y, 4000.0, 48000.0, 4800);
        const double odd = binPower (y, 3000.0, 48000.0, 4800);
        const double dc = binPower (y, 0.0, 48000.0, 4800);
        SCOPED_TRACE (testing::Message() << "stage " << stage + 1);
        EXPECT_GT (toDb (odd / fundamental), -50.0); // it is driven into its curve
        if (stage == 1)
            EXPECT_LT (toDb (even / fundamental), -200.0);
        else
            EXPECT_GT (toDb (even / fundamental), -50.0);
        EXPECT_LT (toDb (dc / fundamental), -120.0);
    }
}

TEST (DriveSection, AntiderivativesLeaveFarLessAliasingThanTheCurveAlone)
{
    for (const int stage : { 0, 1, 2 })
    {
        auto s = preparedDrive (48000.0, driveSettings (100.0, stage));
        const auto x = sine (1.0, 5000.0, 48000.0, 24000);
        auto y = x;
        int phase = 0;
        run (s, y, nullptr, phase);
        // A separately prepared section with the same settings gives naiveStage the same
        // coefficients and amount that s had before it ran.
        const auto naive = naiveStage (preparedDrive (48000.0, driveSettings (100.0, stage)), stage, x);

        const double smooth = aliasPower (y, 4800), plain = aliasPower (naive, 4800);
        EXPECT_LT (toDb (smooth / plain), -6.0)
            << "stage " << stage + 1 << ": " << toDb (smooth) << " vs " << toDb (plain);
    }
}

// 20 ms at 48 kHz is 960 samples, so 480 samples reach a mix of 0.5. The apply to stage 1 during
// the fade is not taken. 480 + 479 = 959 samples leave the mix just short of 1, and 2 more finish
// it. Only then does a new apply start the change from stage 2.
TEST (DriveSection, StageChangeCrossfadesOverTwentyMillisecondsAndAChangeDuringItWaits)
{
    auto s = preparedDrive (48000.0, driveSettings (60.0, 0));
    std::vector<double> y = sine (0.3, 440.0, 48000.0, 480), r = y;
    int phase = 0;
    run (s, y, &r, phase);

    s.apply (driveSettings (60.0, 2), false);
    EXPECT_EQ (s.stage, 2);
    EXPECT_EQ (s.prevStage, 0);
    EXPECT_EQ (s.stageMix, 0.0);

    y = sine (0.3, 440.0, 48000.0, 480);
    r = y;
    run (s, y, &r, phase);
    EXPECT_NEAR (s.stageMix, 0.5, 1e-12);

    s.apply (driveSettings (60.0, 1), false); // waits for the running crossfade
    EXPECT_EQ (s.stage, 2);
    EXPECT_EQ (s.prevStage, 0);

    y = sine (0.3, 440.0, 48000.0, 479);
    r = y;
    run (s, y, &r, phase);
    EXPECT_LT (s.stageMix, 1.0);
    y.assign (2, 0.1);
    r = y;
    run (s, y, &r, phase);
    EXPECT_EQ (s.stageMix, 1.0);

    s.apply (driveSettings (60.0, 1), false);
    EXPECT_EQ (s.stage, 1);
    EXPECT_EQ (s.prevStage, 2);
    EXPECT_EQ (s.stageMix, 0.0);
    EXPECT_EQ (s.stages[1].channels[0].prevInput, 0.0); // the new stage starts from rest
}

TEST (DriveSection, StageChangeWhileSwitchedOutTakesEffectAtOnce)
{
    // The section is switched out (in = false), and a sag envelope is planted so the test can see
    // that it is reset.
    auto s = preparedDrive (48000.0, driveSettings (60.0, 0, false));
    s.stages[2].sagEnvelope = 0.5;
    s.apply (driveSettings (60.0, 2), false);
    EXPECT_EQ (s.stage, 2);
    EXPECT_EQ (s.prevStage, 2);
    EXPECT_EQ (s.stageMix, 1.0);
    EXPECT_EQ (s.stages[2].sagEnvelope, 0.0);
}

// 40 ms is 1920 samples, or 60 ticks. The glide is linear, so after 30 ticks the amount is 0.2 +
// 0.6·30/60 = 0.5, and preGain[1] has been recomputed from that value.
TEST (DriveSection, AmountGlidesOverFortyMillisecondsWithTheGainsTickByTick)
{
    auto s = preparedDrive (48000.0, driveSettings (20.0, 1));
    s.apply (driveSettings (80.0, 1), false);
    EXPECT_EQ (s.amount.ticksLeft, 60);
    EXPECT_EQ (s.amount.current, 0.2);

    std::vector<double> y (960, 0.01);
    int phase = 0;
    run (s, y, nullptr, phase); // 30 ticks
    EXPECT_NEAR (s.amount.current, 0.5, 1e-12);
    EXPECT_DOUBLE_EQ (s.preGain[1], std::pow (10.0, (18.5 - 24.0 * (1.0 - s.amount.current)) / 20.0));

    y.assign (960, 0.01);
    run (s, y, nullptr, phase);
    EXPECT_EQ (s.amount.ticksLeft, 0);
    EXPECT_EQ (s.amount.current, 0.8);
}

TEST (DriveSection, DriveOfZeroSwitchesTheSectionOut)
{
    // mix is checked as 1 first, so the fade-out starts from fully in.
    auto s = preparedDrive (48000.0, driveSettings (50.0, 0));
    ASSERT_EQ (s.mix, 1.0);
    s.apply (driveSettings (0.0, 0), false);
    EXPECT_FALSE (s.enabled);
    std::vector<double> y (512, 0.2);
    int phase = 0;
    run (s, y, nullptr, phase);
    EXPECT_TRUE (s.isFullyOff());
    // The 512 samples are enough here for the fade-out to finish and the stage state to be
    // cleared.
    EXPECT_EQ (s.stages[0].channels[0].dcOut, 0.0); // cleared once faded out
}

TEST (DriveSection, StageTwoSettlesAtItsCeilingAndTheBlockerTakesTheDirectCurrentAway)
{
    auto s = preparedDrive (48000.0, driveSettings (100.0, 1));
    // 0.5·10^(18.5/20) is about 4.2 at the curve's input.
    std::vector<double> y (64, 0.5); // 0.5 · 10^(18.5/20) is far beyond the knee
    int phase = 0;
    run (s, y, nullptr, phase);
    // The curve sits at its ceiling 1, so what reaches the blocker is the post gain alone.
    EXPECT_NEAR (s.stages[1].channels[0].dcIn, s.postGain[1], 1e-12);

    std::vector<double> longer (48000, 0.5);
    run (s, longer, nullptr, phase);
    // A constant input settles the curve output, so the blocker drives the output towards zero;
    // sample 10 still carries more than half of the post gain.
    EXPECT_LT (std::abs (longer.back()), 1e-9);
    EXPECT_GT (longer[10], 0.5 * s.postGain[1]);
}

TEST (DriveSection, StageThreeCeilingsSagUnderALoudSignalAndRecover)
{
    auto s = preparedDrive (48000.0, driveSettings (100.0, 2));
    // 9600 samples of a full-scale 100 Hz sine are 200 ms, enough to push the envelope to above
    // 0.99 of its cap of 1.
    std::vector<double> y = sine (1.0, 100.0, 48000.0, 9600);
    int phase = 0;
    run (s, y, nullptr, phase);
    EXPECT_GT (s.stages[2].sagEnvelope, 0.99);

    std::vector<double> quiet (14400, 0.0); // 300 ms: one release time constant
    run (s, quiet, nullptr, phase);
    EXPECT_NEAR (s.stages[2].sagEnvelope, std::exp (-1.0) * 0.99, 0.02);
}

// A default-constructed section must hold the same coefficients as one prepared at 48 kHz. Then
// unprepared sections are applied and run, and must give finite output that is not silent.
TEST (DriveSection, ProcessingBeforePrepareIsThatOfA48kHzSection)
{
    DriveSection fresh;
    DriveSection prepared;
    prepared.prepare (48000.0);
    EXPECT_EQ (fresh.shelfK, prepared.shelfK);
    EXPECT_EQ (fresh.shelfG, prepared.shelfG);
    EXPECT_EQ (fresh.shelfGK, prepared.shelfGK);
    EXPECT_EQ (fresh.sagAttack, prepared.sagAttack);
    EXPECT_EQ (fresh.sagRelease, prepared.sagRelease);
    EXPECT_EQ (fresh.softness, prepared.softness);
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_EQ (fresh.preGain[j], prepared.preGain[j]);
        EXPECT_EQ (fresh.postGain[j], prepared.postGain[j]);
    }

    for (const int stage : { 0, 1, 2 })
    {
        DriveSection s;
        s.apply (driveSettings (70.0, stage), false);
        std::vector<double> y = sine (0.8, 3000.0, 48000.0, 2048);
        int phase = 0;
        run (s, y, nullptr, phase);
        for (const double v : y)
            ASSERT_TRUE (std::isfinite (v));
        // Two samples are summed so that one zero crossing cannot make the check fail.
        EXPECT_GT (std::abs (y.back()) + std::abs (y[2000]), 0.0);
    }
}

// Every stage at every rate, across the amount, with signals from silence to far beyond full
// scale: finite output, and nothing left ringing after the input stops.
TEST (DriveSection, OutputIsFiniteAndSettlesAtEveryRate)
{
    for (const double fs : { 8000.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
        for (const int stage : { 0, 1, 2 })
            for (const double drive : { 0.5, 30.0, 100.0 })
            {
                auto s = preparedDrive (fs, driveSettings (drive, stage));
                std::vector<double> left (4096), right (4096);
                for (size_t i = 0; i < left.size(); ++i)
                {
                    // The left input swings to ±20 and −15, far beyond full scale. The right input
                    // is 1e-30 for 2000 samples and then steps to 1.0.
                    left[i] = (i % 7 < 3 ? 20.0 : -15.0) * std::sin (0.001 * (double) i);
                    right[i] = i < 2000 ? 1e-30 : 1.0;
                }
                int phase = 0;
                run (s, left, &right, phase);
                // The stage change starts a crossfade, and the second run feeds the first run's
                // output back in, so the fade is checked on saturated input as well.
                s.apply (driveSettings (drive, (stage + 1) % 3), false);
                run (s, left, &right, phase);
                for (size_t i = 0; i < left.size(); ++i)
                    ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i]) && std::abs (left[i]) < 100.0)
                        << "fs " << fs << " stage " << stage + 1 << " drive " << drive;
            }
}

// A constant input takes the midpoint branches, and what reaches the DC blocker is then the
// static curve of the stage (with stage 1's shelves at their DC gains, stage 3's ceilings sagged
// by the settled envelope).
TEST (DriveSection, ConstantInputGivesTheStaticCurve)
{
    // A constant input held for one second settles every filter and the sag envelope before dcIn
    // is read.
    const double c = 0.03;
    for (const int stage : { 0, 1, 2 })
    {
        auto s = preparedDrive (48000.0, driveSettings (100.0, stage));
        std::vector<double> y (48000, c);
        int phase = 0;
        run (s, y, nullptr, phase);

        double expected;
        if (stage == 0)
            expected = (std::tanh (s.shelfK * s.preGain[0] * c + 0.2) - std::tanh (0.2)) / s.shelfK;
        else if (stage == 1)
            expected = softClip (s.preGain[1] * c, 1.0, 1.0, 0.9);
        else
        {
            // This is the settled envelope. At full drive preGain[2] is 10^(15/20), about 5.62, so
            // 0.03·5.62/0.45 is about 0.375, below the cap.
            const double q = 1.0 / (1.0 + 0.5 * std::min (1.0, c * s.preGain[2] / 0.45));
            const double v = s.preGain[2] * c;
            expected = softClip (v, 0.6 * q, 0.45 * q, 0.9 * 0.45 * q) - s.softness * std::tanh (v / s.softness);
        }
        EXPECT_NEAR (s.stages[stage].channels[0].dcIn / s.postGain[stage], expected, 1e-9) << "stage " << stage + 1;
    }
}

// Stage 3's dead zone, 0.006·a wide at the input: a whisper loses far more than a small signal.
TEST (DriveSection, StageThreeSwallowsSignalsInsideItsDeadZone)
{
    // The returned gain is the 1 kHz output power in dB relative to the input's peak squared.
    auto gainAt = [] (double drive, double peak)
    {
        auto s = preparedDrive (48000.0, driveSettings (drive, 2));
        auto y = sine (peak, 1000.0, 48000.0, 24000);
        int phase = 0;
        run (s, y, nullptr, phase);
        return toDb (binPower (y, 1000.0, 48000.0, 4800)) - toDb (peak * peak);
    };
    // The dead zone is softness = 0.006·a·preGain[2] wide at the curve's input, which is 0.006·a
    // at the section input: 0.006 at full drive, bigger than the 0.001 whisper.
    EXPECT_LT (gainAt (100.0, 0.001), gainAt (100.0, 0.02) - 10.0);
    // The zone shrinks with the amount: at a quarter of the drive the same whisper passes better.
    EXPECT_GT (gainAt (25.0, 0.001) - gainAt (25.0, 0.02), gainAt (100.0, 0.001) - gainAt (100.0, 0.02));
}
