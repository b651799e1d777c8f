/*
 * Checks readSettings, which turns raw parameter values into a ChannelStripSettings. It works from
 * a plain float array or from an array of pointers to atomics that it reads through. Index
 * parameters are rounded half to even and clamped. Switches are on only above one half. A
 * non-finite value falls back to that parameter's default. With all defaults the result must equal
 * a default-built ChannelStripSettings.
 */
#include "processor/ChannelStripSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Copies each rawParameters default in order, so index i holds the default of RawParameter i.
std::array<float, numParameters> defaults()
{
    std::array<float, numParameters> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = rawParameters[i].defaultValue;
    return values;
}

// All parameters sit at their defaults except the one given. The atomics live only for this call,
// which is long enough because readSettings returns values, not the pointers.
ChannelStripSettings readWith (RawParameter which, float value)
{
    auto values = defaults();
    values[which] = value;

    std::array<std::atomic<float>, numParameters> atomics;
    RawParameterValues raw {};
    for (size_t i = 0; i < values.size(); ++i)
    {
        atomics[i].store (values[i]);
        raw[i] = &atomics[i];
    }
    return readSettings (raw);
}
} // namespace

TEST (ReadSettings, DefaultsMatchTheSnapshotDefaults)
{
    const ChannelStripSettings expected;
    const auto s = readSettings (defaults());
    EXPECT_EQ (s.inputDb, expected.inputDb);
    EXPECT_EQ (s.fader, expected.fader);
    EXPECT_EQ (s.order, expected.order);
    EXPECT_EQ (s.hpf, expected.hpf);
    EXPECT_EQ (s.lpf, expected.lpf);
    EXPECT_EQ (s.gateThr, expected.gateThr);
    EXPECT_EQ (s.gateRange, expected.gateRange);
    EXPECT_EQ (s.gateAtt, expected.gateAtt);
    EXPECT_EQ (s.gateHold, expected.gateHold);
    EXPECT_EQ (s.gateRel, expected.gateRel);
    for (int band = 0; band < 4; ++band)
    {
        EXPECT_EQ (s.eqFreq[band], expected.eqFreq[band]);
        EXPECT_EQ (s.eqGain[band], expected.eqGain[band]);
    }
    EXPECT_EQ (s.compThr, expected.compThr);
    EXPECT_EQ (s.compRatio, expected.compRatio);
    EXPECT_EQ (s.compAtt, expected.compAtt);
    EXPECT_EQ (s.compRel, expected.compRel);
    EXPECT_FALSE (s.driveIn || s.filtIn || s.gateIn || s.eqIn || s.compIn || s.compAuto || s.eqLfBell || s.eqHfBell);
}

// 0.5 rounds to 0, 1.5 and 2.5 to 2, and 1.49 to 1. The order clamps to 0..119 and the drive stage
// to 0..2, so 118.5 gives order 118 (even) and stage 2, and 1e9 gives order 119.
TEST (ReadSettings, RoundsIndicesHalfToEvenAndClamps)
{
    const struct
    {
        float raw;
        int order;
        int stage;
    } cases[] = {
        { 0.5f, 0, 0 },  { 1.5f, 2, 2 },    { 2.5f, 2, 2 },      { 1.49f, 1, 1 },
        { -3.0f, 0, 0 }, { 118.5f, 118, 2 }, { 1.0e9f, 119, 2 }, { -1.0e30f, 0, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (readWith (rawOrder, c.raw).order, c.order) << c.raw;
        EXPECT_EQ (readWith (rawDriveStage, c.raw).driveStage, c.stage) << c.raw;
    }
}

// Exactly 0.5 is off; the smallest step above it is on.
TEST (ReadSettings, SwitchesAreOnAboveOneHalf)
{
    EXPECT_FALSE (readWith (rawGateIn, 0.5f).gateIn);
    EXPECT_TRUE (readWith (rawGateIn, 0.5001f).gateIn);
    EXPECT_TRUE (readWith (rawCompAuto, 1.0f).compAuto);
    EXPECT_TRUE (readWith (rawEqHfBell, 1.0f).eqHfBell);
}

// Each parameter's default is expected: input 0 dB, fader 0.75, order and stage 0, low-pass 25000,
// the third EQ band 2500, ratio 4, compressor out.
TEST (ReadSettings, NonFiniteValuesFallBackToTheParameterDefault)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (const float v : bad)
    {
        EXPECT_EQ (readWith (rawInput, v).inputDb, 0.0);
        EXPECT_EQ (readWith (rawFader, v).fader, 0.75);
        EXPECT_EQ (readWith (rawOrder, v).order, 0);
        EXPECT_EQ (readWith (rawDriveStage, v).driveStage, 0);
        EXPECT_EQ (readWith (rawLpf, v).lpf, 25000.0);
        EXPECT_EQ (readWith (rawEqHmfFreq, v).eqFreq[2], 2500.0);
        EXPECT_EQ (readWith (rawCompRatio, v).compRatio, 4.0);
        EXPECT_FALSE (readWith (rawCompIn, v).compIn);
    }
}
