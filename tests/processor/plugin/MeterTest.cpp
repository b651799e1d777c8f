#include "processor/plugin/TarnwickProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarnwick;

// What the processor publishes for the meters at the end of every block with samples.

namespace
{
struct MeterFixture : ::testing::Test
{
    // As a host does: the rate JUCE reports for the processor first, then prepare.
    MeterFixture()
    {
        p.setRateAndBufferSizeDetails (48000.0, 480);
        p.prepareToPlay (48000.0, 480);
    }

    // One block of a constant value on every channel (a DC level, or full scale).
    juce::AudioBuffer<float> runConstant (float value, int samples = 480, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, samples);
        p.processBlock (buffer, midi);
        return buffer;
    }

    // A square wave of constant level, so the compressor's peak detector sees one level.
    void runSquare (float level, int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 480);
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 480; ++i)
                    buffer.setSample (ch, i, i < 240 ? level : -level);
            p.processBlock (buffer, midi);
        }
    }

    void setParameter (const char* id, float plainValue)
    {
        auto* parameter = p.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    TarnwickProcessor p;
    juce::MidiBuffer midi;
};
} // namespace

TEST_F (MeterFixture, aPassedThroughBlockIsStillPublished)
{
    const int before = p.blockCounter.load();
    const auto out = runConstant (0.5f);

    EXPECT_EQ (out.getSample (0, 0), 0.5f) << "untouched";
    EXPECT_EQ (out.getSample (1, 479), 0.5f) << "untouched";
    EXPECT_EQ (p.blockCounter.load(), before + 1);
    EXPECT_EQ (p.compGainReductionDb.load(), 0.0f);
    EXPECT_EQ (p.gateGainReductionDb.load(), 0.0f);
    EXPECT_NEAR (p.outputMeanSquare.load(), 0.25f * (1.0f - std::exp (-1.0f)), 1.0e-7f);
}

// 480 samples at 48 kHz is the smoother's 10 ms time constant: each block of full scale
// moves the mean square 1 - 1/e of the way towards 1.
TEST_F (MeterFixture, fullScaleBlocksOfTenMillisecondsMoveTheMeanSquareSixtyThreePercent)
{
    for (int block = 1; block <= 8; ++block)
    {
        runConstant (1.0f);
        EXPECT_NEAR (p.outputMeanSquare.load(), 1.0f - std::exp ((float) -block), 1.0e-6f) << block;
    }
}

TEST_F (MeterFixture, silenceTakesTheMeanSquareToExactlyZero)
{
    runConstant (1.0f);
    int blocks = 0;
    while (p.outputMeanSquare.load() != 0.0f && blocks < 200)
    {
        const float before = p.outputMeanSquare.load();
        runConstant (0.0f);
        EXPECT_LT (p.outputMeanSquare.load(), before);
        ++blocks;
    }
    EXPECT_EQ (p.outputMeanSquare.load(), 0.0f);
    EXPECT_GT (blocks, 10);
}

TEST_F (MeterFixture, aMonoBufferIsMeasuredOnItsOneChannel)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (mono));
    p.prepareToPlay (48000.0, 480);

    runConstant (0.5f, 480, 1);
    EXPECT_NEAR (p.outputMeanSquare.load(), 0.25f * (1.0f - std::exp (-1.0f)), 1.0e-7f);
}

TEST_F (MeterFixture, aBlockWithoutSamplesOrChannelsPublishesNothing)
{
    runConstant (0.5f);
    const int counter = p.blockCounter.load();
    const float meanSquare = p.outputMeanSquare.load();

    runConstant (0.5f, 0);
    juce::AudioBuffer<float> noChannels (0, 256);
    p.processBlock (noChannels, midi);

    EXPECT_EQ (p.blockCounter.load(), counter);
    EXPECT_EQ (p.outputMeanSquare.load(), meanSquare);
}

TEST_F (MeterFixture, theCompressorReadingFollowsTheHeardStripThroughItsFades)
{
    setParameter ("comp_in", 1.0f);
    setParameter ("comp_thr", -20.0f);
    setParameter ("comp_ratio", 4.0f);

    runSquare (std::pow (10.0f, -10.0f / 20.0f), 100); // one second at -10 dBFS
    EXPECT_NEAR (p.compGainReductionDb.load(), -7.5f, 1.0e-4f);

    // Switched out: the reading fades with the section's mix, then rests at 0.
    setParameter ("comp_in", 0.0f);
    runConstant (0.0f, 240);
    const auto& comp = p.getEngine().heardStrip().comp;
    EXPECT_GT (comp.mix, 0.0);
    EXPECT_FLOAT_EQ (p.compGainReductionDb.load(), (float) (comp.reductionDb * comp.mix));

    runSquare (0.3f, 2);
    EXPECT_EQ (p.compGainReductionDb.load(), 0.0f);
}
