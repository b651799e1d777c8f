#include "processor/plugin/Parameters.h"

#include "processor/plugin/ParameterText.h"
#include "processor/plugin/TarnwickProcessor.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{
using namespace ParameterText;

namespace
{
// Maps between a plain value and its proportion of a range that runs from start to end.
using Mapping = double (*) (double start, double end, double x);

// A range whose plain values survive their own proportion exactly. The parameter tree saves
// plain values while each parameter keeps a proportion, so a value is converted to a proportion
// and back on every restore; in single precision the two conversions are not inverses, and a
// value would drift a float step per save and load. Here both run in double precision, rounded
// once to float, and a plain value snaps to the value its proportion maps back to. That value
// maps back to itself, bit for bit, so it is what gets saved and what a restore gives back (a
// check of every float in each of the layout's ranges found no exception).
// Where the range is finer than the proportion, nearby plain values share one proportion and
// snap to one of them, at most a float step or two away; elsewhere every value is kept as it is.
template <Mapping toValue, Mapping toProportion>
juce::NormalisableRange<float> exactRange (double start, double end)
{
    static constexpr auto fromProportion = [] (float rangeStart, float rangeEnd, float proportion)
    {
        const double p = proportion > 0.0f ? std::min (proportion, 1.0f) : 0.0f;
        return (float) toValue (rangeStart, rangeEnd, p);
    };
    // The value is clamped first: the logarithm of a value at or below zero (a negative text,
    // a corrupt state) would otherwise reach the host as NaN.
    static constexpr auto toProportionOf = [] (float rangeStart, float rangeEnd, float value)
    {
        const double v = value >= rangeStart ? std::min (value, rangeEnd) : rangeStart;
        return (float) toProportion (rangeStart, rangeEnd, v);
    };
    return { (float) start, (float) end, fromProportion, toProportionOf,
             [] (float rangeStart, float rangeEnd, float value)
             { return fromProportion (rangeStart, rangeEnd, toProportionOf (rangeStart, rangeEnd, value)); } };
}

double logValue (double start, double end, double proportion)
{
    return start * std::exp (proportion * std::log (end / start));
}
double logProportion (double start, double end, double value)
{
    return std::log (value / start) / std::log (end / start);
}

double squareLawValue (double start, double end, double proportion)
{
    return start + (end - start) * proportion * proportion;
}
double squareLawProportion (double start, double end, double value)
{
    return std::sqrt ((value - start) / (end - start));
}
} // namespace

juce::NormalisableRange<float> logRange (double start, double end)
{
    return exactRange<logValue, logProportion> (start, end);
}

juce::NormalisableRange<float> squareLawRange (double start, double end)
{
    auto range = exactRange<squareLawValue, squareLawProportion> (start, end);
    range.skew = 0.5f; // what the mapping does, for anyone who reads the range's skew
    return range;
}

namespace
{
juce::NormalisableRange<float> rangeOf (const ParameterInfo& info)
{
    switch (info.scale)
    {
        case ParameterScale::logarithmic: return logRange (info.start, info.end);
        case ParameterScale::squareLaw: return squareLawRange (info.start, info.end);
        case ParameterScale::linear:
        case ParameterScale::toggle:
        case ParameterScale::choice:
        case ParameterScale::integer: break;
    }
    return { (float) info.start, (float) info.end, (float) info.step, 1.0f };
}

// A value's text; the order has its own below.
juce::String textOf (ValueText texts, float v)
{
    switch (texts)
    {
        case ValueText::decibels: return decibelText (v);
        case ValueText::drive: return driveText (v);
        case ValueText::hertz: return hertzText (v);
        case ValueText::highPass: return highPassText (v);
        case ValueText::lowPass: return lowPassText (v);
        case ValueText::time: return timeText (v);
        case ValueText::ratio: return ratioText (v);
        case ValueText::fader: return faderText (v);
        case ValueText::none:
        case ValueText::order: break;
    }
    return juce::String (v);
}

// A typed text's value. Texts without a parse of their own read their leading number.
float valueOf (ValueText texts, const juce::String& text)
{
    switch (texts)
    {
        case ValueText::hertz: return hertzFromText (text);
        case ValueText::highPass: return highPassFromText (text);
        case ValueText::lowPass: return lowPassFromText (text);
        case ValueText::time: return timeFromText (text);
        case ValueText::fader: return faderFromText (text);
        case ValueText::none:
        case ValueText::decibels:
        case ValueText::drive:
        case ValueText::ratio:
        case ValueText::order: break;
    }
    return leadingNumber (text);
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterInfo& info)
{
    const juce::ParameterID id { info.id, 1 };
    switch (info.scale)
    {
        case ParameterScale::toggle:
            return std::make_unique<juce::AudioParameterBool> (
                id, info.name, info.defaultValue > 0.5f,
                juce::AudioParameterBoolAttributes().withValueFromStringFunction (switchFromText));

        case ParameterScale::choice:
            return std::make_unique<juce::AudioParameterChoice> (id, info.name,
                                                                 juce::StringArray::fromTokens (info.choices, false),
                                                                 (int) info.defaultValue);

        case ParameterScale::integer: // the order, the one integer: its texts name the sections
            return std::make_unique<juce::AudioParameterInt> (
                id, info.name, (int) info.start, (int) info.end, (int) info.defaultValue,
                juce::AudioParameterIntAttributes()
                    .withStringFromValueFunction ([] (int v, int) { return orderToText (v); })
                    .withValueFromStringFunction ([] (const juce::String& text) { return orderFromText (text); }));

        case ParameterScale::linear:
        case ParameterScale::logarithmic:
        case ParameterScale::squareLaw: break;
    }

    const auto texts = info.text;
    return std::make_unique<juce::AudioParameterFloat> (
        id, info.name, rangeOf (info), info.defaultValue,
        juce::AudioParameterFloatAttributes()
            .withLabel (info.label)
            .withStringFromValueFunction ([texts] (float v, int) { return textOf (texts, v); })
            .withValueFromStringFunction ([texts] (const juce::String& text) { return valueOf (texts, text); }));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TarnwickProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& info : parameterTable)
        layout.add (makeParameter (info));
    return layout;
}

} // namespace tarnwick
