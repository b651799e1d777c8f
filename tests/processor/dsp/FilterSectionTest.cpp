/*
 * Exercises the high-pass/low-pass filter section through prepared instances and measures its
 * steady-state response with a correlation helper. The run helper feeds stereo buffers in
 * 256-sample chunks and carries a control phase modulo 32. The glide tests count that phase as
 * ticks of 32 samples, so 960 samples are 30 ticks. Tests cover −3 dB at the cut-off, behaviour at
 * 0 Hz, Butterworth slopes, the off positions below 25 Hz and above 20 kHz, switching and fading,
 * the logarithmic cut-off glide, and stability at every rate.
 */
#include "processor/dsp/FilterSection.h"

#include "processor/dsp/ScalarMaths.h"
#include "tests/support/PreparedSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tarnwick;

namespace
{
// Only the filter fields are set; the rest of the strip settings keep their defaults.
ChannelStripSettings filterSettings (double hpf, double lpf, bool in = true)
{
    ChannelStripSettings s;
    s.filtIn = in;
    s.hpf = hpf;
    s.lpf = lpf;
    return s;
}

FilterSection preparedFilters (double fs, const ChannelStripSettings& settings)
{
    return preparedSection<FilterSection> (fs, settings);
}

// Runs a stereo signal through the section in 256-sample chunks, keeping the control phase.
void run (FilterSection& section, std::vector<double>& left, std::vector<double>& right, int& phase)
{
    // Full 256-sample chunks leave the phase unchanged modulo 32, so only a shorter final chunk
    // shifts it. The caller's phase then carries over into later runs.
    for (size_t done = 0; done < left.size(); done += 256)
    {
        const int n = (int) std::min<size_t> (256, left.size() - done);
        section.process (left.data() + done, right.data() + done, n, phase);
        phase = (phase + n) % 32;
    }
}

// Steady-state gain of the section at f in dB, measured by correlation over whole periods.
double gainDb (FilterSection section, double f, double fs)
{
    const int settle = (int) fs; // one second
    // About half a second of whole periods, at least one; at 1000 Hz and 48 kHz that is 500
    // periods over 24000 samples.
    const int periods = std::max (1, (int) std::round (f * 0.5));
    const int length = (int) std::round (periods * fs / f);
    // right is copied from left so both channels carry the same sine. The section is taken by
    // value, so the caller's filter state is left as it was.
    std::vector<double> left ((size_t) (settle + length)), right;
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = std::sin (2.0 * pi * f * (double) i / fs);
    right = left;
    int phase = 0;
    run (section, left, right, phase);

    // Over whole periods, correlating with cos and sin gives two quadrature sums whose combined
    // size is amplitude·length/2. 2·sqrt(c²+s²)/length therefore recovers the output amplitude
    // whatever its phase, and with an input of amplitude one that is the gain.
    double c = 0, s = 0;
    for (int i = 0; i < length; ++i)
    {
        const double t = 2.0 * pi * f * (double) (settle + i) / fs;
        c += left[(size_t) (settle + i)] * std::cos (t);
        s += left[(size_t) (settle + i)] * std::sin (t);
    }
    // Both channels were fed the same signal and must come out identical.
    EXPECT_EQ (left, right);
    return 20.0 * std::log10 (2.0 * std::sqrt (c * c + s * s) / length);
}

bool polesInside (const BiquadCoefficients& c)
{
    return std::abs (c.a2) < 1.0 && std::abs (c.a1) < 1.0 + c.a2;
}

const double sampleRates[] = { 8000.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };
} // namespace

TEST (FilterSection, EachFilterIsThreeDecibelsDownAtItsCutOff)
{
    struct Case
    {
        double fs, hpf, lpf, probe;
    };
    // -3.0103 dB is 10·log10(0.5), half power. In each case the other filter sits at an off
    // position (hpf 20 or lpf 25000), so only one filter is measured.
    const Case cases[] = {
        { 48000.0, 25.0, 25000.0, 25.0 },     { 48000.0, 100.0, 25000.0, 100.0 },  { 44100.0, 3150.0, 25000.0, 3150.0 },
        { 96000.0, 1000.0, 25000.0, 1000.0 }, { 48000.0, 20.0, 160.0, 160.0 },     { 48000.0, 20.0, 2000.0, 2000.0 },
        { 44100.0, 20.0, 12000.0, 12000.0 },  { 48000.0, 20.0, 20000.0, 20000.0 }, { 192000.0, 20.0, 20000.0, 20000.0 },
    };
    for (const auto& tc : cases)
    {
        const auto section = preparedFilters (tc.fs, filterSettings (tc.hpf, tc.lpf));
        EXPECT_NEAR (gainDb (section, tc.probe, tc.fs), -3.0103, 0.001)
            << "fs " << tc.fs << " hpf " << tc.hpf << " lpf " << tc.lpf;
    }
}

TEST (FilterSection, HighPassPassesNoDirectCurrentAndLowPassPassesItWhole)
{
    for (const double hpf : { 25.0, 400.0, 3150.0 })
    {
        // The high-pass numerator sums to exactly zero, a zero at z = 1, and in state-variable
        // form m0 + m2 cancels exactly as well. The low-pass has unity gain at 0 Hz to 1e-12.
        const auto bq = designPassBiquad (true, hpf, 48000.0);
        EXPECT_EQ (bq.b0 + bq.b1 + bq.b2, 0.0);
        const auto svf = toSvfCoefficients (bq);
        EXPECT_EQ (svf.m0 + svf.m2, 0.0);
    }
    for (const double lpf : { 160.0, 5000.0, 20000.0 })
    {
        const auto bq = designPassBiquad (false, lpf, 44100.0);
        EXPECT_NEAR ((bq.b0 + bq.b1 + bq.b2) / (1.0 + bq.a1 + bq.a2), 1.0, 1e-12);
    }

    // One second of constant 1.0 through a 100 Hz high-pass must decay below 1e-12.
    auto section = preparedFilters (48000.0, filterSettings (100.0, 25000.0));
    std::vector<double> left (48000, 1.0), right (48000, 1.0);
    int phase = 0;
    run (section, left, right, phase);
    EXPECT_LT (std::abs (left.back()), 1e-12);
}

TEST (FilterSection, PassBandAndStopBandFollowTheButterworthResponse)
{
    // 12 dB per octave: an octave past the cut-off is 10·log10 (1 + 2^4) = 12.30 dB down.
    const auto hp = preparedFilters (48000.0, filterSettings (400.0, 25000.0));
    EXPECT_NEAR (gainDb (hp, 200.0, 48000.0), -12.304, 0.01);
    EXPECT_NEAR (gainDb (hp, 8000.0, 48000.0), 0.0, 0.01);
    const auto lp = preparedFilters (48000.0, filterSettings (20.0, 4000.0));
    EXPECT_NEAR (gainDb (lp, 8000.0, 48000.0), -12.304, 0.05);
    EXPECT_NEAR (gainDb (lp, 100.0, 48000.0), 0.0, 0.01);
}

TEST (FilterSection, OffPositionsTakeEachFilterOut)
{
    struct Case
    {
        double hpf, lpf;
        bool enabled, hpOn, lpOn;
    };
    // hpf under 25 Hz and lpf over 20000 Hz each take a filter out. With both out, the section is
    // disabled even though filtIn is set. Right after preparation each mix is already at its end
    // value.
    const Case cases[] = {
        { 24.9, 20001.0, false, false, false },
        { 25.0, 20001.0, true, true, false },
        { 24.9, 20000.0, true, false, true },
        { 25.0, 20000.0, true, true, true },
    };
    for (const auto& tc : cases)
    {
        const auto section = preparedFilters (48000.0, filterSettings (tc.hpf, tc.lpf));
        EXPECT_EQ (section.enabled, tc.enabled);
        EXPECT_EQ (section.hpFilter.on, tc.hpOn);
        EXPECT_EQ (section.lpFilter.on, tc.lpOn);
        EXPECT_EQ (section.hpFilter.mix, tc.hpOn ? 1.0 : 0.0);
        EXPECT_EQ (section.lpFilter.mix, tc.lpOn ? 1.0 : 0.0);
    }

    // Taking the low-pass out while the high-pass stays fades it inside the section, and then
    // the signal is exactly the high-pass alone.
    auto section = preparedFilters (48000.0, filterSettings (100.0, 1000.0));
    // After 960 samples (30 ticks) the removed low-pass has faded out and its state is cleared,
    // while the section mix stays at 1.
    section.apply (filterSettings (100.0, 25000.0), false);
    std::vector<double> left (960), right (960);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = std::sin (0.3 * (double) i);
    int phase = 0;
    run (section, left, right, phase);
    EXPECT_EQ (section.mix, 1.0);
    EXPECT_EQ (section.lpFilter.mix, 0.0);
    EXPECT_EQ (section.lpFilter.state[0].ic1eq, 0.0);

    // A fresh high-pass-only section given the same high-pass state must then produce
    // bit-identical output, showing the faded low-pass leaves no trace.
    auto hpOnly = preparedFilters (48000.0, filterSettings (100.0, 25000.0));
    std::vector<double> a (256, 0.5), b (256, 0.5), c = a, d = b;
    hpOnly.hpFilter.state[0] = section.hpFilter.state[0];
    hpOnly.hpFilter.state[1] = section.hpFilter.state[1];
    int p1 = phase, p2 = phase;
    run (section, a, b, p1);
    run (hpOnly, c, d, p2);
    EXPECT_EQ (a, c);
}

TEST (FilterSection, FilterInWithBothFiltersOffSwitchesTheSectionOut)
{
    // Moving hpf to 20 Hz while lpf is already off leaves nothing to filter. The section disables
    // itself, fades its mix to zero within 512 samples, reports fully off and clears the high-pass
    // state.
    auto section = preparedFilters (48000.0, filterSettings (200.0, 25000.0));
    ASSERT_EQ (section.mix, 1.0);
    section.apply (filterSettings (20.0, 25000.0), false);
    EXPECT_FALSE (section.enabled);
    std::vector<double> left (512, 0.25), right (512, 0.25);
    int phase = 0;
    run (section, left, right, phase);
    EXPECT_EQ (section.mix, 0.0);
    EXPECT_TRUE (section.isFullyOff());
    EXPECT_EQ (section.hpFilter.state[0].ic1eq, 0.0);
}

TEST (FilterSection, CutOffGlidesOnALogScaleOverFortyMilliseconds)
{
    auto section = preparedFilters (48000.0, filterSettings (100.0, 25000.0));
    section.apply (filterSettings (1000.0, 25000.0), false);
    // 40 ms at 48 kHz is 1920 samples, which at 32 samples per tick is 60 ticks.
    ASSERT_EQ (section.hpFilter.logFreq.ticksLeft, 60);

    std::vector<double> left (960), right (960);
    int phase = 0;
    run (section, left, right, phase); // 30 ticks
    // Halfway through a ramp in log frequency the cut-off is the geometric mean, sqrt(100·1000) ≈
    // 316.2 Hz, not the arithmetic 550 Hz.
    EXPECT_NEAR (std::exp (section.hpFilter.logFreq.current), std::sqrt (100.0 * 1000.0), 1e-9);

    // The coefficients follow the ramp tick by tick.
    const auto expected = toSvfCoefficients (
        designPassBiquad (true, std::exp (section.hpFilter.logFreq.current), 48000.0));
    EXPECT_EQ (section.hpFilter.coeffs.m0, expected.m0);
    EXPECT_EQ (section.hpFilter.coeffs.a1, expected.a1);

    std::vector<double> rest (960), restR (960);
    run (section, rest, restR, phase);
    EXPECT_EQ (section.hpFilter.logFreq.ticksLeft, 0);
    // After all 60 ticks the log cut-off lands exactly on log(1000).
    EXPECT_EQ (section.hpFilter.logFreq.current, std::log (1000.0));
}

TEST (FilterSection, SwitchingInFromFullyOffTakesTheCurrentCutOffsAtOnce)
{
    // Prepared with filtIn false and given nonzero state, so switching in must clear it.
    auto section = preparedFilters (48000.0, filterSettings (100.0, 5000.0, false));
    section.hpFilter.state[0] = { 0.5, 0.25 };
    // Switching in from fully off jumps both cut-offs with no glide and sets both filter mixes to
    // 1, while the section mix alone ramps up from 0.
    section.apply (filterSettings (800.0, 3000.0), false);
    EXPECT_EQ (section.hpFilter.logFreq.current, std::log (800.0));
    EXPECT_EQ (section.lpFilter.logFreq.current, std::log (3000.0));
    EXPECT_EQ (section.hpFilter.logFreq.ticksLeft, 0);
    EXPECT_EQ (section.hpFilter.mix, 1.0);
    EXPECT_EQ (section.lpFilter.mix, 1.0);
    EXPECT_EQ (section.hpFilter.state[0].ic1eq, 0.0);
    EXPECT_EQ (section.mix, 0.0); // the section itself still fades in
}

// Every cut-off either filter can take, at every rate, including a low-pass at or beyond the
// Nyquist frequency of the low rates: stable designs and finite output.
TEST (FilterSection, DesignsAreStableAndFiniteAtEveryRate)
{
    for (const double fs : sampleRates)
    {
        for (int i = 0; i <= 60; ++i)
        {
            // 61 log-spaced cut-offs for each filter: hpf from 25 to 3150 Hz, lpf from 160 to
            // 20000 Hz. At the three lowest rates the upper lpf values reach or pass Nyquist.
            const double hpf = 25.0 * std::pow (3150.0 / 25.0, i / 60.0);
            const double lpf = 160.0 * std::pow (20000.0 / 160.0, i / 60.0);
            for (const auto& bq : { designPassBiquad (true, hpf, fs), designPassBiquad (false, lpf, fs) })
            {
                ASSERT_TRUE (polesInside (bq)) << "fs " << fs << " hpf " << hpf << " lpf " << lpf;
                ASSERT_TRUE (std::isfinite (bq.b0) && std::isfinite (bq.b1) && std::isfinite (bq.b2));
            }
        }

        auto section = preparedFilters (fs, filterSettings (25.0, 20000.0));
        std::vector<double> left (4096), right (4096);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = (i & 1) ? 1.0 : -1.0;
        int phase = 0;
        run (section, left, right, phase);
        section.apply (filterSettings (3150.0, 160.0), false); // glide across the whole range
        run (section, left, right, phase);
        for (const double v : left)
            ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 4.0) << "fs " << fs;
    }

    // Beyond the Nyquist frequency the low-pass is the one designed at it.
    const auto beyond = designPassBiquad (false, 20000.0, 16000.0);
    const auto atNyquist = designPassBiquad (false, 8000.0, 16000.0);
    EXPECT_EQ (beyond.b0, atNyquist.b0);
    EXPECT_EQ (beyond.a1, atNyquist.a1);
}
