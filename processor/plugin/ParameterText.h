#pragma once

#include <juce_core/juce_core.h>

namespace tarnwick
{
// The parameters' value texts and their parsing. Every function is pure; hosts may call them
// from any thread. Texts are never shortened, whatever length a host asks for.
namespace ParameterText
{
// The text's leading number as JUCE reads it (white space, sign, digits, point, exponent, as
// far as they go; 0 without digits; the words "nan" and "inf"), but without its overflows: a
// number beyond a double's reach is infinite.
double readNumber (const juce::String& text);

// The text's leading number, always finite: the words "nan" and "inf" give 0, a number beyond
// a float's reach the largest float of its sign.
float leadingNumber (const juce::String& text);

// The text's leading integer, as JUCE reads it, but without overflowing: long runs of digits
// give a large number of their sign.
int leadingInteger (const juce::String& text);

// A switch's text: "on", "yes" or "true" is on, "off", "no" or "false" off (as JUCE translates
// them, in any case), anything else its integer value, non-zero meaning on.
bool switchFromText (const juce::String& text);

juce::String decibelText (float value);
juce::String hertzText (float value);
float hertzFromText (const juce::String& text);
juce::String timeText (float value);
float timeFromText (const juce::String& text);

juce::String driveText (float value);
juce::String highPassText (float value);
float highPassFromText (const juce::String& text);
juce::String lowPassText (float value);
float lowPassFromText (const juce::String& text);
juce::String ratioText (float value);
juce::String faderText (float position);
float faderFromText (const juce::String& text);

// "Drive > Filters > Gate > EQ > Comp" and back.
juce::String orderToText (int index);
int orderFromText (const juce::String& text);
} // namespace ParameterText

} // namespace tarnwick
