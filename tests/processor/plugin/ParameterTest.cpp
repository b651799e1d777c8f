/*
 * Checks the parameters' texts and the layout the processor builds. The ParameterText functions
 * are tested directly in both directions, including the fader law and the 120 section orders. A
 * processor's parameter list is then compared item by item with an expected table, followed by
 * checks on range shapes and on how typed text is parsed and clamped by each parameter.
 */
#include "processor/dsp/FaderLaw.h"
#include "processor/plugin/Parameters.h"
#include "processor/plugin/ParameterText.h"
#include "processor/plugin/TarnwickProcessor.h"

#include <gtest/gtest.h>

using namespace tarnwick;

using namespace ParameterText;

namespace
{
template <typename Function>
void expectTexts (Function function, std::initializer_list<std::pair<float, const char*>> cases)
{
    for (const auto& [value, text] : cases)
        EXPECT_EQ (function (value), juce::String (text)) << "value " << value;
}

template <typename Function>
void expectParses (Function function, std::initializer_list<std::pair<const char*, float>> cases,
                   float tolerance = 1.0e-6f)
{
    for (const auto& [text, value] : cases)
        EXPECT_NEAR (function (text), value, tolerance) << "text \"" << text << "\"";
}

juce::RangedAudioParameter& parameter (TarnwickProcessor& p, const char* id)
{
    auto* result = p.parameters.getParameter (id);
    EXPECT_NE (result, nullptr) << id;
    return *result;
}
} // namespace

TEST (ParameterTexts, ValuesToText)
{
    // The sign is chosen after rounding to a tenth: 0.04 and -0.04 both give 0.0 with no sign,
    // while 0.05 gives +0.1.
    expectTexts (decibelText, { { 0.04f, "0.0 dB" },
                                { -0.04f, "0.0 dB" },
                                { 0.05f, "+0.1 dB" },
                                { -3.0f, "-3.0 dB" },
                                { 12.0f, "+12.0 dB" } });
    // Units switch on the rounded value: 999.6 rounds to 1000 and stays in Hz, 9999 gives 10.00
    // kHz with two decimals, and from 10000 one decimal is shown.
    expectTexts (hertzText, { { 999.4f, "999 Hz" },
                              { 999.6f, "1000 Hz" },
                              { 1000.0f, "1.00 kHz" },
                              { 2500.0f, "2.50 kHz" },
                              { 9999.0f, "10.00 kHz" },
                              { 10000.0f, "10.0 kHz" },
                              { 12500.0f, "12.5 kHz" } });
    // There are three formats: one decimal below 10 ms, whole milliseconds up to 1000, then
    // seconds with two decimals. After rounding, 9.96 and 999.7 keep the lower format.
    expectTexts (timeText, { { 0.5f, "0.5 ms" },
                             { 9.96f, "10.0 ms" },
                             { 10.0f, "10 ms" },
                             { 999.7f, "1000 ms" },
                             { 1000.0f, "1.00 s" },
                             { 2000.0f, "2.00 s" } });
    // Each filter reads Off outside its working span, the high-pass below 25 Hz and the low-pass
    // above 20 kHz.
    expectTexts (highPassText, { { 24.99f, "Off" }, { 25.0f, "25 Hz" }, { 3150.0f, "3.15 kHz" } });
    expectTexts (lowPassText, { { 20000.0f, "20.0 kHz" }, { 20001.0f, "Off" }, { 25000.0f, "Off" } });
    // Whole ratios drop the decimal, 2.5 keeps its tenth, and 12.4 is shown as a whole 12.
    expectTexts (ratioText, { { 1.0f, "1:1" },
                              { 1.04f, "1:1" },
                              { 2.5f, "2.5:1" },
                              { 4.0f, "4:1" },
                              { 9.96f, "10:1" },
                              { 12.4f, "12:1" },
                              { 20.0f, "20:1" } });
    // Above 0.75 the texts move 40 dB per unit of travel, so 0.875 is +5 and 1.0 is +10. Well
    // below it, 0.0348 already reads -inf.
    expectTexts (faderText, { { 1.0f, "+10.0 dB" },
                              { 0.875f, "+5.0 dB" },
                              { 0.75f, "0.0 dB" },
                              { 0.5f, "-10.6 dB" },
                              { 0.0348f, "-inf dB" },
                              { 0.0f, "-inf dB" } });
    expectTexts (driveText, { { 42.0f, "42.0" }, { 0.0f, "0.0" } });
}

TEST (ParameterTexts, TextToValues)
{
    // k and kHz multiply by 1000 in any letter case, plain numbers are taken as Hz, and text with
    // no number gives 0.
    expectParses (
        hertzFromText,
        { { "1.2k", 1200.0f }, { "1.2 kHz", 1200.0f }, { "1.2 KHZ", 1200.0f }, { "440", 440.0f }, { "abc", 0.0f } });
    expectParses (
        timeFromText,
        { { "1.5 s", 1500.0f }, { "1.5S", 1500.0f }, { "20 ms", 20.0f }, { "20", 20.0f }, { " 2 s ", 2000.0f } });
    // Off parses to each filter's range end, 20 Hz for the high-pass and 25000 Hz for the
    // low-pass, which the text functions show as Off.
    expectParses (highPassFromText, { { "OFF", 20.0f }, { "off", 20.0f }, { "100 Hz", 100.0f } });
    expectParses (lowPassFromText, { { "Off", 25000.0f }, { "5k", 5000.0f } });
    // 0 dB is 0.75, and +3 dB is 0.75 + 3/40 = 0.825. 12 dB is beyond the +10 dB top and gives
    // 1.0, and both "-inf" and "INF" give 0.
    expectParses (faderFromText, { { "0", 0.75f },
                                   { "+3 dB", 0.825f },
                                   { "12", 1.0f },
                                   { "-6", 0.595746f },
                                   { "-inf", 0.0f },
                                   { "INF", 0.0f } });
}

TEST (ParameterTexts, FaderParseInvertsTheLawBetweenMinus80AndPlus10)
{
    // Steps of 0.5 dB are formatted with one decimal and parsed back, and faderLaw must return the
    // same dB, so faderFromText inverts it over this span.
    for (double dB = -80.0; dB <= 10.0; dB += 0.5)
    {
        const auto text = juce::String (dB, 1);
        EXPECT_NEAR (faderLaw (faderFromText (text)), dB, 1.0e-4) << text;
    }
}

TEST (OrderTexts, NamesTheSectionsInOrder)
{
    // Index 0 is the default order and index 1 swaps its last two sections. The indices match
    // counting permutations of Drive, Filters, Gate, EQ, Comp in lexicographic order, so 119 is
    // the full reverse.
    EXPECT_EQ (orderToText (0), "Drive > Filters > Gate > EQ > Comp");
    EXPECT_EQ (orderToText (1), "Drive > Filters > Gate > Comp > EQ");
    EXPECT_EQ (orderToText (57), "Gate > Filters > EQ > Comp > Drive");
    EXPECT_EQ (orderToText (119), "Comp > EQ > Gate > Filters > Drive");
}

TEST (OrderTexts, ParsesNamesOrFallsBackToTheNumber)
{
    // For 91: EQ is fourth of five names (3 × 24 = 72), Comp is fourth of the four left (3 × 6 =
    // 18), Drive is first (0) and Gate is second of two (1). Spacing and case are ignored. An
    // unknown, repeated or missing name, or an empty step, falls back to the text's number clamped
    // to 0..119, while a sixth name after five valid ones still parses.
    const std::pair<const char*, int> cases[] = {
        { "comp>eq>gate>filters>drive", 119 },
        { "eq > comp > drive > gate > filters", 91 },
        { "  EQ>COMP >  Drive> gate  >Filters ", 91 },
        { "Filters > Drive > Gate > EQ > Comp", 24 },
        { "Drive > x > Filters > Gate > EQ > Comp", 0 },
        { "Comp > EQ > Gate > Filters > Drive > Drive", 119 },
        { "Drive > Drive > Gate > EQ > Comp", 0 },
        { "Drive > Filters", 0 },
        { "Drive > Filters > Gate > EQ > Compressor", 0 },
        { "Drive >> Filters > Gate > EQ > Comp", 0 },
        { "42", 42 },
        { "200", 119 },
        { "-1", 0 },
        { "", 0 },
    };
    for (const auto& [text, index] : cases)
        EXPECT_EQ (orderFromText (text), index) << text;
}

TEST (OrderTexts, EveryIndexRoundTripsThroughItsText)
{
    for (int i = 0; i < numOrders; ++i)
        EXPECT_EQ (orderFromText (orderToText (i)), i);
}

TEST (ParameterLayout, HasTheThirtyThreeParametersInHostOrder)
{
    struct Expected
    {
        const char* id;
        const char* name;
        float start, end, defaultValue;
        const char* label;
        const char* defaultText;
    };
    const Expected expected[] = {
        { "input", "Input Gain", -20, 20, 0, "dB", "0.0 dB" },
        { "drive_in", "Drive In", 0, 1, 0, "", "Off" },
        { "drive", "Drive", 0, 100, 0, "", "0.0" },
        { "drive_stage", "Drive Stage", 0, 2, 0, "", "1" },
        { "filt_in", "Filters In", 0, 1, 0, "", "Off" },
        { "hpf", "High-pass", 20, 3150, 20, "Hz", "Off" },
        { "lpf", "Low-pass", 160, 25000, 25000, "Hz", "Off" },
        { "gate_in", "Gate In", 0, 1, 0, "", "Off" },
        { "gate_thr", "Gate Threshold", -80, 0, -50, "dB", "-50.0 dB" },
        { "gate_range", "Gate Range", 0, 80, 30, "dB", "+30.0 dB" },
        { "gate_att", "Gate Attack", 0.1f, 50, 0.5f, "ms", "0.5 ms" },
        { "gate_hold", "Gate Hold", 0, 500, 50, "ms", "50 ms" },
        { "gate_rel", "Gate Release", 5, 2000, 150, "ms", "150 ms" },
        { "eq_in", "EQ In", 0, 1, 0, "", "Off" },
        { "eq_lf_freq", "EQ Low Frequency", 40, 600, 100, "Hz", "100 Hz" },
        { "eq_lf_gain", "EQ Low Gain", -15, 15, 0, "dB", "0.0 dB" },
        { "eq_lmf_freq", "EQ Low-mid Frequency", 200, 3000, 500, "Hz", "500 Hz" },
        { "eq_lmf_gain", "EQ Low-mid Gain", -15, 15, 0, "dB", "0.0 dB" },
        { "eq_hmf_freq", "EQ High-mid Frequency", 400, 6000, 2500, "Hz", "2.50 kHz" },
        { "eq_hmf_gain", "EQ High-mid Gain", -15, 15, 0, "dB", "0.0 dB" },
        { "eq_hf_freq", "EQ High Frequency", 900, 13000, 8000, "Hz", "8.00 kHz" },
        { "eq_hf_gain", "EQ High Gain", -15, 15, 0, "dB", "0.0 dB" },
        { "eq_lf_bell", "EQ Low Bell", 0, 1, 0, "", "Off" },
        { "eq_hf_bell", "EQ High Bell", 0, 1, 0, "", "Off" },
        { "comp_in", "Comp In", 0, 1, 0, "", "Off" },
        { "comp_thr", "Comp Threshold", -60, 0, -20, "dB", "-20.0 dB" },
        { "comp_ratio", "Comp Ratio", 1, 20, 4, "", "4:1" },
        { "comp_att", "Comp Attack", 0.1f, 100, 10, "ms", "10 ms" },
        { "comp_rel", "Comp Release", 10, 2000, 150, "ms", "150 ms" },
        { "comp_makeup", "Comp Makeup", -12, 24, 0, "dB", "0.0 dB" },
        { "comp_auto", "Comp Auto Makeup", 0, 1, 0, "", "Off" },
        { "fader", "Fader", 0, 1, 0.75f, "dB", "0.0 dB" },
        { "order", "Order", 0, 119, 0, "", "Drive > Filters > Gate > EQ > Comp" },
    };

    TarnwickProcessor processor;
    const auto& all = processor.getParameters();
    ASSERT_EQ (all.size(), 33);

    for (int i = 0; i < all.size(); ++i)
    {
        const auto& e = expected[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (e.id);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getLabel(), e.label);
        EXPECT_EQ (p->getNormalisableRange().start, e.start);
        EXPECT_EQ (p->getNormalisableRange().end, e.end);
        // The tolerance is 1e-6 of the default, or an absolute 1e-6 for defaults below 1, so a
        // default of 25000 may be off by 0.025.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue,
                     1.0e-6f * std::max (1.0f, e.defaultValue));
        EXPECT_EQ (p->getText (p->getDefaultValue(), 1024), e.defaultText);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
    }

    // The audio thread's defaults, used in place of non-finite values, are the layout's.
    for (const auto& raw : parameterTable)
    {
        auto& p = parameter (processor, raw.id);
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), raw.defaultValue,
                     1.0e-6f * std::max (1.0f, raw.defaultValue))
            << raw.id;
    }
}

TEST (ParameterLayout, RangesMapHalfTravelAsTheirScalesSay)
{
    TarnwickProcessor processor;
    // Half travel on a log range is the geometric mean: sqrt(20 × 3150) ≈ 251 Hz, and sqrt(1 × 20)
    // ≈ 4.47 for the ratio. The hold's 125 ms is a quarter of 500, as when the value grows with
    // the square of the proportion.
    EXPECT_NEAR (parameter (processor, "hpf").convertFrom0to1 (0.5f), 251.0f, 0.5f);
    EXPECT_NEAR (parameter (processor, "comp_ratio").convertFrom0to1 (0.5f), 4.47f, 0.01f);
    EXPECT_NEAR (parameter (processor, "gate_hold").convertFrom0to1 (0.5f), 125.0f, 1.0e-3f);

    // dB parameters move in steps of 0.1 dB counted from the start of their range.
    const auto& input = parameter (processor, "input").getNormalisableRange();
    // With a 0.1 step counted from -20, -19.96 is nearer -20.0 and -19.94 nearer -19.9. The gate
    // range's 0.26 snaps to 0.3 the same way.
    EXPECT_NEAR (input.snapToLegalValue (-19.96f), -20.0f, 1.0e-5f);
    EXPECT_NEAR (input.snapToLegalValue (-19.94f), -19.9f, 1.0e-5f);
    EXPECT_NEAR (parameter (processor, "gate_range").getNormalisableRange().snapToLegalValue (0.26f), 0.3f, 1.0e-5f);

    const auto range = logRange (20.0, 3150.0);
    // Eighths of travel, both ends included, must survive a round trip through logRange.
    for (float p = 0.0f; p <= 1.0f; p += 0.125f)
        EXPECT_NEAR (range.convertTo0to1 (range.convertFrom0to1 (p)), p, 1.0e-5f);
}

TEST (ParameterLayout, TypedTextsAreParsedAndClampedByTheParameter)
{
    TarnwickProcessor processor;
    const struct
    {
        const char* id;
        const char* text;
        float value;
    } cases[] = {
        { "hpf", "50k", 3150.0f },      { "hpf", "no digits", 20.0f },
        { "input", "no digits", 0.0f }, { "comp_ratio", "4:1", 4.0f },
        { "comp_ratio", "x", 1.0f },    { "gate_att", "x", 0.1f },
        { "drive_stage", "3", 2.0f },   { "comp_in", "on", 1.0f },
        { "comp_in", "false", 0.0f },   { "order", "eq > comp > drive > gate > filters", 91.0f },
        { "lpf", "off", 25000.0f },
    };
    // Numbers beyond the range are clamped, as with 50k on the high-pass or 3 on the stage. Texts
    // with no number read as 0 and are then clamped, so the input gets 0 dB but the high-pass gets
    // its 20 Hz start and the ratio gets 1.
    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.text)), c.value, 1.0e-2f)
            << c.id << " \"" << c.text << "\"";
    }
}
