/*
 * Turns parameter values into display texts and typed texts back into values. All number parsing
 * goes through readNumber, which scans the sign, digits, point and exponent by hand and passes
 * only that span to std::from_chars. leadingNumber then makes the result finite, and the unit
 * parsers scale it according to words found anywhere in the text. The formatters pick their
 * decimals from the value's size. The order texts map between section names and order indices
 * through the permutation functions in OrderIndex.h.
 */
#include "processor/plugin/ParameterText.h"

#include "processor/dsp/FaderLaw.h"
#include "processor/dsp/OrderIndex.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace tarnwick
{
namespace
{
// Halves round to even; written as a plain integer.
juce::String rounded (double value)
{
    // NaN and infinities go to juce::String unchanged. The clamp keeps every other value well
    // inside the int64 cast's range.
    if (! std::isfinite (value))
        return juce::String (value);
    return juce::String ((juce::int64) std::nearbyint (std::clamp (value, -1.0e15, 1.0e15)));
}

juce::String decimals (double value, int places)
{
    return juce::String (value, places);
}

bool containsWord (const juce::String& text, const char* word)
{
    return text.containsIgnoreCase (word);
}

// Parsed numbers stay finite: a number beyond a float's reach becomes the largest float of its
// sign, which every range then clamps to its end.
float toFiniteFloat (double value)
{
    constexpr double largest = std::numeric_limits<float>::max();
    return std::isnan (value) ? 0.0f : (float) std::clamp (value, -largest, largest);
}
} // namespace

namespace ParameterText
{
double readNumber (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const std::string_view chars (utf8);
    // Returns the first index at or after i that is not a digit.
    auto digitsFrom = [&] (size_t i)
    {
        while (i < chars.size() && juce::CharacterFunctions::isDigit (chars[i]))
            ++i;
        return i;
    };

    size_t start = 0;
    const bool negative = ! chars.empty() && chars[0] == '-';
    if (! chars.empty() && (chars[0] == '-' || chars[0] == '+'))
        start = 1;

    // Only the first three characters after the sign are compared, so "Infinity" and "-inf dB"
    // both count as infinite.
    const auto word = juce::String (utf8.c_str() + start).substring (0, 3);
    if (word.equalsIgnoreCase ("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (word.equalsIgnoreCase ("inf"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    // Sign, digits, point and digits, exponent: as far as they go.
    auto end = digitsFrom (start);
    const bool integerDigits = end > start;
    if (end < chars.size() && chars[end] == '.')
    {
        const auto afterPoint = digitsFrom (end + 1);
        // A point with no digits on either side, as in "." or "-.e3", reads as 0.
        if (! integerDigits && afterPoint == end + 1)
            return 0.0;
        end = afterPoint;
    }
    else if (! integerDigits)
    {
        return 0.0;
    }

    bool negativeExponent = false;
    // The exponent is taken only when digits follow it: "3e" and "3e+" read as 3, with `end` left
    // before the 'e'.
    if (end < chars.size() && (chars[end] == 'e' || chars[end] == 'E'))
    {
        auto e = end + 1;
        negativeExponent = e < chars.size() && chars[e] == '-';
        if (e < chars.size() && (chars[e] == '-' || chars[e] == '+'))
            ++e;
        if (const auto exponentEnd = digitsFrom (e); exponentEnd > e)
            end = exponentEnd;
    }

    double magnitude = 0.0;
    const auto [last, error] = std::from_chars (chars.data() + start, chars.data() + end, magnitude);
    juce::ignoreUnused (last);
    // from_chars reports overflow and underflow alike. The exponent's sign tells them apart:
    // "1e999" becomes infinity and "1e-999" becomes 0.
    if (error == std::errc::result_out_of_range)
        magnitude = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    return negative ? -magnitude : magnitude;
}

float leadingNumber (const juce::String& text)
{
    // The words "nan" and "inf" are no number; a number beyond reach is the largest float.
    const double number = readNumber (text);
    if (std::isnan (number))
        return 0.0f;
    // Both the word "inf" and an overflow reach here as infinity. Only the word gives 0; "1e999"
    // clamps to the largest float.
    const auto word = text.trimStart().trimCharactersAtStart ("+-");
    return word.startsWithIgnoreCase ("inf") ? 0.0f : toFiniteFloat (number);
}

int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    // Beyond a million every caller's range has long ended; the digits after it are not read.
    constexpr juce::int64 enough = 1000000;
    juce::int64 value = 0;
    // Digits stop being read once the value reaches a million. For "12345678", the seven digits
    // 1234567 are read and the 8 is ignored.
    for (; juce::CharacterFunctions::isDigit (*p) && value < enough; ++p)
        value = value * 10 + (*p - '0');
    return (int) (negative ? -value : value);
}

bool switchFromText (const juce::String& text)
{
    const auto lowered = text.toLowerCase();
    // The whole text must equal the word, ignoring case. " on" with a space falls through to
    // leadingInteger and reads as off.
    for (const auto* word : { "on", "yes", "true" })
        if (lowered == TRANS (word))
            return true;
    for (const auto* word : { "off", "no", "false" })
        if (lowered == TRANS (word))
            return false;
    return leadingInteger (text) != 0;
}

juce::String decibelText (float value)
{
    // Values this close to zero would round to 0.0 anyway, so they are shown without a '+' or '-'.
    if (std::abs (value) < 0.05f)
        return "0.0 dB";
    return (value > 0.0f ? "+" : "") + decimals (value, 1) + " dB";
}

juce::String hertzText (float value)
{
    // From 1000 to 9999.x Hz two decimals are shown ("2.50 kHz"), from 10 kHz one ("12.5 kHz"),
    // and below that whole hertz.
    if (value >= 1000.0f)
        return decimals (value / 1000.0, value < 10000.0f ? 2 : 1) + " kHz";
    return rounded (value) + " Hz";
}

float hertzFromText (const juce::String& text)
{
    const double number = leadingNumber (text);
    // A 'k' anywhere in the text, in either case, scales by 1000: "2.5k" gives 2500.
    return toFiniteFloat (containsWord (text, "k") ? number * 1000.0 : number);
}

juce::String timeText (float value)
{
    if (value >= 1000.0f)
        return decimals (value / 1000.0, 2) + " s";
    if (value < 10.0f)
        return decimals (value, 1) + " ms";
    return rounded (value) + " ms";
}

float timeFromText (const juce::String& text)
{
    const double number = leadingNumber (text);
    const auto unit = text.trim().toLowerCase();
    // Times are in milliseconds. A text ending in "s" but not "ms" is in seconds: "1.5 s" gives
    // 1500, while a bare "20" stays 20.
    return toFiniteFloat (unit.endsWith ("s") && ! unit.endsWith ("ms") ? number * 1000.0 : number);
}

juce::String driveText (float value)
{
    return decimals (value, 1);
}

juce::String highPassText (float value)
{
    // Below 25 Hz the filter shows as Off. Typing "off" gives 20, which shows as Off again.
    return value < 25.0f ? juce::String ("Off") : hertzText (value);
}

float highPassFromText (const juce::String& text)
{
    return containsWord (text, "off") ? 20.0f : hertzFromText (text);
}

juce::String lowPassText (float value)
{
    return value > 20000.0f ? juce::String ("Off") : hertzText (value);
}

float lowPassFromText (const juce::String& text)
{
    // Typing "off" gives 25000, above the 20000 at which lowPassText shows Off.
    return containsWord (text, "off") ? 25000.0f : hertzFromText (text);
}

juce::String ratioText (float value)
{
    // Below 10 a fractional tenth is kept: 2.5 shows "2.5:1", while 4.0 shows "4:1" and 12.3 shows
    // "12:1".
    const double tenths = std::nearbyint ((double) (10.0f * value));
    if (value < 10.0f && std::fmod (tenths, 10.0) != 0.0 && std::isfinite (tenths))
    {
        const auto t = (juce::int64) tenths;
        return juce::String (t / 10) + "." + juce::String (t % 10) + ":1";
    }
    return rounded (value) + ":1";
}

juce::String faderText (float position)
{
    const double dB = faderLaw (position);
    // Below -80 dB the position reads as silence.
    return dB < -80.0 ? juce::String ("-inf dB") : decibelText ((float) dB);
}

// The inverse of the fader law: +10 dB at the top, 0 dB at 0.75, 60 dB per decade below.
float faderFromText (const juce::String& text)
{
    if (containsWord (text, "inf"))
        return 0.0f;
    const double dB = leadingNumber (text);
    // Gains above 10 dB are capped at the top, 1.0. For example, "+5 dB" gives 0.75 + 5 × 0.025 =
    // 0.875 and "-60 dB" gives 0.75 × 0.1 = 0.075.
    if (dB >= 0.0)
        return (float) (0.75 + std::min (dB, 10.0) * 0.25 / 10.0);
    return (float) (0.75 * std::pow (10.0, dB / 60.0));
}

juce::String orderToText (int index)
{
    juce::StringArray names;
    // The index is clamped by orderToPermutation, so index 0 gives "Drive > Filters > Gate > EQ >
    // Comp".
    for (const int section : orderToPermutation (index))
        names.add (orderNames[section]);
    return names.joinIntoString (" > ");
}

// Five different section names give that order; anything else falls back to the text's number.
int orderFromText (const juce::String& text)
{
    juce::StringArray tokens;
    // Tokens matching no section name are skipped. Matching stops after five names, so extra names
    // after a full order are ignored.
    tokens.addTokens (text, ">", "");

    Permutation found {};
    int numFound = 0;
    bool seen[numSections] = {};
    bool repeated = false;

    for (const auto& token : tokens)
    {
        if (numFound == numSections)
            break;
        const auto name = token.trim();
        for (int section = 0; section < numSections; ++section)
        {
            if (name.equalsIgnoreCase (orderNames[section]))
            {
                repeated = repeated || seen[section];
                seen[section] = true;
                found[(size_t) numFound++] = section;
                break;
            }
        }
    }

    if (numFound == numSections && ! repeated)
        return permutationToOrder (found);
    // Otherwise the text is read as a number clamped to 0..119. "Comp > EQ" has no leading digits
    // and gives 0.
    return clampOrderIndex (leadingInteger (text));
}
} // namespace ParameterText

} // namespace tarnwick
