/*
 * Runs the processor's audio path under hostile conditions: random parameter values, some far out
 * of range or NaN, noise laced with NaN, infinities and denormals, and many rates, block sizes and
 * channel counts. The helpers set parameters and fill a buffer before each processBlock call. The
 * tests then check four things: that a processBlock call makes no heap allocations, and that the
 * output samples and the three meter atomics stay finite and free of denormals. They also check
 * that bad input never shows in any block's output, and that a strip left at defaults passes audio
 * through bit for bit, except that the one bad sample comes back as zero. Every test prepares the
 * processor through prepare() before processing.
 */
#include "processor/plugin/TarnwickProcessor.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace tarnwick;

namespace
{
// Sets every parameter to a random raw value: mostly in range, sometimes far out of it,
// sometimes not a number at all, as a misbehaving host or a corrupt state might.
void randomiseParameters (TarnwickProcessor& p, std::mt19937& random)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    // One parameter in ten, on average, gets one of these; 1.0e-40f is a denormal.
    const float wild[] = { std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           1.0e30f,
                           -1.0e30f,
                           1.0e-40f };

    for (auto* parameter : p.getParameters())
    {
        // The result is used unchecked, so every parameter must derive from RangedAudioParameter.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // Storing into the raw atomic skips the parameter's range conversion, so out-of-range and
        // non-finite values reach the processor exactly as written.
        auto* raw = p.parameters.getRawParameterValue (ranged->getParameterID());
        const float pick = unit (random);
        if (pick < 0.1f)
            raw->store (wild[random() % std::size (wild)]);
        else
            raw->store (ranged->convertFrom0to1 (unit (random)));
    }
}

// Noise with a few hostile samples: full scale, far beyond it, denormal and not finite.
void fillHostile (juce::AudioBuffer<float>& buffer, std::mt19937& random)
{
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, noise (random));

    const float hostile[] = { 1.0e-39f,
                              -1.0e-42f,
                              1.0e6f,
                              -1.0f,
                              1.0f,
                              std::numeric_limits<float>::min(),
                              std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity() };
    // Each value lands on a random channel and index and may overwrite one placed earlier, so
    // fewer than ten may survive; with one channel all land on channel 0.
    for (const float v : hostile)
        buffer.setSample ((int) (random() % (unsigned) buffer.getNumChannels()),
                          (int) (random() % (unsigned) buffer.getNumSamples()), v);
}

// Clean means finite and either exactly zero or at least the smallest normal float: 2.0e-38f
// passes, 1.0e-39f fails.
bool isClean (float x)
{
    return std::isfinite (x) && (x == 0.0f || std::abs (x) >= std::numeric_limits<float>::min());
}

void prepare (TarnwickProcessor& p, double rate, int blockSize, int channels)
{
    // Any channel count other than 1 gets stereo.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // A failed ASSERT here marks the test failed but returns only from this helper.
    ASSERT_TRUE (p.setBusesLayout (layout));
    // The rate is set before prepareToPlay, so the processor reads it during preparation.
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);
}
} // namespace

TEST (RealTimeSafety, ProcessBlockNeverAllocates)
{
    // With allocation counting unavailable, a count of zero would prove nothing.
    if (! AllocationGuard::isCounting())
        GTEST_SKIP() << "the sanitizers own the allocator in this build";

    TarnwickProcessor p;
    // A fixed seed keeps every run's parameter and sample sequence the same.
    std::mt19937 random (7);
    juce::MidiBuffer midi;

    // One processor is re-prepared at each size, so re-preparation happens outside any guard;
    // sizes include 1 and odd lengths such as 7, 257 and 1000.
    for (const int blockSize : { 1, 7, 32, 256, 257, 1000, 4096, 8192 })
    {
        prepare (p, 48000.0, blockSize, 2);
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int block = 0; block < 40; ++block)
        {
            randomiseParameters (p, random);
            // This overrides the value randomiseParameters stored with an integer from 0 to 119.
            p.parameters.getRawParameterValue ("order")->store ((float) (random() % 120));
            fillHostile (buffer, random);

            // The guard is opened only after parameters and samples are set, so it counts
            // allocations made by processBlock alone.
            AllocationGuard guard;
            p.processBlock (buffer, midi);
            ASSERT_EQ (guard.allocations(), 0u) << "block size " << blockSize;
        }
    }
}

TEST (RealTimeSafety, NoNaNInfOrDenormalEverLeavesTheProcessor)
{
    std::mt19937 random (11);
    juce::MidiBuffer midi;

    for (const double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
        for (const int blockSize : { 1, 7, 32, 256, 1000, 4096 })
            for (const int channels : { 1, 2 })
            {
                // A fresh processor for each combination keeps filter state from one run out of
                // the next.
                TarnwickProcessor p;
                prepare (p, rate, blockSize, channels);
                juce::AudioBuffer<float> buffer (channels, blockSize);

                // About a third of a second of audio, the parameters moving every block.
                const int blocks = std::max (3, (int) (rate / 3.0) / blockSize);
                // Example: 48000 Hz at 256 gives 16000 / 256 = 62 blocks, 8000 Hz at 4096 gives 0
                // and is raised to 3, and 384000 Hz at 1 is capped at 400.
                for (int block = 0; block < std::min (blocks, 400); ++block)
                {
                    randomiseParameters (p, random);
                    fillHostile (buffer, random);
                    p.processBlock (buffer, midi);

                    for (int c = 0; c < channels; ++c)
                        for (int i = 0; i < blockSize; ++i)
                            ASSERT_TRUE (isClean (buffer.getSample (c, i)))
                                << buffer.getSample (c, i) << " at " << rate << " Hz, block " << blockSize << ", "
                                << channels << " channels";

                    // The meters are published atomics and must stay finite as well.
                    ASSERT_TRUE (std::isfinite (p.outputMeanSquare.load()));
                    ASSERT_TRUE (std::isfinite (p.compGainReductionDb.load()));
                    ASSERT_TRUE (std::isfinite (p.gateGainReductionDb.load()));
                }
            }
}

TEST (RealTimeSafety, NonFiniteInputNeitherPassesNorPoisonsTheStrip)
{
    TarnwickProcessor p;
    prepare (p, 48000.0, 256, 2);
    // Switches four sections in, plus the compressor's auto setting.
    for (const char* id : { "drive_in", "filt_in", "gate_in", "eq_in", "comp_in", "comp_auto" })
        p.parameters.getRawParameterValue (id)->store (1.0f);
    p.parameters.getRawParameterValue ("drive")->store (80.0f);
    p.parameters.getRawParameterValue ("hpf")->store (100.0f);
    p.parameters.getRawParameterValue ("eq_lmf_gain")->store (6.0f);

    std::mt19937 random (3);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 256);
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max() };

    for (int block = 0; block < 200; ++block)
    {
        fillHostile (buffer, random);
        // For the first 20 blocks, one extra bad value goes on top of those fillHostile places,
        // alternating channels: block 1 puts infinity at channel 1, index 37.
        if (block < 20)
            buffer.setSample (block % 2, (block * 37) % 256, bad[block % std::size (bad)]);
        p.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (isClean (buffer.getSample (c, i))) << "block " << block << " sample " << i;
    }
}

TEST (RealTimeSafety, AnIdleStripCleansWhatItWouldOtherwiseHandBack)
{
    TarnwickProcessor p;
    // Parameters stay at their defaults, which the assertion below requires to be transparent.
    prepare (p, 48000.0, 64, 2);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 64);

    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e-40f };
    for (const float b : bad)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                buffer.setSample (c, i, 0.25f * (float) std::sin (0.1 * i + c));
        // A single bad sample at channel 1, index 17; the third pass uses a denormal.
        buffer.setSample (1, 17, b);
        // A copy is kept, so every other sample can be compared after processing.
        const auto input = buffer;

        ASSERT_TRUE (p.getEngine().isTransparent());
        p.processBlock (buffer, midi);
        // NaN, infinity and the denormal must all come back as exact zero.
        EXPECT_EQ (buffer.getSample (1, 17), 0.0f);
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < 64; ++i)
            {
                if (c == 1 && i == 17)
                    continue;
                EXPECT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << c << ", " << i;
            }
        }
    }
}
