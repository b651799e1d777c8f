/*
 * Checks readSettings on a raw parameter array. Every parameter is held at its table default
 * except the one under test, and each is passed by pointer to an atomic. Index parameters round
 * half to even and clamp, switches turn on only above 0.5, and non-finite values fall back to the
 * parameter's default.
 */
#include "processor/dsp/ChannelStripSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

using namespace tarnwick;

namespace
{
std::array<float, numParameters> defaults()
{
    std::array<float, numParameters> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = parameterTable[i].defaultValue;
    return values;
}

size_t indexOf (const char* id)
{
    for (size_t i = 0; i < std::size (parameterTable); ++i)
        if (std::string_view (parameterTable[i].id) == id)
            return i;
    // An unknown id records a failure but returns 0, so the test goes on writing the first
    // parameter.
    ADD_FAILURE() << "no parameter " << id;
    return 0;
}

ChannelStripSettings readWith (const char* id, float value)
{
    auto values = defaults();
    values[indexOf (id)] = value;

    // raw holds only pointers into these atomics, so they must stay alive until readSettings
    // returns.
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

TEST (ReadSettings, RoundsIndicesHalfToEvenAndClamps)
{
    const struct
    {
        float raw;
        int order;
        int stage;
    } cases[] = {
        { 0.5f, 0, 0 },  { 1.5f, 2, 2 },     { 2.5f, 2, 2 },     { 1.49f, 1, 1 },
        { -3.0f, 0, 0 }, { 118.5f, 118, 2 }, { 1.0e9f, 119, 2 }, { -1.0e30f, 0, 0 },
    };
    for (const auto& c : cases)
    {
        // 1.5 and 2.5 both give 2 and 118.5 gives 118, because ties go to even. Order clamps to
        // 0–119 and drive_stage to 0–2, so 118.5 reads as stage 2.
        EXPECT_EQ (readWith ("order", c.raw).order, c.order) << c.raw;
        EXPECT_EQ (readWith ("drive_stage", c.raw).driveStage, c.stage) << c.raw;
    }
}

TEST (ReadSettings, SwitchesAreOnAboveOneHalf)
{
    // Exactly 0.5 still reads as off.
    EXPECT_FALSE (readWith ("gate_in", 0.5f).gateIn);
    EXPECT_TRUE (readWith ("gate_in", 0.5001f).gateIn);
    EXPECT_TRUE (readWith ("comp_auto", 1.0f).compAuto);
    EXPECT_TRUE (readWith ("eq_hf_bell", 1.0f).eqHfBell);
}

TEST (ReadSettings, NonFiniteValuesFallBackToTheParameterDefault)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (const float v : bad)
    {
        EXPECT_EQ (readWith ("input", v).inputDb, 0.0);
        EXPECT_EQ (readWith ("fader", v).fader, 0.75);
        EXPECT_EQ (readWith ("order", v).order, 0);
        EXPECT_EQ (readWith ("drive_stage", v).driveStage, 0);
        EXPECT_EQ (readWith ("lpf", v).lpf, 25000.0);
        EXPECT_EQ (readWith ("eq_hmf_freq", v).eqFreq[2], 2500.0);
        EXPECT_EQ (readWith ("comp_ratio", v).compRatio, 4.0);
        EXPECT_FALSE (readWith ("comp_in", v).compIn);
    }
}
