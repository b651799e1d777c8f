/*
 * Checks what the processor does when restoring a saved state goes wrong: blocks it cannot read
 * are refused, with nothing changed; values that are out of range or not finite are clamped or
 * dropped; and audio stays finite afterwards. The fixture prepares a processor, moves several
 * parameters away from their defaults and saves that state as `original`. Each case restores
 * `original`, restores a crafted block, and then compares either the whole saved state or single
 * plain values. `binaryBlock` wraps XML text from `stateText` and `param` in the binary layout,
 * and its optional length field lets a case write a length that disagrees with the text.
 */
#include "processor/plugin/TarnwickProcessor.h"
#include "tests/support/PreparedProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

using namespace tarnwick;

namespace
{
// JUCE's binary XML block around the given text: magic number, text length, text, zero byte.
juce::MemoryBlock binaryBlock (const juce::String& text, std::optional<int> lengthField = {})
{
    // The length is counted in UTF-8 bytes, not characters, because the length field and the write
    // below both count bytes; the zero byte is written after the text, outside that count.
    const auto numBytes = (int) text.getNumBytesAsUTF8();
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (lengthField.value_or (numBytes));
    out.write (text.toRawUTF8(), (size_t) numBytes);
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::String stateText (const juce::String& params, const juce::String& rootAttributes = {})
{
    // `rootAttributes` is pasted directly after `STATE`, so it must begin with a space, as in `"
    // autoMatchDb=\"nan\""`.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><STATE" + rootAttributes + ">" + params + "</STATE>";
}

juce::String param (const juce::String& id, const juce::String& value)
{
    // Id and value are inserted unescaped, so a case can put an entity reference such as `&e;`, or
    // an empty string, straight into the attribute.
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

juce::String repeated (const std::string& text, int times)
{
    std::string result;
    result.reserve (text.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        result += text;
    return juce::String (result);
}

// A processor set well away from its defaults, so that a refused block visibly keeps that
// state and an applied one visibly changes it.
class BadStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 512);
        setPlain ("drive", 42.0f);
        setPlain ("hpf", 120.0f);
        setPlain ("comp_in", 1.0f);
        setPlain ("fader", 0.5f);
        setPlain ("order", 57.0f);
        // The snapshot is taken after every setting above, so it is the state that each refused
        // restore must leave untouched.
        original = saveState (processor);
    }

    void setPlain (const char* id, float value) { setParameter (processor, id, value); }
    float plain (const char* id) const { return plainValue (processor, id); }
    // The global-scope qualifier reaches the namespace-level helper instead of calling this member
    // again.
    void restore (const juce::MemoryBlock& block) { ::restore (processor, block); }

    // Every parameter holds a finite value inside its range.
    void expectParametersSound()
    {
        for (auto* parameter : processor.getParameters())
        {
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ASSERT_NE (ranged, nullptr);
            // Reading the plain value keeps the bounds checks below in the same units as the
            // range's start and end.
            const float value = plain (ranged->getParameterID().toRawUTF8());
            const auto& range = ranged->getNormalisableRange();
            EXPECT_TRUE (std::isfinite (value)) << ranged->getParameterID();
            EXPECT_GE (value, range.start) << ranged->getParameterID();
            EXPECT_LE (value, range.end) << ranged->getParameterID();
        }
    }

    TarnwickProcessor processor;
    juce::MemoryBlock original;
};

struct RefusedBlock
{
    const char* name;
    juce::MemoryBlock block;
};

std::vector<RefusedBlock> refusedBlocks()
{
    // This block would set drive to 80, away from the fixture's 42, so applying any block built
    // from it would show up in the saved state.
    const auto valid = binaryBlock (stateText (param ("drive", "80")));

    auto wrongMagic = valid;
    // Flipping the lowest bit of the first byte breaks only the magic number; the length field and
    // the text stay valid.
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x01;

    // One MB, `1 << 20` bytes, is filled from a fixed seed, so each run feeds the same bytes.
    juce::MemoryBlock random (1 << 20);
    juce::Random generator (20261214);
    for (size_t i = 0; i < random.getSize(); ++i)
        random[i] = (char) generator.nextInt (256);

    // Each level alone is harmless; a hundred thousand of them would overflow the parser's stack.
    const auto deep = stateText (repeated ("<a>", 100000) + repeated ("</a>", 100000));
    // Each opening tag carries a `/>` inside a quoted attribute value, so it closes nothing: the
    // text still opens 100000 levels and never closes them.
    const auto deepSelfClosing = stateText (repeated ("<a x='/>'>", 100000));

    // An entity that expands to itself sends the parser's entity expansion round for ever, and
    // text after a processing instruction its reading of an element's content.
    const juce::String selfReferringEntity = "<?xml version=\"1.0\"?><!DOCTYPE STATE [<!ENTITY e \"&e;\">]><STATE>"
                                             + param ("drive", "&e;") + "</STATE>";

    // The last character's lead byte promises a second byte that never comes.
    juce::MemoryBlock cutCharacter;
    {
        const std::string text = "<STATE><PARAM id=\"drive\" value=\"80\"/><PARAM \xc8";
        juce::MemoryOutputStream out (cutCharacter, false);
        out.writeInt (0x21324356);
        // The length field matches the text exactly, so the only defect left in this block is the
        // incomplete final character.
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
    }

    // The header-only case keeps the first 8 bytes, the magic number and the length field, and
    // drops all of the text.
    return {
        { "empty", {} },
        { "header only", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "zero length field", binaryBlock (stateText (param ("drive", "80")), 0) },
        { "negative length field", binaryBlock (stateText (param ("drive", "80")), -2) },
        { "length field cutting the text short", binaryBlock (stateText (param ("drive", "80")), 20) },
        { "1 MB of random bytes", random },
        { "text that is not XML", binaryBlock ("STATE drive=80") },
        { "text ending inside a UTF-8 character", cutCharacter },
        { "foreign root", binaryBlock ("<PRESET>" + param ("drive", "80") + "</PRESET>") },
        { "root in other case", binaryBlock ("<state>" + param ("drive", "80") + "</state>") },
        { "deeply nested elements", binaryBlock (deep) },
        { "deeply nested, quoted closers", binaryBlock (deepSelfClosing) },
        { "self-referring entity", binaryBlock (selfReferringEntity) },
        { "text after a processing instruction",
          binaryBlock ("<STATE>" + param ("drive", "80") + "<?pi?>text</STATE>") },
        { "processing instruction in a broken tag",
          binaryBlock ("<STATE><PARAM i\"drive=\"0\"/<?xml v=\"1\"?>=\"4\" id=\"hpf\"/></STATE>") },
        { "character reference cut off by the end", binaryBlock ("<STATE>" + param ("drive", "80") + "&#x4") },
        { "deeply nested behind a broken quote", binaryBlock (stateText ("<a b\">" + repeated ("<a>", 100000))) },
    };
}
} // namespace

TEST_F (BadStateTest, RefusesBlocksItCannotReadAndKeepsEverything)
{
    for (const auto& [name, block] : refusedBlocks())
    {
        SCOPED_TRACE (name);
        // Every case starts from `original`, so a block that was wrongly applied in an earlier
        // case cannot hide a change made in this one.
        restore (original);
        restore (block);
        EXPECT_EQ (saveState (processor), original);
        // Refusal is checked in two ways: the processor's state is unchanged, and parsing the
        // block on its own returns null.
        EXPECT_EQ (TarnwickProcessor::readState (block.getData(), (int) block.getSize()), nullptr);
    }

    // Null data with zero size is also tested, and it must leave the state as it was.
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (saveState (processor), original);
}

TEST_F (BadStateTest, BlockTruncatedAnywhereIsRefusedUntilItsTextIsWhole)
{
    // `other` differs from `original` in drive (80 instead of 42) and order (3 instead of 57), so
    // a prefix that gets applied is visible.
    setPlain ("drive", 80.0f);
    setPlain ("order", 3.0f);
    const auto other = saveState (processor);
    restore (original);

    // Whatever follows the root's closing tag (white space, the zero byte) may go missing.
    const std::string_view bytes (static_cast<const char*> (other.getData()), other.getSize());
    // `whole` is the byte count just past `</STATE>`, which is 8 characters. The assertion makes
    // sure trailing bytes exist, so lengths from `whole` up to the full size show that losing them
    // still restores.
    const auto whole = bytes.rfind ("</STATE>") + 8;
    ASSERT_LT (whole, bytes.size());

    for (size_t length = 0; length < other.getSize(); ++length)
    {
        SCOPED_TRACE (length);
        processor.setStateInformation (other.getData(), (int) length);
        // For example, a prefix that ends inside `</STATE>` must leave `original`, while any
        // length of at least `whole` must give `other`.
        EXPECT_EQ (saveState (processor), length < whole ? original : other);
        restore (original);
    }
}

TEST_F (BadStateTest, LengthFieldBeyondTheDataReadsWhatIsThere)
{
    // The length field claims `1 << 30` bytes, far more than the block holds, and the test expects
    // the text that is present to be applied.
    const auto block = binaryBlock (stateText (param ("drive", "80")), 1 << 30);
    restore (block);
    EXPECT_FLOAT_EQ (plain ("drive"), 80.0f);
}

// A value that is not a finite number is dropped, and the parameter takes its default as when
// it is missing from the block.
TEST_F (BadStateTest, ValuesOutsideARangeAreClampedAndNonFiniteOnesDropped)
{
    struct Case
    {
        const char* id;
        const char* value;
        float expected;
    };

    // Finite values are clamped to the range: drive 1e30 becomes 100, and hpf -5 and hpf 0 become
    // 20. Values that are not finite give the default, such as 0.75 for fader; note that hpf's
    // default and its lower bound are both 20.
    const Case cases[] = {
        { "drive", "nan", 0.0f },
        { "drive", "inf", 0.0f },
        { "drive", "-inf", 0.0f },
        { "drive", "1e999", 0.0f },
        { "drive", "20e0220207002020700", 0.0f },
        { "drive", "5e-0220207002020700", 0.0f },
        { "drive", "1e30", 100.0f },
        { "drive", "-1e30", 0.0f },
        { "drive", "", 0.0f }, // a value without a number reads as 0
        { "hpf", "-5", 20.0f },
        { "hpf", "0", 20.0f },
        { "hpf", "nan", 20.0f },
        { "hpf", "1e30", 3150.0f },
        { "fader", "inf", 0.75f },
        { "fader", "7", 1.0f },
        { "order", "1e9", 119.0f },
        { "order", "-3", 0.0f },
        { "order", "NaN", 0.0f },
        { "comp_in", "1e300", 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + c.value);
        restore (original);
        // `input=5` comes after the bad value in the same block and must still be applied, which
        // shows that one bad value does not stop the rest.
        restore (binaryBlock (stateText (param (c.id, c.value) + param ("input", "5"))));
        EXPECT_FLOAT_EQ (plain (c.id), c.expected);
        EXPECT_FLOAT_EQ (plain ("input"), 5.0f);
        expectParametersSound();
    }
}

TEST_F (BadStateTest, DuplicateUnknownAndStrayElementsLeaveTheRestApplied)
{
    // The text mixes a repeated id, an unknown id, a missing id, a missing value, an empty id and
    // a parameter with nested children.
    const auto text = stateText (param ("drive", "10") + param ("drive", "90") + param ("bogus", "3")
                                 + "<PARAM value=\"4\"/><PARAM id=\"gate_thr\"/>" + param ("", "1")
                                 + "<PARAM id=\"lpf\" value=\"1000\"><a><b><c/></b></a></PARAM>"
                                 + param ("input", "-7"));
    // `gate_thr` is moved off its default first, so falling back to -50 can be seen.
    setPlain ("gate_thr", -20.0f);
    restore (binaryBlock (text));

    EXPECT_FLOAT_EQ (plain ("drive"), 90.0f);     // the tree is read in order: the last one counts
    EXPECT_FLOAT_EQ (plain ("gate_thr"), -50.0f); // present without a value: its default
    EXPECT_FLOAT_EQ (plain ("lpf"), 1000.0f);
    EXPECT_FLOAT_EQ (plain ("input"), -7.0f);
    EXPECT_FLOAT_EQ (plain ("hpf"), 20.0f); // absent: its default
    expectParametersSound();

    // What was applied survives a save and a restore.
    const auto saved = saveState (processor);
    restore (original);
    restore (saved);
    EXPECT_FLOAT_EQ (plain ("drive"), 90.0f);
    EXPECT_FLOAT_EQ (plain ("lpf"), 1000.0f);
    EXPECT_FLOAT_EQ (plain ("input"), -7.0f);
}

TEST_F (BadStateTest, AudioStaysFiniteAfterEveryBadRestore)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Every section is switched on and given bad values, plus a NaN match value on the root, so
    // any value that was not dropped or clamped would reach the signal path.
    const auto everyThingIn = stateText (param ("drive_in", "1") + param ("filt_in", "1") + param ("gate_in", "1")
                                             + param ("eq_in", "1") + param ("comp_in", "1") + param ("comp_auto", "1")
                                             + param ("drive", "nan") + param ("hpf", "-1") + param ("lpf", "1e39")
                                             + param ("eq_lf_gain", "inf") + param ("comp_ratio", "-4")
                                             + param ("comp_att", "0") + param ("gate_rel", "-1e30"),
                                         " autoMatchDb=\"nan\"");
    restore (binaryBlock (everyThingIn));

    for (int block = 0; block < 20; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, (float) std::sin (0.05 * (i + block * 512)));

        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
    }
    // The output level, read here through `load()`, must also stay finite after all twenty blocks.
    EXPECT_TRUE (std::isfinite (processor.outputMeanSquare.load()));
}
