/*
 * Drives a LoudnessMatch with a 1 kHz sine as the dry signal and a fixed-gain copy as the wet
 * signal, then checks the automatic make-up value it settles on. Measurement feeds 32 samples per
 * tick through measure and calls update once per tick. expectedTarget gives the blend from the
 * baseline towards the measured loss as gated time accumulates. The other tests cover silence
 * below the gate, automatic make-up switched off, restart, the ±18 dB clamp, and reseedAutoMatch
 * with finite and non-finite values.
 */
#include "processor/dsp/LoudnessMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarnwick;

namespace
{
constexpr double fs = 48000.0;
// This is the one-pole coefficient per 32-sample tick for a 2 s time constant: 1 - e^(-1/3000),
// about 3.33e-4. expm1 keeps the small result accurate.
const double averageCoef = -std::expm1 (-32.0 / (2.0 * fs));
// The same per-tick coefficient for a 50 ms time constant.
const double smoothCoef = -std::expm1 (-32.0 / (0.05 * fs));

// A loudness match at 48 kHz fed, tick by tick, with a 1 kHz sine and the same sine lowered by
// a fixed amount (what a compressor in steady gain reduction gives), with a fixed table make-up.
struct Measurement
{
    Measurement()
    {
        match.setKWeighting (designKWeighting (fs));
        // restart follows setKWeighting so the measurement starts from cleared state with the new
        // filters.
        match.restart();
    }

    void run (double seconds, double amplitude, double lossDb, double tableMakeupDb, bool autoOn = true)
    {
        // g turns the loss into a linear gain; a 6 dB loss gives about 0.501.
        const double g = std::pow (10.0, -lossDb / 20.0);
        // Whole 32-sample ticks: 2 s at 48 kHz is 3000 ticks.
        const int ticks = (int) std::lround (seconds * fs / 32.0);
        for (int t = 0; t < ticks; ++t)
        {
            for (int i = 0; i < 32; ++i, ++position)
            {
                // position keeps counting across runs, so the sine continues without a jump.
                const double x = amplitude * std::sin (2.0 * M_PI * 1000.0 * (double) position / fs);
                // The right channel is the left negated, and the wet pair is the dry pair times g.
                match.measure (x, -x, g * x, -g * x, true);
            }
            match.update (autoOn, tableMakeupDb, averageCoef, smoothCoef, fs);
        }
    }

    LoudnessMatch match;
    long long position = 0;
};

double expectedTarget (double baselineDb, double measuredDb, double seconds)
{
    // With 2 s of measurement the share is 1 - e^(-1), about 0.632. From a baseline of 0 towards a
    // measured 2 dB, that gives about 1.26 dB.
    const double share = 1.0 - std::exp (-0.5 * seconds);
    return (1.0 - share) * baselineDb + share * measuredDb;
}
} // namespace

// Programme lowered by 6 dB with 4 dB given back by the table: 2 dB are still missing. The
// value is blended in from the baseline as gated audio accumulates.
TEST (LoudnessMatch, blendsFromTheBaselineTowardsTheMeasuredLoss)
{
    for (const double baseline : { 0.0, 7.5 })
    {
        Measurement m;
        reseedAutoMatch (m.match, baseline);

        // A 6 dB loss with 4 dB of table make-up leaves 2 dB as the measured target.
        m.run (2.0, 0.5, 6.0, 4.0);
        EXPECT_NEAR (m.match.seconds, 2.0, 1.0e-9);

        // Silence stops the measurement (once the filters' tail has fallen below the gate);
        // the value then settles on the last target.
        m.run (1.0, 0.0, 6.0, 4.0);
        EXPECT_GE (m.match.seconds, 2.0);
        EXPECT_LT (m.match.seconds, 2.05);
        EXPECT_NEAR (m.match.matchDb, expectedTarget (baseline, 2.0, m.match.seconds), 1.0e-9) << baseline;
        if (baseline == 0.0)
        {
            EXPECT_NEAR (m.match.matchDb, 1.26, 0.02);
        }

        // After 20 more seconds the share is essentially 1, so both baselines end at the measured
        // 2 dB.
        m.run (20.0, 0.5, 6.0, 4.0);
        EXPECT_NEAR (m.match.matchDb, 2.0, 0.001) << baseline;
    }
}

TEST (LoudnessMatch, silenceLeavesTheStatisticsAlone)
{
    Measurement m;
    m.run (1.0, 0.5, 6.0, 4.0);
    m.run (0.1, 0.0, 6.0, 4.0); // let the filters' tail die away
    // The whole object is copied so its statistics can be compared field by field afterwards.
    const LoudnessMatch before = m.match;

    m.run (2.0, 1.0e-5, 6.0, 4.0); // -100 dBFS: below the gate
    EXPECT_EQ (m.match.seconds, before.seconds);
    EXPECT_EQ (m.match.dryMean, before.dryMean);
    EXPECT_EQ (m.match.wetMean, before.wetMean);
    EXPECT_EQ (m.match.autoMean, before.autoMean);
    EXPECT_EQ (m.match.weightMean, before.weightMean);
    EXPECT_EQ (m.match.count, 0);
}

TEST (LoudnessMatch, withAutomaticMakeupOffNothingMoves)
{
    Measurement m;
    reseedAutoMatch (m.match, 3.0);
    m.run (2.0, 0.5, 6.0, 4.0, false);

    // With auto off, the reseeded 3 dB stays, and neither the sums nor the counters accumulate.
    EXPECT_EQ (m.match.matchDb, 3.0);
    EXPECT_EQ (m.match.seconds, 0.0);
    EXPECT_EQ (m.match.drySum, 0.0);
    EXPECT_EQ (m.match.count, 0);
}

TEST (LoudnessMatch, restartKeepsTheValueAsTheNewBaseline)
{
    Measurement m;
    m.run (3.0, 0.5, 6.0, 0.0);
    const double value = m.match.matchDb;
    // A 6 dB loss with no make-up pulls the value above 3 dB within 3 s.
    ASSERT_GT (value, 3.0);

    m.match.restart();
    EXPECT_EQ (m.match.matchDb, value);
    EXPECT_EQ (m.match.baselineDb, value);
    EXPECT_EQ (m.match.seconds, 0.0);
    EXPECT_EQ (m.match.dryState[0].shelf1, 0.0);
    EXPECT_EQ (m.match.wetState[1].highPass2, 0.0);
}

TEST (LoudnessMatch, theValueStaysWithinEighteenDb)
{
    Measurement m;
    m.run (20.0, 0.5, 40.0, 0.0);
    // A 40 dB loss would ask for 40 dB, but the value stops at 18.
    EXPECT_NEAR (m.match.matchDb, 18.0, 1.0e-6);
    EXPECT_LE (m.match.matchDb, 18.0);
}

//==============================================================================
struct ReseedCase
{
    // restored is the value passed to reseedAutoMatch, and held is the value expected after it is
    // clamped to ±18 dB.
    double restored;
    double held;
};

class ReseedAutoMatch : public ::testing::TestWithParam<ReseedCase>
{};

TEST_P (ReseedAutoMatch, restartsFromTheRestoredValueClampedToEighteenDb)
{
    Measurement m;
    m.run (1.0, 0.5, 6.0, 4.0);
    ASSERT_GT (m.match.seconds, 0.0);

    reseedAutoMatch (m.match, GetParam().restored);

    // Reseeding sets both the value and the baseline, and clears the elapsed time, the means and
    // the filter states.
    EXPECT_EQ (m.match.matchDb, GetParam().held);
    EXPECT_EQ (m.match.baselineDb, GetParam().held);
    EXPECT_EQ (m.match.seconds, 0.0);
    EXPECT_EQ (m.match.dryMean[1], 0.0);
    EXPECT_EQ (m.match.dryState[0].shelf1, 0.0);
}

INSTANTIATE_TEST_SUITE_P (Values, ReseedAutoMatch,
                          ::testing::Values (ReseedCase { 7.5, 7.5 }, ReseedCase { 25.0, 18.0 },
                                             ReseedCase { -25.0, -18.0 }, ReseedCase { 0.0, 0.0 },
                                             ReseedCase { -18.0, -18.0 }));

TEST (ReseedAutoMatch, aValueThatIsNotFiniteChangesNothing)
{
    for (const double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity() })
    {
        Measurement m;
        m.run (1.0, 0.5, 6.0, 4.0);
        // A non-finite value must leave the object exactly as this copy shows it.
        const LoudnessMatch before = m.match;

        reseedAutoMatch (m.match, bad);

        EXPECT_EQ (m.match.matchDb, before.matchDb);
        EXPECT_EQ (m.match.baselineDb, before.baselineDb);
        EXPECT_EQ (m.match.seconds, before.seconds);
        EXPECT_EQ (m.match.dryMean, before.dryMean);
    }
}
