/*
 * Checks TarnwickProcessor through its JUCE AudioProcessor interface: which bus layouts it
 * accepts, its fixed answers, how it handles empty and mono blocks, and what prepareToPlay does.
 * The ProcessorState tests cover the binary XML state and how restores handle the loudness-match
 * attribute, bad blocks and non-finite values. The helpers set a layout, then rate and block size,
 * then prepare, build sine buffers, and save, edit and restore state blocks. Values are read back
 * as plain parameter values or from the engine's settings and strips.
 */
#include "processor/TarnwickProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
// One channel count gives a mono layout; any other gives stereo. The layout is set before
// preparing so prepareToPlay sees the final channel count. The EXPECT_TRUE fails the test if the
// layout is refused.
std::unique_ptr<TarnwickProcessor> makeProcessor (double rate = 48000.0, int blockSize = 512, int channels = 2)
{
    auto p = std::make_unique<TarnwickProcessor>();
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    EXPECT_TRUE (p->setBusesLayout (layout));
    p->setRateAndBufferSizeDetails (rate, blockSize);
    p->prepareToPlay (rate, blockSize);
    return p;
}

void setParameter (TarnwickProcessor& p, const char* id, float plainValue)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// The raw parameter value is the plain (denormalised) value, the same units setParameter takes.
float plainValue (TarnwickProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

// Each channel is phase-shifted by its index in radians so the channels differ. The 0.5 peak
// leaves headroom for the gains tested.
juce::AudioBuffer<float> sineBuffer (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.5f * (float) std::sin (0.05 * i + c));
    return buffer;
}

void process (TarnwickProcessor& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

// A fresh buffer is made for each block, sized to the processor's output channel count.
void processBlocks (TarnwickProcessor& p, int blocks, int samples = 256)
{
    for (int i = 0; i < blocks; ++i)
    {
        auto buffer = sineBuffer (p.getTotalNumOutputChannels(), samples);
        process (p, buffer);
    }
}

juce::MemoryBlock saveState (TarnwickProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

std::unique_ptr<juce::XmlElement> savedXml (TarnwickProcessor& p)
{
    const auto block = saveState (p);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

juce::MemoryBlock blockOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

void restore (TarnwickProcessor& p, const juce::MemoryBlock& block) { p.setStateInformation (block.getData(), (int) block.getSize()); }

// A state block like the processor writes, with "autoMatchDb" set as given (or left out).
juce::MemoryBlock stateWithAutoMatch (TarnwickProcessor& p, const char* autoMatchDb)
{
    auto xml = savedXml (p);
    xml->removeAttribute ("autoMatchDb");
    if (autoMatchDb != nullptr)
        xml->setAttribute ("autoMatchDb", autoMatchDb);
    return blockOf (*xml);
}

// -999 is returned only when the attribute is missing, a value none of the tests expects.
double savedAutoMatch (TarnwickProcessor& p) { return savedXml (p)->getDoubleAttribute ("autoMatchDb", -999.0); }
} // namespace

// Only mono→mono and stereo→stereo may pass. Mismatched, surround, quad and disabled buses are
// refused.
TEST (Processor, AcceptsMonoAndStereoWithEqualInputAndOutputOnly)
{
    using Set = juce::AudioChannelSet;
    const struct
    {
        Set input, output;
        bool accepted;
    } cases[] = {
        { Set::mono(), Set::mono(), true },          { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },       { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false }, { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::disabled(), Set::stereo(), false },   { Set::stereo(), Set::disabled(), false },
    };

    TarnwickProcessor p;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.input.getDescription() << " -> " << c.output.getDescription();
    }

    // A layout with no buses at all must also be refused.
    juce::AudioProcessor::BusesLayout noBuses;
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
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
}

// Neither a zero-sample nor a zero-channel buffer may count as a block, publish a level, or read
// parameters. The input setting therefore stays at its default of 0 dB though 6 dB was set.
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
    EXPECT_EQ (p->getEngine().getSettings().inputDb, 0.0); // no parameter was read
}

// With default parameters, output must equal input to the bit, while the block counter,
// gain-reduction and output level meters are still updated.
TEST (Processor, AnIdleStripPassesAudioBitIdenticalAndStillPublishes)
{
    auto p = makeProcessor();
    auto buffer = sineBuffer (2, 1000);
    const auto original = buffer;

    process (*p, buffer);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (c), original.getReadPointer (c), 1000 * sizeof (float)), 0);

    EXPECT_EQ (p->blockCounter.load(), 1);
    EXPECT_EQ (p->compGainReductionDb.load(), 0.0f);
    EXPECT_EQ (p->gateGainReductionDb.load(), 0.0f);
    EXPECT_GT (p->outputMeanSquare.load(), 0.0f);
}

// The buffer has two channels though the processor was prepared mono. Only channel 0 gets the 6 dB
// input gain, and channel 1 comes back byte for byte.
TEST (Processor, AMonoPreparedProcessorLeavesTheSecondChannelAlone)
{
    auto p = makeProcessor (48000.0, 512, 1);
    setParameter (*p, "input", 6.0f);

    auto buffer = sineBuffer (2, 512);
    const auto original = buffer;
    process (*p, buffer);

    EXPECT_NE (buffer.getSample (0, 500), original.getSample (0, 500));
    EXPECT_EQ (std::memcmp (buffer.getReadPointer (1), original.getReadPointer (1), 512 * sizeof (float)), 0);
}

// prepareToPlay must take the parameter values directly: the input gain is 10^(-6/20) ≈ 0.501 with
// no ramp left, order 57 is heard without a crossfade, and the gate mix is already 1.
TEST (Processor, PrepareTakesTheCurrentParametersAtOnce)
{
    auto p = makeProcessor();
    setParameter (*p, "input", -6.0f);
    setParameter (*p, "order", 57.0f);
    setParameter (*p, "gate_in", 1.0f);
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
    // A non-default value is set so the check on comp_ratio at the end reads something other than
    // a default.
    auto p = makeProcessor();
    setParameter (*p, "comp_ratio", 8.0f);
    const auto block = saveState (*p);

    // The block is a 4-byte little-endian magic number and a 4-byte length, then the XML text and
    // a terminating zero byte. Its size is therefore length + 9.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    const auto magic = (juce::uint32) bytes[0] | (juce::uint32) bytes[1] << 8 | (juce::uint32) bytes[2] << 16 | (juce::uint32) bytes[3] << 24;
    const auto length = (juce::uint32) bytes[4] | (juce::uint32) bytes[5] << 8 | (juce::uint32) bytes[6] << 16 | (juce::uint32) bytes[7] << 24;
    EXPECT_EQ (magic, 0x21324356u);
    EXPECT_EQ (length + 9u, block.getSize());
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto xml = savedXml (*p);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("STATE"));
    EXPECT_TRUE (xml->hasAttribute ("autoMatchDb"));
    EXPECT_EQ (xml->getDoubleAttribute ("autoMatchDb"), 0.0);
    // One PARAM child per parameter, each carrying id and value, with autoMatchDb as an attribute
    // of the STATE root.
    EXPECT_EQ (xml->getNumChildElements(), 33);
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        EXPECT_TRUE (child->hasAttribute ("id"));
        EXPECT_TRUE (child->hasAttribute ("value"));
    }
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
    // Every raw parameter must reach the second instance with the same plain value.
    for (const auto& raw : rawParameters)
        EXPECT_EQ (plainValue (*second, raw.id), plainValue (*first, raw.id)) << raw.id;

    // Saving again, before and after audio has run, gives the very same bytes.
    EXPECT_EQ (saveState (*second), saved);
    processBlocks (*second, 2);
    EXPECT_EQ (saveState (*second), saved);
}

TEST (ProcessorState, UnreadableOrForeignBlocksChangeNothing)
{
    auto p = makeProcessor();
    setParameter (*p, "drive", 30.0f);
    restore (*p, stateWithAutoMatch (*p, "4.5"));
    // The reference is saved after the 4.5 dB restore, so a pending value must also survive the
    // rejected blocks.
    const auto before = saveState (*p);

    // Each bad block is used in turn: an empty block, 17 bytes of plain text, the first half of a
    // valid block, and a valid binary block whose root is not STATE. The foreign root also carries
    // autoMatchDb, which must not be taken either.
    juce::XmlElement foreign ("OTHER");
    foreign.setAttribute ("autoMatchDb", 9.0);
    juce::MemoryBlock garbage;
    garbage.append ("not a state block", 17);
    auto truncated = before;
    truncated.setSize (before.getSize() / 2);

    for (const auto& block : { juce::MemoryBlock(), garbage, truncated, blockOf (foreign) })
    {
        restore (*p, block);
        EXPECT_EQ (saveState (*p), before);
    }
    p->setStateInformation (nullptr, 0);
    EXPECT_EQ (saveState (*p), before);
}

TEST (ProcessorState, ARestoredLoudnessMatchIsSavedBackUntilTheAudioThreadHasIt)
{
    auto p = makeProcessor();
    // The value is reported as saved before any block and is still reported once both strips have
    // taken it.
    restore (*p, stateWithAutoMatch (*p, "7.5"));
    EXPECT_DOUBLE_EQ (savedAutoMatch (*p), 7.5);

    processBlocks (*p, 1);
    EXPECT_EQ (p->getEngine().strip (0).comp.match.matchDb, 7.5);
    EXPECT_EQ (p->getEngine().strip (1).comp.match.matchDb, 7.5);
    EXPECT_DOUBLE_EQ (savedAutoMatch (*p), 7.5);
}

TEST (ProcessorState, TheLastOfTwoRestoresWins)
{
    auto p = makeProcessor();
    restore (*p, stateWithAutoMatch (*p, "3"));
    restore (*p, stateWithAutoMatch (*p, "-2.5"));
    processBlocks (*p, 1);
    EXPECT_EQ (p->getEngine().heardStrip().comp.match.matchDb, -2.5);
}

// Each case starts on a fresh processor with 2 dB already applied. Out-of-range values are clamped
// to ±18. A non-finite or absent value leaves the 2 dB in place, both saved and heard.
TEST (ProcessorState, BadLoudnessMatchValuesAreClampedOrDropped)
{
    const struct
    {
        const char* restored; // null: the attribute is absent
        double saved;
    } cases[] = {
        { "100", 18.0 }, { "-40", -18.0 }, { "nan", 2.0 }, { "inf", 2.0 }, { "-inf", 2.0 }, { nullptr, 2.0 },
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        restore (*p, stateWithAutoMatch (*p, "2"));
        processBlocks (*p, 1);

        restore (*p, stateWithAutoMatch (*p, c.restored));
        EXPECT_DOUBLE_EQ (savedAutoMatch (*p), c.saved) << (c.restored ? c.restored : "(absent)");
        processBlocks (*p, 1);
        EXPECT_EQ (p->getEngine().heardStrip().comp.match.matchDb, c.saved);
        EXPECT_DOUBLE_EQ (savedAutoMatch (*p), c.saved);
    }
}

// No block runs between the two restores, so the 6 dB is withdrawn before use and the default 0
// stays.
TEST (ProcessorState, ARestoreWithoutTheValueWithdrawsAnEarlierOneStillWaiting)
{
    auto p = makeProcessor();
    restore (*p, stateWithAutoMatch (*p, "6"));
    restore (*p, stateWithAutoMatch (*p, nullptr));
    EXPECT_DOUBLE_EQ (savedAutoMatch (*p), 0.0);
    processBlocks (*p, 1);
    EXPECT_EQ (p->getEngine().heardStrip().comp.match.matchDb, 0.0);
}

// Every saved value is replaced by "nan", except input, which gets "inf". After the restore each
// parameter, including the changed fader and order, must be back at its default. The tolerance
// scales with the default, for large values such as 25000.
TEST (ProcessorState, NonFiniteSavedValuesGiveTheParametersTheirDefaults)
{
    auto p = makeProcessor();
    setParameter (*p, "fader", 0.5f);
    setParameter (*p, "order", 12.0f);
    auto xml = savedXml (*p);
    for (auto* child : xml->getChildIterator())
        child->setAttribute ("value", child->getStringAttribute ("id") == "input" ? "inf" : "nan");
    restore (*p, blockOf (*xml));

    for (const auto& raw : rawParameters)
        EXPECT_NEAR (plainValue (*p, raw.id), raw.defaultValue, 1.0e-5f * std::max (1.0f, raw.defaultValue)) << raw.id;
}

// NaN is pushed into every parameter and reaches the raw fader value, as the ASSERT shows. The
// processed audio must still be finite, and the engine settings must hold the defaults of order 0
// and fader 0.75.
TEST (Processor, NonFiniteValuesFromTheHostNeverReachTheAudio)
{
    auto p = makeProcessor();
    for (auto* parameter : p->getParameters())
        parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE (std::isnan (plainValue (*p, "fader")));

    juce::AudioBuffer<float> buffer = sineBuffer (2, 512);
    process (*p, buffer);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    EXPECT_EQ (p->getEngine().getSettings().order, 0);
    EXPECT_EQ (p->getEngine().getSettings().fader, 0.75);
}
