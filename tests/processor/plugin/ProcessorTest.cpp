/*
 * Tests the processor as a host sees it: which bus layouts it takes, its fixed answers, and how it
 * handles empty, idle, mono and freshly prepared blocks. It also checks the bytes and XML of the
 * saved state and how unreadable states and non-finite values are treated. Most tests build a
 * prepared processor and drive it through helpers from the test support header.
 */
#include "processor/plugin/TarnwickProcessor.h"
#include "tests/support/PreparedProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using namespace tarnwick;

TEST (Processor, AcceptsMonoAndStereoWithEqualInputAndOutputOnly)
{
    using Set = juce::AudioChannelSet;
    const struct
    {
        Set input, output;
        bool accepted;
    } cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
    };

    TarnwickProcessor p;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        // Only equal mono or stereo pairs pass. Mismatched widths, surround sets and a disabled
        // bus on either side are refused.
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }

    juce::AudioProcessor::BusesLayout noBuses;
    // A layout with no buses at all is refused too.
    EXPECT_FALSE (p.checkBusesLayoutSupported (noBuses));
}

TEST (Processor, IdentityAndFixedAnswers)
{
    TarnwickProcessor p;
    EXPECT_EQ (p.getName(), "Tarnwick");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    // There is a single unnamed program and no latency or tail to report.
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
}

TEST (Processor, EmptyBlocksChangeNothing)
{
    auto p = makeProcessor();
    setParameter (*p, "input", 6.0f);

    juce::AudioBuffer<float> noSamples (2, 0);
    process (*p, noSamples);
    juce::AudioBuffer<float> noChannels (0, 64);
    process (*p, noChannels);

    EXPECT_EQ (p->blockCounter.load(), 0);
    EXPECT_EQ (p->outputMeanSquare.load(), 0.0f);
    // The 6 dB set above is still unread, so parameters are taken only by blocks that have both
    // samples and channels.
    EXPECT_EQ (p->getEngine().getSettings().inputDb, 0.0); // no parameter was read
}

TEST (Processor, AnIdleStripPassesAudioBitIdenticalAndStillPublishes)
{
    auto p = makeProcessor();
    auto buffer = sineBuffer (2, 1000);
    const auto original = buffer;

    // With every section out by default and the fader at 0 dB, the samples must match exactly,
    // compared as raw bytes.
    process (*p, buffer);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (c), original.getReadPointer (c), 1000 * sizeof (float)), 0);

    EXPECT_EQ (p->blockCounter.load(), 1);
    EXPECT_EQ (p->compGainReductionDb.load(), 0.0f);
    EXPECT_EQ (p->gateGainReductionDb.load(), 0.0f);
    EXPECT_GT (p->outputMeanSquare.load(), 0.0f);
}

TEST (Processor, AMonoPreparedProcessorLeavesTheSecondChannelAlone)
{
    auto p = makeProcessor (48000.0, 512, 1);
    setParameter (*p, "input", 6.0f);

    auto buffer = sineBuffer (2, 512);
    const auto original = buffer;
    process (*p, buffer);

    // The 6 dB input gain shows on channel 0, while channel 1, beyond the single channel prepared,
    // must keep its exact bytes.
    EXPECT_NE (buffer.getSample (0, 500), original.getSample (0, 500));
    EXPECT_EQ (std::memcmp (buffer.getReadPointer (1), original.getReadPointer (1), 512 * sizeof (float)), 0);
}

TEST (Processor, PrepareTakesTheCurrentParametersAtOnce)
{
    auto p = makeProcessor();
    setParameter (*p, "input", -6.0f);
    setParameter (*p, "order", 57.0f);
    setParameter (*p, "gate_in", 1.0f);
    // Preparing again at a new rate and size must apply these values with no ramp. No smoothing
    // samples are left, the gain is 10^(-6/20) ≈ 0.501, order 57 is heard with no crossfade, and
    // the gate is fully in.
    p->prepareToPlay (96000.0, 64);

    const auto& engine = p->getEngine();
    EXPECT_EQ (engine.getInputGain().samplesLeft, 0);
    EXPECT_NEAR (engine.getInputGain().current, std::pow (10.0, -6.0 / 20.0), 1.0e-6);
    EXPECT_EQ (engine.heardStrip().orderIndex, 57);
    EXPECT_FALSE (engine.isCrossfading());
    EXPECT_EQ (engine.heardStrip().gate.mix, 1.0);
}

//==============================================================================
TEST (ProcessorState, IsBinaryXmlOfTheParameterTreeWithTheLoudnessMatch)
{
    auto p = makeProcessor();
    setParameter (*p, "comp_ratio", 8.0f);
    const auto block = saveState (*p);

    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    // The first eight bytes are read little-endian as a 32-bit constant and a length. The length
    // plus 9 equals the size, covering the 8 header bytes and a final zero byte.
    const auto magic = (juce::uint32) bytes[0] | (juce::uint32) bytes[1] << 8 | (juce::uint32) bytes[2] << 16
                       | (juce::uint32) bytes[3] << 24;
    const auto length = (juce::uint32) bytes[4] | (juce::uint32) bytes[5] << 8 | (juce::uint32) bytes[6] << 16
                        | (juce::uint32) bytes[7] << 24;
    EXPECT_EQ (magic, 0x21324356u);
    EXPECT_EQ (length + 9u, block.getSize());
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto xml = savedXml (*p);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("STATE"));
    EXPECT_TRUE (xml->hasAttribute ("autoMatchDb"));
    EXPECT_EQ (xml->getDoubleAttribute ("autoMatchDb"), 0.0);
    // There is one PARAM child per parameter, beside the autoMatchDb attribute on the root.
    EXPECT_EQ (xml->getNumChildElements(), 33);
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        EXPECT_TRUE (child->hasAttribute ("id"));
        EXPECT_TRUE (child->hasAttribute ("value"));
    }
    // A value of 8 can only be the plain ratio, not a 0-to-1 proportion, so values are stored in
    // plain units.
    EXPECT_NEAR (xml->getChildByAttribute ("id", "comp_ratio")->getDoubleAttribute ("value"), 8.0, 1.0e-4);
}

TEST (ProcessorState, RoundTripsIntoASecondInstance)
{
    auto first = makeProcessor();
    setParameter (*first, "drive", 42.0f);
    setParameter (*first, "order", 91.0f);
    setParameter (*first, "eq_hf_bell", 1.0f);
    setParameter (*first, "fader", 0.5f);

    auto second = makeProcessor();
    const auto saved = saveState (*first);
    restore (*second, saved);
    for (const auto& raw : parameterTable)
        EXPECT_EQ (plainValue (*second, raw.id), plainValue (*first, raw.id)) << raw.id;

    // Saving again, before and after audio has run, gives the very same bytes.
    EXPECT_EQ (saveState (*second), saved);
    // Running audio must leave the saved bytes unchanged.
    processBlocks (*second, 2);
    EXPECT_EQ (saveState (*second), saved);
}

TEST (ProcessorState, UnreadableOrForeignBlocksChangeNothing)
{
    auto p = makeProcessor();
    setParameter (*p, "drive", 30.0f);
    // The test starts from a nonzero autoMatchDb of 4.5, so any change a bad block made to it
    // would show in the bytes.
    restore (*p, stateWithAutoMatch (*p, "4.5"));
    const auto before = saveState (*p);

    juce::XmlElement foreign ("OTHER");
    foreign.setAttribute ("autoMatchDb", 9.0);
    juce::MemoryBlock garbage;
    garbage.append ("not a state block", 17);
    auto truncated = before;
    truncated.setSize (before.getSize() / 2);

    // The blocks tried are an empty block, plain text, the first half of a valid state and valid
    // XML under another tag. None may change the saved bytes, and the foreign tag's autoMatchDb of
    // 9 is not taken.
    for (const auto& block : { juce::MemoryBlock(), garbage, truncated, blockOf (foreign) })
    {
        restore (*p, block);
        EXPECT_EQ (saveState (*p), before);
    }
    p->setStateInformation (nullptr, 0);
    EXPECT_EQ (saveState (*p), before);
}

TEST (ProcessorState, NonFiniteSavedValuesGiveTheParametersTheirDefaults)
{
    auto p = makeProcessor();
    setParameter (*p, "fader", 0.5f);
    setParameter (*p, "order", 12.0f);
    auto xml = savedXml (*p);
    for (auto* child : xml->getChildIterator())
        child->setAttribute ("value", child->getStringAttribute ("id") == "input" ? "inf" : "nan");
    restore (*p, blockOf (*xml));

    for (const auto& raw : parameterTable)
        EXPECT_NEAR (plainValue (*p, raw.id), raw.defaultValue, 1.0e-5f * std::max (1.0f, raw.defaultValue)) << raw.id;
}

TEST (Processor, NonFiniteValuesFromTheHostNeverReachTheAudio)
{
    auto p = makeProcessor();
    for (auto* parameter : p->getParameters())
        parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    // The parameter itself holds NaN, so it is the audio path that must replace it.
    ASSERT_TRUE (std::isnan (plainValue (*p, "fader")));

    juce::AudioBuffer<float> buffer = sineBuffer (2, 512);
    process (*p, buffer);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    // Order 0 and fader 0.75 are the table defaults, the values taken in place of NaN.
    EXPECT_EQ (p->getEngine().getSettings().order, 0);
    EXPECT_EQ (p->getEngine().getSettings().fader, 0.75);
}
