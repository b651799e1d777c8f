// A saved state comes back exactly: every parameter's value bit for bit, and the state saved
// again byte for byte, however often a project is opened and saved.

#include "processor/plugin/Parameters.h"
#include "processor/plugin/TarnwickProcessor.h"
#include "tests/support/PreparedProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace tarnwick;

namespace
{
// A float's exact value, readable in a failure message.
std::string exact (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%a", (double) value);
    return text;
}

// Every parameter's proportion and plain value, by ID, written exactly.
std::map<std::string, std::string> valuesOf (TarnwickProcessor& processor)
{
    std::map<std::string, std::string> values;
    for (auto* parameter : processor.getParameters())
    {
        const auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto id = ranged.getParameterID();
        values[id.toStdString()] = exact (ranged.getValue()) + " "
                                   + exact (processor.parameters.getRawParameterValue (id)->load());
    }
    return values;
}

juce::RangedAudioParameter& parameterAt (TarnwickProcessor& processor, int index)
{
    return dynamic_cast<juce::RangedAudioParameter&> (*processor.getParameters()[index]);
}

// Plain values in host order, set as a host sets them.
void setPlainValues (TarnwickProcessor& processor, const std::vector<float>& plain)
{
    for (int i = 0; i < (int) plain.size(); ++i)
    {
        auto& parameter = parameterAt (processor, i);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain[(size_t) i]));
    }
}

// Sets the values in one instance, then saves and loads into a fresh instance `cycles` times:
// each loaded instance holds the first one's values and saves the first one's bytes.
void expectExactRoundTrips (const std::vector<float>& plain, int cycles)
{
    TarnwickProcessor first;
    setPlainValues (first, plain);
    const auto values = valuesOf (first);
    const auto state = saveState (first);

    auto block = state;
    for (int cycle = 1; cycle <= cycles; ++cycle)
    {
        SCOPED_TRACE ("load " + std::to_string (cycle));
        TarnwickProcessor loaded;
        loaded.setStateInformation (block.getData(), (int) block.getSize());
        ASSERT_EQ (valuesOf (loaded), values);
        block = saveState (loaded);
        ASSERT_EQ (block.toString(), state.toString());
        ASSERT_EQ (block, state);
    }
}

std::vector<float> rangeValues (float (*pick) (const juce::RangedAudioParameter&))
{
    TarnwickProcessor processor;
    std::vector<float> values;
    for (int i = 0; i < processor.getParameters().size(); ++i)
        values.push_back (pick (parameterAt (processor, i)));
    return values;
}

// Random plain values in host order: half of them even over the range, half even over the
// control's travel (log-spaced where the range is).
std::vector<float> randomValues (std::mt19937& random)
{
    static TarnwickProcessor processor;
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::vector<float> values;
    for (int i = 0; i < processor.getParameters().size(); ++i)
    {
        const auto& parameter = parameterAt (processor, i);
        const auto& range = parameter.getNormalisableRange();
        const float u = unit (random);
        values.push_back (random() % 2 == 0 ? range.start + u * (range.end - range.start)
                                            : parameter.convertFrom0to1 (u));
    }
    return values;
}
} // namespace

TEST (StateRoundTrip, RangeEndsAndDefaultsComeBackExactlyTenTimesOver)
{
    const struct
    {
        const char* name;
        float (*pick) (const juce::RangedAudioParameter&);
    } cases[] = {
        { "starts", [] (const juce::RangedAudioParameter& p) { return p.getNormalisableRange().start; } },
        { "ends", [] (const juce::RangedAudioParameter& p) { return p.getNormalisableRange().end; } },
        { "defaults", [] (const juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getDefaultValue()); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectExactRoundTrips (rangeValues (c.pick), 10);
    }
}

TEST (StateRoundTrip, RandomValuesComeBackExactly)
{
    std::mt19937 random (20);
    for (int round = 0; round < 200; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        expectExactRoundTrips (randomValues (random), round % 20 == 0 ? 10 : 1);
        if (HasFatalFailure())
            return;
    }
}

TEST (StateRoundTrip, AStateWithValuesBetweenTheRangesStepsSettlesOnTheFirstLoad)
{
    // Values a range cannot hold, as an older build or a hand-edited file may have saved them:
    // the first load takes the nearest held values, and from then on nothing moves.
    juce::XmlElement xml ("STATE");
    const std::pair<const char*, const char*> written[] = {
        { "eq_hmf_freq", "4641.3457" }, { "eq_lmf_freq", "2999.99" }, { "hpf", "251.188643150958" },
        { "gate_hold", "101.354477" },  { "comp_att", "99.9999" },    { "comp_ratio", "4.4721359549996" },
        { "input", "-3.33333" },        { "fader", "0.123456789" },   { "order", "57" },
    };
    for (const auto& [id, value] : written)
    {
        auto* param = xml.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    }
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);

    TarnwickProcessor first;
    first.setStateInformation (block.getData(), (int) block.getSize());
    for (const auto& [id, value] : written)
    {
        const auto nearest = first.parameters.getParameterRange (id).interval / 2.0
                             + 1.0e-6 * std::abs (std::stod (value));
        EXPECT_NEAR (first.parameters.getRawParameterValue (id)->load(), std::stod (value), nearest) << id;
    }

    const auto state = saveState (first);
    TarnwickProcessor second;
    second.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (valuesOf (second), valuesOf (first));
    EXPECT_EQ (saveState (second), state);
}

TEST (StateRoundTrip, EveryValueARangeGivesIsHeldExactlyAndNoneMovesAudibly)
{
    TarnwickProcessor processor;
    std::mt19937 random (1);
    for (int i = 0; i < processor.getParameters().size(); ++i)
    {
        auto& parameter = parameterAt (processor, i);
        const auto& range = parameter.getNormalisableRange();
        const auto id = parameter.getParameterID();
        SCOPED_TRACE (id);
        auto* raw = processor.parameters.getRawParameterValue (id);
        std::uniform_real_distribution<float> plain (range.start, range.end), unit (0.0f, 1.0f);

        for (int n = 0; n < 4000; ++n)
        {
            const float asked = n == 0       ? range.start
                                : n == 1     ? range.end
                                : n % 2 == 0 ? plain (random)
                                             : parameter.convertFrom0to1 (unit (random));
            const float held = parameter.convertFrom0to1 (parameter.convertTo0to1 (asked));
            ASSERT_EQ (exact (parameter.convertFrom0to1 (parameter.convertTo0to1 (held))), exact (held))
                << "asked " << exact (asked);
            if (n < 2)
            {
                ASSERT_EQ (held, asked);
            }

            // Stepped ranges move to their steps; the continuous ones at most a float step or
            // two, which nobody hears.
            if (range.interval == 0.0f && ! parameter.isDiscrete())
            {
                ASSERT_NEAR (held, asked, 1.0e-6f * std::max (1.0f, std::abs (asked)));
            }

            // A host that sets a held value reads it back as it is.
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (held));
            ASSERT_EQ (exact (raw->load()), exact (held));
        }
    }
}

TEST (StateRoundTrip, RangesMapTheirProportionsByTheirLawsToTheNearestFloat)
{
    // The maps are the same laws as before, to within a float step: nothing sounds different.
    const struct
    {
        juce::NormalisableRange<float> range;
        double (*law) (double start, double end, double proportion);
    } laws[] = {
        { logRange (20.0, 3150.0), [] (double s, double e, double p) { return s * std::pow (e / s, p); } },
        { logRange (160.0, 25000.0), [] (double s, double e, double p) { return s * std::pow (e / s, p); } },
        { logRange (0.1, 100.0), [] (double s, double e, double p) { return s * std::pow (e / s, p); } },
        { logRange (1.0, 20.0), [] (double s, double e, double p) { return s * std::pow (e / s, p); } },
        { squareLawRange (0.0, 500.0), [] (double s, double e, double p) { return s + (e - s) * p * p; } },
    };
    std::mt19937 random (2);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (const auto& [range, law] : laws)
    {
        for (int n = 0; n < 10000; ++n)
        {
            const float p = n == 0 ? 0.0f : n == 1 ? 1.0f : unit (random);
            const double expected = law (range.start, range.end, p);
            const float value = range.convertFrom0to1 (p);
            ASSERT_LE (std::abs (value - expected), 0.5 * (std::nextafter (value, INFINITY) - value)) << "at " << p;
            ASSERT_NEAR (range.convertTo0to1 (value), p, 1.0e-6f);
        }
    }
}
