#include "processor/Parameters.h"

#include "processor/ParameterText.h"
#include "processor/TarnwickProcessor.h"

#include <algorithm>
#include <cmath>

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
    static constexpr auto fromProportion = [] (float rangeStart, float rangeEnd, float proportion) {
        const double p = proportion > 0.0f ? std::min (proportion, 1.0f) : 0.0f;
        return (float) toValue (rangeStart, rangeEnd, p);
    };
    // The value is clamped first: the logarithm of a value at or below zero (a negative text,
    // a corrupt state) would otherwise reach the host as NaN.
    static constexpr auto toProportionOf = [] (float rangeStart, float rangeEnd, float value) {
        const double v = value >= rangeStart ? std::min (value, rangeEnd) : rangeStart;
        return (float) toProportion (rangeStart, rangeEnd, v);
    };
    return { (float) start, (float) end, fromProportion, toProportionOf,
             [] (float rangeStart, float rangeEnd, float value) {
                 return fromProportion (rangeStart, rangeEnd, toProportionOf (rangeStart, rangeEnd, value));
             } };
}

double logValue (double start, double end, double proportion) { return start * std::exp (proportion * std::log (end / start)); }
double logProportion (double start, double end, double value) { return std::log (value / start) / std::log (end / start); }

double squareLawValue (double start, double end, double proportion) { return start + (end - start) * proportion * proportion; }
double squareLawProportion (double start, double end, double value) { return std::sqrt ((value - start) / (end - start)); }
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

juce::AudioProcessorValueTreeState::ParameterLayout TarnwickProcessor::createParameterLayout()
{
    using Float = juce::AudioParameterFloat;
    using FloatAttributes = juce::AudioParameterFloatAttributes;
    using Text = std::function<juce::String (float, int)>;
    using Parse = std::function<float (const juce::String&)>;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    auto id = [] (const char* name) { return juce::ParameterID { name, 1 }; };

    // Texts without a parse of their own read their leading number.
    auto attributes = [] (const char* label, Text text, Parse parse = leadingNumber) {
        return FloatAttributes().withLabel (label).withStringFromValueFunction (std::move (text)).withValueFromStringFunction (std::move (parse));
    };

    auto addDecibels = [&] (const char* paramId, const juce::String& name, float start, float end, float defaultValue) {
        layout.add (std::make_unique<Float> (id (paramId), name, juce::NormalisableRange<float> (start, end, 0.1f, 1.0f), defaultValue,
                                             attributes ("dB", [] (float v, int) { return decibelText (v); })));
    };

    auto addSwitch = [&] (const char* paramId, const juce::String& name) {
        layout.add (std::make_unique<juce::AudioParameterBool> (
            id (paramId), name, false, juce::AudioParameterBoolAttributes().withValueFromStringFunction (switchFromText)));
    };

    auto addFrequency = [&] (const char* paramId, const juce::String& name, double start, double end, float defaultValue) {
        layout.add (std::make_unique<Float> (id (paramId), name, logRange (start, end), defaultValue,
                                             attributes ("Hz", [] (float v, int) { return hertzText (v); }, hertzFromText)));
    };

    auto addTime = [&] (const char* paramId, const juce::String& name, juce::NormalisableRange<float> range, float defaultValue) {
        layout.add (std::make_unique<Float> (id (paramId), name, range, defaultValue,
                                             attributes ("ms", [] (float v, int) { return timeText (v); }, timeFromText)));
    };

    addDecibels ("input", "Input Gain", -20.0f, 20.0f, 0.0f);

    addSwitch ("drive_in", "Drive In");
    layout.add (std::make_unique<Float> (id ("drive"), "Drive", juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f, 1.0f), 0.0f,
                                         attributes ("", [] (float v, int) { return driveText (v); })));
    layout.add (std::make_unique<juce::AudioParameterChoice> (id ("drive_stage"), "Drive Stage", juce::StringArray { "1", "2", "3" }, 0));

    addSwitch ("filt_in", "Filters In");
    layout.add (std::make_unique<Float> (id ("hpf"), "High-pass", logRange (20.0, 3150.0), 20.0f,
                                         attributes ("Hz", [] (float v, int) { return highPassText (v); }, highPassFromText)));
    layout.add (std::make_unique<Float> (id ("lpf"), "Low-pass", logRange (160.0, 25000.0), 25000.0f,
                                         attributes ("Hz", [] (float v, int) { return lowPassText (v); }, lowPassFromText)));

    addSwitch ("gate_in", "Gate In");
    addDecibels ("gate_thr", "Gate Threshold", -80.0f, 0.0f, -50.0f);
    addDecibels ("gate_range", "Gate Range", 0.0f, 80.0f, 30.0f);
    addTime ("gate_att", "Gate Attack", logRange (0.1, 50.0), 0.5f);
    addTime ("gate_hold", "Gate Hold", squareLawRange (0.0, 500.0), 50.0f);
    addTime ("gate_rel", "Gate Release", logRange (5.0, 2000.0), 150.0f);

    addSwitch ("eq_in", "EQ In");
    {
        const char* bands[] = { "Low", "Low-mid", "High-mid", "High" };
        const char* frequencyIds[] = { "eq_lf_freq", "eq_lmf_freq", "eq_hmf_freq", "eq_hf_freq" };
        const char* gainIds[] = { "eq_lf_gain", "eq_lmf_gain", "eq_hmf_gain", "eq_hf_gain" };
        const double starts[] = { 40.0, 200.0, 400.0, 900.0 };
        const double ends[] = { 600.0, 3000.0, 6000.0, 13000.0 };
        const float defaults[] = { 100.0f, 500.0f, 2500.0f, 8000.0f };

        for (int band = 0; band < 4; ++band)
        {
            const auto name = juce::String ("EQ ") + bands[band];
            addFrequency (frequencyIds[band], name + " Frequency", starts[band], ends[band], defaults[band]);
            addDecibels (gainIds[band], name + " Gain", -15.0f, 15.0f, 0.0f);
        }
    }
    addSwitch ("eq_lf_bell", "EQ Low Bell");
    addSwitch ("eq_hf_bell", "EQ High Bell");

    addSwitch ("comp_in", "Comp In");
    addDecibels ("comp_thr", "Comp Threshold", -60.0f, 0.0f, -20.0f);
    layout.add (std::make_unique<Float> (id ("comp_ratio"), "Comp Ratio", logRange (1.0, 20.0), 4.0f,
                                         attributes ("", [] (float v, int) { return ratioText (v); })));
    addTime ("comp_att", "Comp Attack", logRange (0.1, 100.0), 10.0f);
    addTime ("comp_rel", "Comp Release", logRange (10.0, 2000.0), 150.0f);
    addDecibels ("comp_makeup", "Comp Makeup", -12.0f, 24.0f, 0.0f);
    addSwitch ("comp_auto", "Comp Auto Makeup");

    layout.add (std::make_unique<Float> (id ("fader"), "Fader", juce::NormalisableRange<float> (0.0f, 1.0f), 0.75f,
                                         attributes ("dB", [] (float v, int) { return faderText (v); }, faderFromText)));

    layout.add (std::make_unique<juce::AudioParameterInt> (
        id ("order"), "Order", 0, numOrders - 1, 0,
        juce::AudioParameterIntAttributes()
            .withStringFromValueFunction ([] (int v, int) { return orderToText (v); })
            .withValueFromStringFunction ([] (const juce::String& text) { return orderFromText (text); })));

    return layout;
}
