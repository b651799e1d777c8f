#pragma once

#include <juce_core/juce_core.h>

// The parameters' value texts and their parsing. Every function is pure; hosts may call them
// from any thread. Texts are never shortened, whatever length a host asks for.
namespace ParameterText
{
// The text's leading number, as JUCE reads it, but always finite: no digits give 0.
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
