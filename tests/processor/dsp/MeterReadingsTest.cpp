/*
 * Checks how readMeters turns a ChannelStrip's gate and compressor state into meter readings, and
 * how smoothMeanSquare smooths a level from block to block. The gate reads its gain in dB, faded
 * to 0 as the slow envelope falls from -60 to -80 dB, and is scaled by mix. The compressor reads
 * its reduction scaled by mix, and the auto-match value passes through as it is.
 */
#include "processor/dsp/MeterReadings.h"
#include "processor/dsp/ScalarMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarnwick;

namespace
{
// One gate point: the slow envelope level and the expected reading, both in dB.
struct GateCase
{
    double signalDb;
    double readingDb;
};

class GateReading : public ::testing::TestWithParam<GateCase>
{};
} // namespace

// A gate closed at a floor of -30 dB: the reading fades out as the signal falls from -60 dB
// to -80 dB, so the needle rests when there is nothing to gate.
TEST_P (GateReading, fadesOutBetweenMinus60AndMinus80Db)
{
    ChannelStrip strip;
    strip.gate.enabled = true;
    strip.gate.mix = 1.0;
    strip.gate.gain = dbToGain (-30.0);
    strip.gate.slowEnvelope = dbToGain (GetParam().signalDb);

    // Worked fade: -65 dB is a quarter of the way from -60 to -80, so the -30 dB floor reads 0.75
    // × -30 = -22.5; -70 dB is halfway and reads -15.
    EXPECT_NEAR (readMeters (strip).gateGainReductionDb, GetParam().readingDb, 1.0e-5);
}

INSTANTIATE_TEST_SUITE_P (FloorMinus30, GateReading,
                          ::testing::Values (GateCase { -20.0, -30.0 }, GateCase { -60.0, -30.0 },
                                             GateCase { -65.0, -22.5 }, GateCase { -70.0, -15.0 },
                                             GateCase { -80.0, 0.0 }, GateCase { -100.0, 0.0 },
                                             GateCase { -400.0, 0.0 }));

TEST (MeterReadings, gateReadingIsScaledByItsEnableMix)
{
    ChannelStrip strip;
    strip.gate.gain = dbToGain (-20.0);
    strip.gate.slowEnvelope = dbToGain (-40.0);

    strip.gate.enabled = false;
    strip.gate.mix = 0.0;
    EXPECT_EQ (readMeters (strip).gateGainReductionDb, 0.0f) << "fully off reads 0";

    strip.gate.mix = 0.25; // fading out
    // The reading follows mix, not the enabled flag: the -20 dB gain at mix 0.25 reads -5 although
    // the gate is switched off.
    EXPECT_NEAR (readMeters (strip).gateGainReductionDb, -5.0, 1.0e-5);

    strip.gate.gain = 0.0; // a shut gate reads its -120 dB floor
    strip.gate.mix = 1.0;
    EXPECT_NEAR (readMeters (strip).gateGainReductionDb, -120.0, 1.0e-4);
}

TEST (MeterReadings, compressorReadingIsItsReductionScaledByItsEnableMix)
{
    ChannelStrip strip;
    strip.comp.reductionDb = -6.0;
    strip.comp.match.matchDb = 4.25;

    EXPECT_EQ (readMeters (strip).compGainReductionDb, 0.0f) << "fully off reads 0";
    EXPECT_EQ (readMeters (strip).autoMatchDb, 4.25f) << "the match value is read regardless";

    strip.comp.mix = 0.5;
    // -6 dB × 0.5 = -3 with the section still switched off, so only mix scales the reading.
    EXPECT_EQ (readMeters (strip).compGainReductionDb, -3.0f);

    strip.comp.enabled = true;
    strip.comp.mix = 1.0;
    EXPECT_EQ (readMeters (strip).compGainReductionDb, -6.0f);

    strip.comp.mix = 0.0; // switched in, not yet faded in
    EXPECT_EQ (readMeters (strip).compGainReductionDb, 0.0f);
}

//==============================================================================
TEST (MeanSquareSmoother, takesTwoThirdsOfTheStepPerTimeConstant)
{
    // 480 samples at 48 kHz is one 10 ms time constant: 1 - 1/e of the way per block.
    const float a = 1.0f - std::exp (-1.0f);
    float state = 0.0f;
    float expected = 0.0f;
    for (int block = 0; block < 10; ++block)
    {
        // Each call advances one block, and the reference recursion closes the same fraction a of
        // the gap to 1; after two blocks that is 1 − (1 − a)² ≈ 0.865.
        state = smoothMeanSquare (state, 1.0f, 480, 48000.0);
        expected += a * (1.0f - expected);
        EXPECT_FLOAT_EQ (state, expected) << block;
    }
    EXPECT_NEAR (smoothMeanSquare (0.0f, 1.0f, 480, 48000.0), 0.6321206f, 1.0e-6f);
    // 441 samples at 44.1 kHz is also 10 ms, so the fraction depends on the block's duration
    // rather than its sample count.
    EXPECT_NEAR (smoothMeanSquare (0.0f, 1.0f, 441, 44100.0), 0.6321206f, 1.0e-6f);
}

TEST (MeanSquareSmoother, silenceDecaysToExactlyZero)
{
    float state = 1.0f;
    int blocks = 0;
    while (state != 0.0f && blocks < 1000)
    {
        const float previous = state;
        state = smoothMeanSquare (state, 0.0f, 256, 48000.0);
        ++blocks;
        if (state != 0.0f)
        {
            EXPECT_LT (state, previous);
            // While nonzero, the state never falls below 1e-12, so the smoother has to snap tiny
            // values to exactly zero rather than shrink forever.
            EXPECT_GE ((double) state, 1.0e-12);
        }
    }
    EXPECT_EQ (state, 0.0f);
    EXPECT_GT (blocks, 5);
}

TEST (MeanSquareSmoother, neverPublishesANonFiniteValue)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ (smoothMeanSquare (0.5f, inf, 256, 48000.0), 0.0f);
    EXPECT_EQ (smoothMeanSquare (0.5f, std::nanf (""), 256, 48000.0), 0.0f);
    EXPECT_EQ (smoothMeanSquare (inf, 0.0f, 256, 48000.0), 0.0f);
}
