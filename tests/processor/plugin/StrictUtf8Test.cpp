#include "processor/plugin/StrictUtf8.h"
#include "processor/plugin/TarnwickProcessor.h"
#include "tests/support/MalformedUtf8.h"
#include "tests/support/PreparedProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

using namespace tarnwick;

namespace
{
// The encoding of one scalar value, written out from the standard's bit patterns.
std::string encode (std::uint32_t c)
{
    std::string s;
    if (c < 0x80)
        s += (char) c;
    else if (c < 0x800)
        s += { (char) (0xc0 | (c >> 6)), (char) (0x80 | (c & 0x3f)) };
    else if (c < 0x10000)
        s += { (char) (0xe0 | (c >> 12)), (char) (0x80 | ((c >> 6) & 0x3f)), (char) (0x80 | (c & 0x3f)) };
    else
        s += { (char) (0xf0 | (c >> 18)), (char) (0x80 | ((c >> 12) & 0x3f)), (char) (0x80 | ((c >> 6) & 0x3f)),
               (char) (0x80 | (c & 0x3f)) };
    return s;
}

std::uint32_t packed (const unsigned char* bytes, size_t length)
{
    std::uint32_t k = 0;
    for (size_t i = 0; i < length; ++i)
        k = (k << 8) | bytes[i];
    return k;
}

// Every character a text may hold: the scalar values but the zero, in their one encoding each,
// kept by length (one to three bytes as bit sets, four in a hash set).
struct Characters
{
    Characters()
    {
        for (std::uint32_t c = 1; c <= 0x10ffff; ++c)
            if (c < 0xd800 || c > 0xdfff)
            {
                const auto s = encode (c);
                const auto k = packed (reinterpret_cast<const unsigned char*> (s.data()), s.size());
                if (s.size() < 4)
                    shortOnes[s.size()][k] = true;
                else
                    fourByteOnes.insert (k);
            }
    }

    bool contains (const unsigned char* bytes, size_t length) const
    {
        const auto k = packed (bytes, length);
        return length < 4 ? (bool) shortOnes[length][k] : fourByteOnes.count (k) != 0;
    }

    std::vector<bool> shortOnes[4] {
        {}, std::vector<bool> (1u << 8), std::vector<bool> (1u << 16), std::vector<bool> (1u << 24)
    };
    std::unordered_set<std::uint32_t> fourByteOnes;
};

// Whether the bytes split into characters: the definition, checked the slow way.
bool splitsIntoCharacters (const unsigned char* bytes, size_t size)
{
    static const Characters characters;
    bool reachable[8] = { true };
    for (size_t end = 1; end <= size; ++end)
    {
        reachable[end] = false;
        for (size_t length = 1; length <= 4 && length <= end; ++length)
            if (reachable[end - length] && characters.contains (bytes + end - length, length))
                reachable[end] = true;
    }
    return reachable[size];
}

bool strict (const std::string& bytes)
{
    return isStrictUtf8 (bytes.data(), bytes.size());
}
} // namespace

TEST (StrictUtf8Test, AgreesWithTheDefinitionOnEveryShortSequence)
{
    // Every sequence of one, two and three bytes.
    unsigned char bytes[4] {};
    for (size_t size = 1; size <= 3; ++size)
        for (std::uint32_t n = 0; n < (1u << (8 * size)); ++n)
        {
            for (size_t i = 0; i < size; ++i)
                bytes[i] = (unsigned char) (n >> (8 * i));
            ASSERT_EQ (isStrictUtf8 (reinterpret_cast<const char*> (bytes), size), splitsIntoCharacters (bytes, size))
                << std::hex << n << " in " << size << " bytes";
        }

    // Every character, and four-byte sequences around the edges of the four-byte forms.
    for (std::uint32_t c = 1; c <= 0x10ffff; ++c)
        ASSERT_EQ (strict (encode (c)), c < 0xd800 || c > 0xdfff) << std::hex << c;
    for (unsigned lead = 0xe0; lead <= 0xff; ++lead)
        for (unsigned second = 0x70; second <= 0xcf; ++second)
            for (unsigned third : { 0x00u, 0x7fu, 0x80u, 0xbfu, 0xc0u })
                for (unsigned fourth : { 0x00u, 0x41u, 0x80u, 0xbfu, 0xc0u })
                {
                    const unsigned char four[] = { (unsigned char) lead, (unsigned char) second, (unsigned char) third,
                                                   (unsigned char) fourth };
                    ASSERT_EQ (isStrictUtf8 (reinterpret_cast<const char*> (four), 4), splitsIntoCharacters (four, 4))
                        << std::hex << lead << ' ' << second << ' ' << third << ' ' << fourth;
                }

    EXPECT_TRUE (isStrictUtf8 (nullptr, 0));
    EXPECT_FALSE (isStrictUtf8 (nullptr, 1));
}

TEST (StrictUtf8Test, MalformedSequencesInsideGoodTextsAreRefused)
{
    const std::string good = "-6.5 dB \xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\x9b";
    ASSERT_TRUE (strict (good));
    ASSERT_EQ (stringFromStrictUtf8 (good.data(), good.size())->toStdString(), good);
    ASSERT_EQ (stringFromStrictUtf8 (good.c_str())->toStdString(), good);

    for (const auto& [name, bytes] : malformedUtf8())
    {
        SCOPED_TRACE (name);
        for (const auto& text : { bytes, good.substr (0, 3) + bytes + good.substr (3), good + bytes, bytes + good })
        {
            EXPECT_FALSE (strict (text));
            EXPECT_FALSE (stringFromStrictUtf8 (text.data(), text.size()).has_value());
            EXPECT_FALSE (stringFromStrictUtf8 (text.c_str()).has_value());
        }
    }

    EXPECT_FALSE (stringFromStrictUtf8 (overlongFuzzFinding().c_str()).has_value());
    EXPECT_FALSE (strict (std::string ("-6.5\0 dB", 8)));
    EXPECT_FALSE (stringFromStrictUtf8 (nullptr).has_value());
    EXPECT_EQ (stringFromStrictUtf8 (""), juce::String());
}

namespace
{
// JUCE's binary XML block around the given bytes: magic number, text length, text, zero byte.
juce::MemoryBlock binaryBlock (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// A state whose drive value, note attribute, text between elements and tag name each may hold
// something else; with the defaults in place it is a good state that sets the drive to 80.
std::string stateText (const std::string& value = "80", const std::string& note = "caf\xc3\xa9",
                       const std::string& between = " ", const std::string& tag = "PARAM")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><STATE note=\"" + note + "\"><" + tag + " id=\"drive\" value=\""
           + value + "\"/>" + between + "<PARAM id=\"input\" value=\"-3\"/></STATE>";
}

class StrictUtf8StateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 512);
        auto* drive = processor.parameters.getParameter ("drive");
        drive->setValueNotifyingHost (drive->convertTo0to1 (42.0f));
        original = saveState (processor);
    }

    // Whether the processor took the state; a state it does not take leaves it as it was.
    bool restores (const juce::MemoryBlock& block)
    {
        processor.setStateInformation (original.getData(), (int) original.getSize());
        processor.setStateInformation (block.getData(), (int) block.getSize());
        const bool taken = processor.parameters.getRawParameterValue ("drive")->load() == 80.0f;
        EXPECT_EQ (TarnwickProcessor::readState (block.getData(), (int) block.getSize()) != nullptr, taken);
        if (! taken)
        {
            EXPECT_EQ (saveState (processor), original);
        }
        return taken;
    }

    TarnwickProcessor processor;
    juce::MemoryBlock original;
};
} // namespace

TEST_F (StrictUtf8StateTest, StatesHoldingMalformedTextAreIgnored)
{
    ASSERT_TRUE (restores (binaryBlock (stateText())));

    for (const auto& [name, bytes] : malformedUtf8())
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (restores (binaryBlock (stateText ("8" + bytes + "0"))));
        EXPECT_FALSE (restores (binaryBlock (stateText ("80", "caf" + bytes))));
        EXPECT_FALSE (restores (binaryBlock (stateText ("80", "caf\xc3\xa9", " " + bytes + " "))));
        EXPECT_FALSE (restores (binaryBlock (stateText ("80", "caf\xc3\xa9", " ", "PA" + bytes + "RAM"))));
        EXPECT_FALSE (restores (binaryBlock (stateText() + bytes)));
    }

    EXPECT_FALSE (restores (binaryBlock (stateText ("80", overlongFuzzFinding()))));
    EXPECT_FALSE (restores (binaryBlock (stateText ("80", "caf\xc3\xa9", std::string (" \0 ", 3)))));
}

TEST_F (StrictUtf8StateTest, ZeroBytesCountOnlyAfterTheText)
{
    // The zero byte after the text, inside the length when a writer counts it, and padding after it.
    const auto text = stateText();
    EXPECT_TRUE (restores (binaryBlock (text + '\0')));
    EXPECT_TRUE (restores (binaryBlock (text + std::string (16, '\0'))));

    // Anything after a zero byte inside the text is not one of ours.
    EXPECT_FALSE (restores (binaryBlock (text + std::string ("\0 ", 2))));
    EXPECT_FALSE (restores (binaryBlock (std::string ("\0", 1) + text)));
}
