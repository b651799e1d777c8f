/*
 * Feeds a shared list of unusable texts to every parameter of a fresh processor and to each text
 * parser, and requires nothing non-finite or out of range to come back. The first test goes
 * through each parameter's own getValueForText, so it covers whatever parsing and clamping the
 * layout attached. The second calls the parsers directly and pins down how readNumber,
 * leadingNumber and leadingInteger treat words, overflow and partial numbers.
 */
#include "processor/plugin/ParameterText.h"
#include "processor/plugin/TarnwickProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarnwick;

using namespace ParameterText;

namespace
{
// Texts a host or a user may type that hold no usable number, or one beyond every range.
const char* const badTexts[] = { "nan",
                                 "-nan",
                                 "NaN dB",
                                 "inf",
                                 "-inf",
                                 "Infinity",
                                 "1e999",
                                 "-1e999",
                                 "1e39",
                                 "-1e39",
                                 "1e38 k",
                                 "1e38s",
                                 "-5",
                                 "-5 kHz",
                                 "0",
                                 "",
                                 "   ",
                                 "k",
                                 "s",
                                 "off",
                                 "-",
                                 ".",
                                 "e10",
                                 "0x1p200",
                                 "99999999999999999999999 Hz",
                                 "-99999999999999999999999",
                                 "12222222223222e2392222222",
                                 "20e0220207002020700",
                                 "1e-0220207002020700",
                                 "yes",
                                 "FALSE",
                                 "2",
                                 "Off" };
} // namespace

TEST (BadTextTest, EveryParameterReadsEveryTextAsAValueInItsRange)
{
    TarnwickProcessor processor;

    for (auto* parameter : processor.getParameters())
    {
        // A parameter that is not a RangedAudioParameter fails here, since its normalisable range
        // is needed below.
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        const auto& range = ranged->getNormalisableRange();

        for (const auto* text : badTexts)
        {
            SCOPED_TRACE (ranged->getParameterID() + " <- \"" + text + "\"");
            // The host-facing result is a proportion of travel, so it must lie within 0 to 1
            // before it is mapped back.
            const float proportion = parameter->getValueForText (text);
            ASSERT_TRUE (std::isfinite (proportion));
            EXPECT_GE (proportion, 0.0f);
            EXPECT_LE (proportion, 1.0f);

            // Maps the proportion back to a plain value, which must also be finite and within the
            // range's start and end.
            const float value = range.convertFrom0to1 (proportion);
            EXPECT_TRUE (std::isfinite (value));
            EXPECT_GE (value, range.start);
            EXPECT_LE (value, range.end);
        }
    }
}

TEST (BadTextTest, ParsersGiveFiniteNumbers)
{
    using Parse = float (*) (const juce::String&);
    const Parse parsers[] = { leadingNumber,    hertzFromText,   timeFromText,
                              highPassFromText, lowPassFromText, faderFromText };

    for (const auto parse : parsers)
        for (const auto* text : badTexts)
            EXPECT_TRUE (std::isfinite (parse (text))) << text;

    // Words are not numbers; overflowing numbers keep their sign.
    EXPECT_EQ (leadingNumber ("nan"), 0.0f);
    // readNumber gives negative infinity for both "-inf" and "-1e999", yet leadingNumber turns the
    // word into 0 and overflowing digits into plus or minus float max.
    EXPECT_EQ (leadingNumber ("-inf"), 0.0f);
    EXPECT_EQ (leadingNumber ("1e999"), std::numeric_limits<float>::max());
    EXPECT_EQ (leadingNumber ("-1e39"), -std::numeric_limits<float>::max());
    EXPECT_EQ (leadingNumber (" -2.5 dB"), -2.5f);
    // "nan" reads as 0 dB, which the fader places at 0.75 of its travel.
    EXPECT_EQ (faderFromText ("nan"), 0.75f);
    // 1e38 is a finite float, but the k multiplies it by 1000, past float max, so the result
    // saturates instead of becoming infinity.
    EXPECT_EQ (hertzFromText ("1e38 k"), std::numeric_limits<float>::max());

    // Numbers read as JUCE reads them, with overflows of their own instead of undefined ones.
    EXPECT_EQ (readNumber (" 1.5e3 ms"), 1500.0);
    EXPECT_EQ (readNumber ("-.5"), -0.5);
    EXPECT_EQ (readNumber ("+7"), 7.0);
    EXPECT_EQ (readNumber ("5abc"), 5.0);
    // An exponent mark with no digits after it is left unread, so "1e" is just 1.
    EXPECT_EQ (readNumber ("1e"), 1.0);
    EXPECT_EQ (readNumber ("."), 0.0);
    EXPECT_EQ (readNumber ("dB"), 0.0);
    EXPECT_TRUE (std::isnan (readNumber ("NaN")));
    EXPECT_EQ (readNumber ("-inf"), -std::numeric_limits<double>::infinity());
    // An exponent with more digits than any int can hold gives infinity, and the same exponent
    // negated gives 0, so counting the exponent must not wrap.
    EXPECT_EQ (readNumber ("20e0220207002020700"), std::numeric_limits<double>::infinity());
    EXPECT_EQ (readNumber ("-1e999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ (readNumber ("1e-0220207002020700"), 0.0);

    // Integers saturate instead of overflowing.
    EXPECT_EQ (leadingInteger (" -42x"), -42);
    EXPECT_GE (leadingInteger ("99999999999999999999999"), 1000000);
    EXPECT_LE (leadingInteger ("-99999999999999999999999"), -1000000);
    // orderFromText clamps the number to 0..119, so the two huge values land on the two ends.
    EXPECT_EQ (orderFromText ("99999999999999999999999"), 119);
    EXPECT_EQ (orderFromText ("-99999999999999999999999"), 0);
    // A huge number and "YES" in upper case both turn a switch on, while "off" and "0" leave it
    // off.
    EXPECT_TRUE (switchFromText ("99999999999999999999999"));
    EXPECT_TRUE (switchFromText ("YES"));
    EXPECT_FALSE (switchFromText ("off"));
    EXPECT_FALSE (switchFromText ("0"));
}
