#include "processor/dsp/AutoMakeupTable.h"
#include "processor/dsp/CompSection.h"
#include "processor/dsp/ScalarMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tarnwick;

namespace
{
constexpr double fs = 48000.0;

// A compressor at 48 kHz, switched in and settled at the given settings.
struct Compressor
{
    explicit Compressor (ChannelStripSettings s = makeSettings()) : settings (s)
    {
        comp.prepare (fs);
        comp.apply (settings, true);
        comp.settle();
    }

    static ChannelStripSettings makeSettings()
    {
        ChannelStripSettings s;
        s.compIn = true;
        return s;
    }

    void apply() { comp.apply (settings, false); }

    // Runs a constant-level square wave (period 480 samples) through both channels, sample by
    // sample with the control phase of the global sample count. Returns the last left output.
    double runSquare (double levelDb, int samples)
    {
        const double a = dbToGain (levelDb);
        double last = 0.0;
        for (int i = 0; i < samples; ++i)
        {
            double l = (position++ % 480) < 240 ? a : -a;
            double r = -l;
            if (! comp.isFullyOff()) // as the strip does: a fully-off section is skipped
                comp.process (&l, &r, 1, (int) ((position - 1) % controlInterval));
            last = l;
        }
        return last;
    }

    // Runs a block of the given input (both channels alike) and returns the left output.
    std::vector<double> run (std::vector<double> left)
    {
        std::vector<double> right = left;
        comp.process (left.data(), right.data(), (int) left.size(), (int) (position % controlInterval));
        position += left.size();
        return left;
    }

    ChannelStripSettings settings;
    CompSection comp;
    long long position = 0;
};
} // namespace

//==============================================================================
struct CurveCase
{
    double levelDb;
    double reductionDb;
};

class CompressorStaticCurve : public ::testing::TestWithParam<CurveCase>
{};

TEST_P (CompressorStaticCurve, settlesOnTheCurveForASteadyLevel)
{
    const auto c = GetParam();
    Compressor comp; // threshold -20 dB, ratio 4, attack 10 ms, release 150 ms

    const double out = comp.runSquare (c.levelDb, 48000);

    EXPECT_NEAR (comp.comp.reductionDb, c.reductionDb, 1.0e-9);
    EXPECT_NEAR (std::abs (out), dbToGain (c.levelDb + c.reductionDb), 1.0e-9);
}

INSTANTIATE_TEST_SUITE_P (Threshold20Ratio4, CompressorStaticCurve,
                          ::testing::Values (CurveCase { 0.0, -15.0 }, CurveCase { -10.0, -7.5 },
                                             CurveCase { -17.0, -2.25 }, // the knee's top edge
                                             CurveCase { -20.0, -0.5625 }, CurveCase { -23.0, 0.0 },
                                             CurveCase { -40.0, 0.0 }, CurveCase { -200.0, 0.0 }));

TEST (CompSection, ratioOneChangesNothing)
{
    auto settings = Compressor::makeSettings();
    settings.compRatio = 1.0;
    settings.compThr = -60.0;
    Compressor comp (settings);

    EXPECT_EQ (comp.comp.slope, 0.0);
    for (const double levelDb : { -80.0, -40.0, -6.0, 0.0, 12.0 })
    {
        const double a = dbToGain (levelDb);
        const std::vector<double> in { a, -a, 0.5 * a, a, -0.25 * a };
        for (int block = 0; block < 50; ++block)
            EXPECT_EQ (comp.run (in), in) << levelDb;
        EXPECT_EQ (comp.comp.reductionDb, 0.0);
    }
}

TEST (CompSection, attackAndReleaseAreOnePoleCoefficientsOfTheirTimes)
{
    auto settings = Compressor::makeSettings();
    settings.compAtt = 10.0;
    settings.compRel = 150.0;
    Compressor comp (settings);

    EXPECT_DOUBLE_EQ (comp.comp.attackCoef, std::exp (-1.0 / 480.0));
    EXPECT_DOUBLE_EQ (comp.comp.releaseCoef, std::exp (-1.0 / 7200.0));

    // Deepening moves 1 - attackCoef of the way per sample ...
    comp.runSquare (-10.0, 1);
    EXPECT_NEAR (comp.comp.reductionDb, -7.5 * (1.0 - comp.comp.attackCoef), 1.0e-12);

    // ... recovering, at the release rate.
    comp.runSquare (-10.0, 48000);
    comp.runSquare (-40.0, 1);
    EXPECT_NEAR (comp.comp.reductionDb, -7.5 * comp.comp.releaseCoef, 1.0e-9);

    // Out-of-range times are clamped to 0.1..100 ms and 10..2000 ms.
    comp.settings.compAtt = 0.0;
    comp.settings.compRel = 1.0e6;
    comp.apply();
    EXPECT_DOUBLE_EQ (comp.comp.attackCoef, std::exp (-1.0 / 4.8));
    EXPECT_DOUBLE_EQ (comp.comp.releaseCoef, std::exp (-1.0 / 96000.0));
    comp.settings.compAtt = 1.0e6;
    comp.settings.compRel = 0.0;
    comp.apply();
    EXPECT_DOUBLE_EQ (comp.comp.attackCoef, std::exp (-1.0 / 4800.0));
    EXPECT_DOUBLE_EQ (comp.comp.releaseCoef, std::exp (-1.0 / 480.0));
}

TEST (CompSection, perTickCoefficientsFollowTheRate)
{
    Compressor comp;
    EXPECT_NEAR (comp.comp.smoothCoef, 1.0 - std::exp (-32.0 / 2400.0), 1.0e-15);
    EXPECT_NEAR (comp.comp.averageCoef, 1.0 - std::exp (-1.0 / 3000.0), 1.0e-15);
}

// A manual make-up change glides with a 50 ms time constant per tick, and the applied gain
// moves in a straight line across each 32-sample interval.
TEST (CompSection, makeupGlidesPerTickInLinearSteps)
{
    Compressor comp;
    const double x = 1.0e-3; // -60 dBFS, far below the threshold: no gain reduction
    comp.run (std::vector<double> (64, x));
    EXPECT_DOUBLE_EQ (comp.comp.makeupGain.current, 1.0);

    comp.settings.compMakeup = 6.0;
    comp.apply();
    EXPECT_EQ (comp.comp.makeupGain.current, 1.0); // nothing jumps while the section runs

    const double s = comp.comp.smoothCoef;
    double previousGain = 1.0;
    for (int tick = 1; tick <= 40; ++tick)
    {
        const auto out = comp.run (std::vector<double> (32, x));
        const double smoothed = 6.0 * (1.0 - std::pow (1.0 - s, tick));
        const double target = dbToGain (smoothed);
        ASSERT_NEAR (comp.comp.makeupSmoothed, smoothed, 1.0e-12) << tick;

        for (int i = 0; i < 32; ++i)
            ASSERT_NEAR (out[(size_t) i] / x, previousGain + (target - previousGain) * (i + 1) / 32.0, 1.0e-12)
                << tick << " " << i;
        previousGain = target;
    }

    comp.run (std::vector<double> (48000, x));
    EXPECT_NEAR (20.0 * std::log10 (comp.comp.makeupGain.current), 6.0, 1.0e-7); // e^-20 short
}

TEST (CompSection, switchedInFromFullyOffStartsWithTheMakeupAtItsTarget)
{
    auto settings = Compressor::makeSettings();
    settings.compAuto = true;
    Compressor comp (settings);

    // Some history: gain reduction and loudness statistics.
    comp.runSquare (-6.0, 24000);
    ASSERT_LT (comp.comp.reductionDb, -5.0);
    ASSERT_GT (comp.comp.match.seconds, 0.0);

    comp.settings.compIn = false;
    comp.apply();
    comp.runSquare (-6.0, 960);
    ASSERT_TRUE (comp.comp.isFullyOff());
    EXPECT_EQ (comp.comp.reductionDb, 0.0);

    comp.settings.compIn = true;
    comp.settings.compMakeup = 6.0;
    comp.settings.compThr = -30.0;
    comp.apply();

    const double expected = dbToGain (comp.comp.match.matchDb + autoMakeupTable (-30.0, 4.0) + 6.0);
    EXPECT_DOUBLE_EQ (comp.comp.makeupGain.current, expected);
    EXPECT_DOUBLE_EQ (comp.comp.makeupGain.target, expected);
    EXPECT_EQ (comp.comp.match.seconds, 0.0);
    EXPECT_EQ (comp.comp.match.baselineDb, comp.comp.match.matchDb);

    // Programme below the loudness gate: the make-up does not glide from an old value.
    comp.runSquare (-90.0, 256);
    EXPECT_DOUBLE_EQ (comp.comp.makeupGain.current, expected);
}

TEST (CompSection, monoCompressesOnTheLeftChannelAlone)
{
    Compressor comp;
    double l = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        l = dbToGain (-10.0);
        comp.comp.process (&l, nullptr, 1, i % controlInterval);
    }
    EXPECT_NEAR (comp.comp.reductionDb, -7.5, 1.0e-9);
    EXPECT_NEAR (l, dbToGain (-17.5), 1.0e-9);
}

TEST (CompSection, recoversFromNonFiniteInput)
{
    auto settings = Compressor::makeSettings();
    settings.compAuto = true;
    Compressor comp (settings);
    comp.runSquare (-10.0, 4800);

    const double inf = std::numeric_limits<double>::infinity();
    comp.run ({ inf, -inf, std::numeric_limits<double>::quiet_NaN(), 0.0 });

    const double out = comp.runSquare (-10.0, 96000);
    EXPECT_NEAR (comp.comp.reductionDb, -7.5, 1.0e-6);
    EXPECT_TRUE (std::isfinite (out));
    EXPECT_TRUE (std::isfinite (comp.comp.match.matchDb));
    EXPECT_GT (comp.comp.match.seconds, 1.0); // the loudness measurement runs again
}

// Turning automatic make-up off takes the measured part out at the next tick but keeps it;
// turning it on again restarts the measurement from it and puts it back at the next tick.
TEST (CompSection, automaticMakeupOffAndOnKeepsTheMatchValue)
{
    auto settings = Compressor::makeSettings();
    settings.compAuto = true;
    Compressor comp (settings);
    reseedAutoMatch (comp.comp.match, 5.0);
    comp.runSquare (-90.0, 64); // below the loudness gate: the value holds
    const double table = autoMakeupTable (-20.0, 4.0);
    EXPECT_NEAR (comp.comp.makeupGain.current, dbToGain (5.0 + table), 1.0e-12);

    comp.settings.compAuto = false;
    comp.apply();
    comp.runSquare (-90.0, 32);
    const double s = comp.comp.smoothCoef;
    EXPECT_NEAR (comp.comp.makeupGain.current, dbToGain (table * (1.0 - s)), 1.0e-12) << "match out, table gliding";
    EXPECT_EQ (comp.comp.match.matchDb, 5.0);

    comp.runSquare (-10.0, 4800); // measured programme does not move the value while off
    EXPECT_EQ (comp.comp.match.matchDb, 5.0);
    EXPECT_EQ (comp.comp.match.seconds, 0.0);

    comp.settings.compAuto = true;
    comp.apply();
    EXPECT_EQ (comp.comp.match.baselineDb, 5.0);
    EXPECT_EQ (comp.comp.match.seconds, 0.0);
    const double tableBefore = comp.comp.autoMakeupSmoothed;
    comp.runSquare (-90.0, 32);
    EXPECT_NEAR (comp.comp.makeupGain.current,
                 dbToGain (5.0 + tableBefore + (table - tableBefore) * s + comp.comp.makeupSmoothed), 1.0e-12);
}
