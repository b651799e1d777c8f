/*
 * Checks that a sample rate of zero, below zero or not finite leaves the processor at 48 kHz if it
 * has never had a good rate, and otherwise at the last good one. The bad rate reaches it either
 * through prepareToPlay or through JUCE's AudioProcessorPlayer starting a device. Each test builds
 * a strip with every section switched in and renders eight 256-sample blocks of a stereo sine. It
 * then compares every sample bit for bit with a strip prepared at the expected rate. FakeDevice
 * reports one chosen rate, so the player prepares the processor at exactly that rate.
 */
#include "processor/plugin/TarnwickProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace tarnwick;

// A host may hand the processor a rate of zero, below zero or not finite. Every section designs
// its filters from the rate, so the strip keeps the last rate it ran at (48 kHz before any) and
// sounds exactly as it did there.

namespace
{
// Eight blocks of 256 give 2048 samples per channel, 4096 floats in each rendered vector.
constexpr int blockSize = 256;
constexpr int blocks = 8;

// Zero and negative zero compare equal but differ in sign bit, so both are listed; NaN and both
// infinities cover the non-finite cases.
const double badRates[] = {
    0.0,
    -0.0,
    -44100.0,
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
};

// All five sections in, each doing something audible.
void setEverySectionIn (TarnwickProcessor& p)
{
    const std::pair<const char*, float> plain[] = {
        { "drive_in", 1.0f },   { "drive", 60.0f },       { "filt_in", 1.0f },    { "hpf", 120.0f },
        { "lpf", 6000.0f },     { "gate_in", 1.0f },      { "gate_thr", -40.0f }, { "eq_in", 1.0f },
        { "eq_lf_gain", 6.0f }, { "eq_hmf_gain", -4.0f }, { "eq_hf_gain", 3.0f }, { "comp_in", 1.0f },
        { "comp_thr", -24.0f },
    };
    for (const auto& [id, value] : plain)
    {
        auto* parameter = p.parameters.getParameter (id);
        // Plain values go through convertTo0to1 and setValueNotifyingHost, the way a host changes
        // a parameter.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

std::unique_ptr<TarnwickProcessor> makeStripWithEverySectionIn()
{
    auto p = std::make_unique<TarnwickProcessor>();
    setEverySectionIn (*p);
    return p;
}

// As every host does: the rate is set, then the processor prepared at it.
void prepare (TarnwickProcessor& p, double rate)
{
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);
}

void fillWithSine (juce::AudioBuffer<float>& buffer, int block)
{
    // The phase runs on across blocks from the absolute sample index block * 256 + i, and channel
    // 1 is offset by one radian.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.5f * (float) std::sin (0.07 * (block * blockSize + i) + c));
}

std::vector<float> render (TarnwickProcessor& p)
{
    std::vector<float> out;
    // The buffer is reused, but fillWithSine overwrites every sample each block, so no output
    // feeds back into input.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block)
    {
        fillWithSine (buffer, block);
        p.processBlock (buffer, midi);
        // The output is laid out per block as channel 0 then channel 1.
        for (int c = 0; c < 2; ++c)
            out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
    }
    return out;
}

std::vector<float> renderPreparedAt (double rate)
{
    auto p = makeStripWithEverySectionIn();
    prepare (*p, rate);
    return render (*p);
}

// Bit for bit: NaN never equals itself, so a strip gone to NaN fails here too.
void expectSameSamples (const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    const auto firstDifference = std::mismatch (actual.begin(), actual.end(), expected.begin()).first;
    // GoogleTest builds the message only on failure, so the end iterator is never dereferenced.
    EXPECT_EQ (firstDifference, actual.end())
        << "sample " << (firstDifference - actual.begin()) << " is " << *firstDifference;
}

// A sound card as the standalone app opens it, at whatever rate it reports.
class FakeDevice : public juce::AudioIODevice
{
public:
    explicit FakeDevice (double rateToReport) : juce::AudioIODevice ("Fake", "Fake"), rate (rateToReport) {}

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return { "Left", "Right" }; }
    // The only rate offered is the one given, so the player must prepare at it.
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    // Bits 0 and 1 set: both channels active.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 3; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    double rate;
};

std::vector<float> renderThroughPlayer (juce::AudioProcessorPlayer& player)
{
    std::vector<float> out;
    juce::AudioBuffer<float> input (2, blockSize), output (2, blockSize);
    for (int block = 0; block < blocks; ++block)
    {
        fillWithSine (input, block);
        // Clearing first means samples the player leaves unwritten read as zero rather than last
        // block's output.
        output.clear();
        player.audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), 2, output.getArrayOfWritePointers(), 2,
                                                 blockSize, {});
        for (int c = 0; c < 2; ++c)
            out.insert (out.end(), output.getReadPointer (c), output.getReadPointer (c) + blockSize);
    }
    return out;
}
} // namespace

TEST (SampleRateGuard, ABadRateBeforeAnyGoodOneRunsTheStripAt48kHz)
{
    const auto expected = renderPreparedAt (48000.0);
    for (const double rate : badRates)
    {
        SCOPED_TRACE (rate);
        auto p = makeStripWithEverySectionIn();
        prepare (*p, rate);
        // getSampleRate must report the guarded rate, not the bad one passed in.
        EXPECT_EQ (p->getSampleRate(), 48000.0);
        expectSameSamples (render (*p), expected);
    }
}

TEST (SampleRateGuard, ABadRateKeepsTheLastGoodOne)
{
    const auto expected = renderPreparedAt (44100.0);
    for (const double rate : badRates)
    {
        SCOPED_TRACE (rate);
        auto p = makeStripWithEverySectionIn();
        // Running at 96 kHz and then only preparing at 44.1 kHz shows that the last good rate
        // prepared wins, not the last one rendered.
        prepare (*p, 96000.0);
        render (*p);
        prepare (*p, 44100.0);
        prepare (*p, rate);
        EXPECT_EQ (p->getSampleRate(), 44100.0);
        expectSameSamples (render (*p), expected);
    }
}

// The standalone app plays the processor through JUCE's player, which prepares it at the rate
// its sound card reports whenever the card starts.
TEST (SampleRateGuard, TheStandalonePlayerKeepsTheStripAtItsLastGoodRate)
{
    const auto expected = renderPreparedAt (44100.0);
    for (const double rate : badRates)
    {
        SCOPED_TRACE (rate);
        auto p = makeStripWithEverySectionIn();
        juce::AudioProcessorPlayer player;
        player.setProcessor (p.get());

        FakeDevice goodCard (44100.0), badCard (rate);
        // Start then stop on the good card, so the bad card's start is the second preparation.
        player.audioDeviceAboutToStart (&goodCard);
        player.audioDeviceStopped();
        player.audioDeviceAboutToStart (&badCard);
        EXPECT_EQ (p->getSampleRate(), 44100.0);
        expectSameSamples (renderThroughPlayer (player), expected);

        // Stops and releases the processor before the player and strip go out of scope.
        player.audioDeviceStopped();
        player.setProcessor (nullptr);
    }
}
