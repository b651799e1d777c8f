/*
 * Checks autoMakeupTable, which gives a make-up gain in dB for a compressor threshold and ratio by
 * interpolating a table. The threshold is interpolated linearly and the ratio on a log scale, with
 * inputs clamped to the table's edges. The examples pin exact table values, and the property tests
 * check zero edges, monotonic growth and non-finite input.
 */
#include "processor/dsp/AutoMakeupTable.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarnwick;

namespace
{
// One lookup: the threshold in dB, the ratio, and the gain in dB it must give.
struct TableCase
{
    double thresholdDb;
    double ratio;
    double expectedDb;
};

class AutoMakeupTableReads : public ::testing::TestWithParam<TableCase>
{};
} // namespace

TEST_P (AutoMakeupTableReads, interpolatesBetweenRowsAndColumns)
{
    const auto& c = GetParam();
    // The 1e-9 tolerance means table values and midpoints must come out exactly, not merely close.
    EXPECT_NEAR (autoMakeupTable (c.thresholdDb, c.ratio), c.expectedDb, 1.0e-9);
}

INSTANTIATE_TEST_SUITE_P (
    Examples, AutoMakeupTableReads,
    ::testing::Values (TableCase { -20.0, 4.0, 4.251 },
                       // Half-way between rows 2 and 3 on the log scale, half-way between columns.
                       TableCase { -22.5, std::sqrt (6.0), (4.959 + 2.859 + 6.58 + 3.79) / 4.0 },
                       TableCase { -100.0, 50.0, 41.648 }, // clamped to ratio 20 at -60 dB
                       TableCase { -60.0, 1.5, 14.696 },   // a row value reads that row exactly
                       TableCase { -60.0, 20.0, 41.648 }, TableCase { -5.0, 12.0, 0.012 }, TableCase { 0.0, 1.0, 0.0 },
                       TableCase { 10.0, 0.5, 0.0 }, TableCase { -60.0, 1.0, 0.0 }, TableCase { 0.0, 20.0, 0.0 }));

// The mean of the four corners, (4.959 + 2.859 + 6.58 + 3.79) / 4 = 18.188 / 4, is 4.547 to three
// places.
TEST (AutoMakeupTable, theWorkedExampleRoundsToItsPublishedValue)
{
    EXPECT_NEAR (autoMakeupTable (-22.5, std::sqrt (6.0)), 4.547, 0.0005);
}

// The table's ratio-1 edge and threshold-0 edge must read exactly 0 everywhere along them, not
// just near 0.
TEST (AutoMakeupTable, isZeroAtRatioOneAndAtThresholdZero)
{
    for (double thr = -60.0; thr <= 0.0; thr += 2.5)
        EXPECT_EQ (autoMakeupTable (thr, 1.0), 0.0) << thr;
    for (double ratio = 1.0; ratio <= 20.0; ratio *= 1.25)
        EXPECT_EQ (autoMakeupTable (0.0, ratio), 0.0) << ratio;
}

// In 1 dB threshold steps and 10% ratio steps across the table, more compression never gives less
// make-up.
TEST (AutoMakeupTable, neverShrinksWithRatioOrFallingThreshold)
{
    for (double thr = -60.0; thr < 0.0; thr += 1.0)
        for (double ratio = 1.1; ratio < 20.0; ratio *= 1.1)
        {
            EXPECT_GE (autoMakeupTable (thr, ratio * 1.1), autoMakeupTable (thr, ratio)) << thr << " " << ratio;
            EXPECT_GE (autoMakeupTable (thr - 1.0, ratio), autoMakeupTable (thr, ratio)) << thr << " " << ratio;
        }
}

TEST (AutoMakeupTable, nonFiniteArgumentsGiveAFiniteValue)
{
    EXPECT_TRUE (std::isfinite (autoMakeupTable (std::nan (""), std::nan (""))));
    // -inf and +inf clamp to the -60 dB, ratio-20 corner, which is the table's largest value.
    EXPECT_NEAR (autoMakeupTable (-HUGE_VAL, HUGE_VAL), 41.648, 1.0e-9);
}
