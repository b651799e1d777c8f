#pragma once

#include <array>
#include <atomic>
#include <iterator>
#include <type_traits>

namespace tarnwick
{
// A parameter's default value by its ID, read from the parameter table below.
constexpr float parameterDefault (const char* id) noexcept;

// A snapshot of every parameter value, taken once at the start of a block.
// Nothing is clamped here: each consumer clamps what it uses.
struct ChannelStripSettings
{
    double inputDb = parameterDefault ("input");
    double fader = parameterDefault ("fader"); // a fader position 0..1, not dB
    int order = (int) parameterDefault ("order");

    bool driveIn = parameterDefault ("drive_in") > 0.5f;
    double drive = parameterDefault ("drive");
    int driveStage = (int) parameterDefault ("drive_stage");

    bool filtIn = parameterDefault ("filt_in") > 0.5f;
    double hpf = parameterDefault ("hpf");
    double lpf = parameterDefault ("lpf");

    bool gateIn = parameterDefault ("gate_in") > 0.5f;
    double gateThr = parameterDefault ("gate_thr");
    double gateRange = parameterDefault ("gate_range");
    double gateAtt = parameterDefault ("gate_att");
    double gateHold = parameterDefault ("gate_hold");
    double gateRel = parameterDefault ("gate_rel");

    bool eqIn = parameterDefault ("eq_in") > 0.5f;
    double eqFreq[4] = { parameterDefault ("eq_lf_freq"), parameterDefault ("eq_lmf_freq"),
                         parameterDefault ("eq_hmf_freq"), parameterDefault ("eq_hf_freq") }; // LF, LMF, HMF, HF
    double eqGain[4] = { parameterDefault ("eq_lf_gain"), parameterDefault ("eq_lmf_gain"),
                         parameterDefault ("eq_hmf_gain"), parameterDefault ("eq_hf_gain") };
    bool eqLfBell = parameterDefault ("eq_lf_bell") > 0.5f;
    bool eqHfBell = parameterDefault ("eq_hf_bell") > 0.5f;

    bool compIn = parameterDefault ("comp_in") > 0.5f;
    double compThr = parameterDefault ("comp_thr");
    double compRatio = parameterDefault ("comp_ratio");
    double compAtt = parameterDefault ("comp_att");
    double compRel = parameterDefault ("comp_rel");
    double compMakeup = parameterDefault ("comp_makeup");
    bool compAuto = parameterDefault ("comp_auto") > 0.5f;
};

// How a parameter moves between the ends of its range.
enum class ParameterScale
{
    toggle,      // off or on
    choice,      // one of the listed choices, counted from 0
    integer,     // whole numbers from start to end
    linear,      // in steps of `step` (none when 0)
    logarithmic, // a log scale from start to end
    squareLaw    // start + (end - start) * p * p for a proportion p
};

// How a parameter's value reads as text, and how a typed text reads back.
enum class ValueText
{
    none,
    decibels,
    drive,
    hertz,
    highPass,
    lowPass,
    time,
    ratio,
    fader,
    order
};

// Where readSettings puts a parameter's value: a switch gets 0 or 1, a choice or integer its
// index, anything else the plain value.
using SettingsField = void (*) (ChannelStripSettings&, double) noexcept;

template <auto field>
void settingsField (ChannelStripSettings& s, double value) noexcept
{
    using Field = std::remove_reference_t<decltype (s.*field)>;
    s.*field = static_cast<Field> (value);
}

template <int band>
void eqFrequencyField (ChannelStripSettings& s, double value) noexcept
{
    s.eqFreq[band] = value;
}

template <int band>
void eqGainField (ChannelStripSettings& s, double value) noexcept
{
    s.eqGain[band] = value;
}

// Everything known of one parameter. The processor's parameter layout is built from these rows
// and its audio thread reads them back through them.
struct ParameterInfo
{
    const char* id;
    const char* name;
    ParameterScale scale;
    double start, end;
    double step;        // linear ranges only
    float defaultValue; // plain value, in the parameter's own units
    const char* label;
    ValueText text;
    SettingsField field;
    const char* choices = nullptr; // choice parameters: their texts, separated by spaces
};

namespace parameterRows
{
using S = ChannelStripSettings;
using Scale = ParameterScale;
using Text = ValueText;

inline constexpr ParameterInfo rows[] = {
    { "input", "Input Gain", Scale::linear, -20.0, 20.0, 0.1, 0.0f, "dB", Text::decibels, settingsField<&S::inputDb> },

    { "drive_in", "Drive In", Scale::toggle, 0.0, 1.0, 0.0, 0.0f, "", Text::none, settingsField<&S::driveIn> },
    { "drive", "Drive", Scale::linear, 0.0, 100.0, 0.1, 0.0f, "", Text::drive, settingsField<&S::drive> },
    { "drive_stage", "Drive Stage", Scale::choice, 0.0, 2.0, 0.0, 0.0f, "", Text::none, settingsField<&S::driveStage>,
      "1 2 3" },

    { "filt_in", "Filters In", Scale::toggle, 0.0, 1.0, 0.0, 0.0f, "", Text::none, settingsField<&S::filtIn> },
    { "hpf", "High-pass", Scale::logarithmic, 20.0, 3150.0, 0.0, 20.0f, "Hz", Text::highPass, settingsField<&S::hpf> },
    { "lpf", "Low-pass", Scale::logarithmic, 160.0, 25000.0, 0.0, 25000.0f, "Hz", Text::lowPass,
      settingsField<&S::lpf> },

    { "gate_in", "Gate In", Scale::toggle, 0.0, 1.0, 0.0, 0.0f, "", Text::none, settingsField<&S::gateIn> },
    { "gate_thr", "Gate Threshold", Scale::linear, -80.0, 0.0, 0.1, -50.0f, "dB", Text::decibels,
      settingsField<&S::gateThr> },
    { "gate_range", "Gate Range", Scale::linear, 0.0, 80.0, 0.1, 30.0f, "dB", Text::decibels,
      settingsField<&S::gateRange> },
    { "gate_att", "Gate Attack", Scale::logarithmic, 0.1, 50.0, 0.0, 0.5f, "ms", Text::time,
      settingsField<&S::gateAtt> },
    { "gate_hold", "Gate Hold", Scale::squareLaw, 0.0, 500.0, 0.0, 50.0f, "ms", Text::time,
      settingsField<&S::gateHold> },
    { "gate_rel", "Gate Release", Scale::logarithmic, 5.0, 2000.0, 0.0, 150.0f, "ms", Text::time,
      settingsField<&S::gateRel> },

    { "eq_in", "EQ In", Scale::toggle, 0.0, 1.0, 0.0, 0.0f, "", Text::none, settingsField<&S::eqIn> },
    { "eq_lf_freq", "EQ Low Frequency", Scale::logarithmic, 40.0, 600.0, 0.0, 100.0f, "Hz", Text::hertz,
      eqFrequencyField<0> },
    { "eq_lf_gain", "EQ Low Gain", Scale::linear, -15.0, 15.0, 0.1, 0.0f, "dB", Text::decibels, eqGainField<0> },
    { "eq_lmf_freq", "EQ Low-mid Frequency", Scale::logarithmic, 200.0, 3000.0, 0.0, 500.0f, "Hz", Text::hertz,
      eqFrequencyField<1> },
    { "eq_lmf_gain", "EQ Low-mid Gain", Scale::linear, -15.0, 15.0, 0.1, 0.0f, "dB", Text::decibels, eqGainField<1> },
    { "eq_hmf_freq", "EQ High-mid Frequency", Scale::logarithmic, 400.0, 6000.0, 0.0, 2500.0f, "Hz", Text::hertz,
      eqFrequencyField<2> },
    { "eq_hmf_gain", "EQ High-mid Gain", Scale::linear, -15.0, 15.0, 0.1, 0.0f, "dB", Text::decibels, eqGainField<2> },
    { "eq_hf_freq", "EQ High Frequency", Scale::logarithmic, 900.0, 13000.0, 0.0, 8000.0f, "Hz", Text::hertz,
      eqFrequencyField<3> },
    { "eq_hf_gain", "EQ High Gain", Scale::linear, -15.0, 15.0, 0.1, 0.0f, "dB", Text::decibels, eqGainField<3> },
    { "eq_lf_bell", "EQ Low Bell", Scale::toggle, 0.0, 1.0, 0.0, 0.0f, "", Text::none, settingsField<&S::eqLfBell> },
    { "eq_hf_bell", "EQ High Bell", Scale::toggle, 0.0, 1.0, 0.0, 0.0f, "", Text::none, settingsField<&S::eqHfBell> },

    { "comp_in", "Comp In", Scale::toggle, 0.0, 1.0, 0.0, 0.0f, "", Text::none, settingsField<&S::compIn> },
    { "comp_thr", "Comp Threshold", Scale::linear, -60.0, 0.0, 0.1, -20.0f, "dB", Text::decibels,
      settingsField<&S::compThr> },
    { "comp_ratio", "Comp Ratio", Scale::logarithmic, 1.0, 20.0, 0.0, 4.0f, "", Text::ratio,
      settingsField<&S::compRatio> },
    { "comp_att", "Comp Attack", Scale::logarithmic, 0.1, 100.0, 0.0, 10.0f, "ms", Text::time,
      settingsField<&S::compAtt> },
    { "comp_rel", "Comp Release", Scale::logarithmic, 10.0, 2000.0, 0.0, 150.0f, "ms", Text::time,
      settingsField<&S::compRel> },
    { "comp_makeup", "Comp Makeup", Scale::linear, -12.0, 24.0, 0.1, 0.0f, "dB", Text::decibels,
      settingsField<&S::compMakeup> },
    { "comp_auto", "Comp Auto Makeup", Scale::toggle, 0.0, 1.0, 0.0, 0.0f, "", Text::none,
      settingsField<&S::compAuto> },

    { "fader", "Fader", Scale::linear, 0.0, 1.0, 0.0, 0.75f, "dB", Text::fader, settingsField<&S::fader> },
    { "order", "Order", Scale::integer, 0.0, 119.0, 0.0, 0.0f, "", Text::order, settingsField<&S::order> },
};
} // namespace parameterRows

// Every parameter, in the order hosts see them (and save them). The IDs and the order are part of
// every saved state: never change or reorder them.
inline constexpr const auto& parameterTable = parameterRows::rows;

constexpr int numParameters = (int) std::size (parameterTable);

constexpr float parameterDefault (const char* id) noexcept
{
    for (const auto& info : parameterTable)
    {
        int i = 0;
        while (info.id[i] != '\0' && info.id[i] == id[i])
            ++i;
        if (info.id[i] == id[i])
            return info.defaultValue;
    }
    return 0.0f;
}

// The processor's raw parameter values, in the table's order.
using RawParameterValues = std::array<const std::atomic<float>*, numParameters>;

// Reads each raw value once. A non-finite value (a corrupt state, a host typing "nan")
// stands in for nothing: that parameter's default is taken instead.
ChannelStripSettings readSettings (const RawParameterValues& raw) noexcept;

// The same conversion from plain values, for callers that hold no atomics.
ChannelStripSettings readSettings (const std::array<float, numParameters>& values) noexcept;

} // namespace tarnwick
