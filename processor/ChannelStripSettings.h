#pragma once

#include <array>
#include <atomic>

// A snapshot of every parameter value, taken once at the start of a block.
// Nothing is clamped here: each consumer clamps what it uses.
struct ChannelStripSettings
{
    double inputDb = 0.0;
    double fader = 0.75; // a fader position 0..1, not dB
    int order = 0;

    bool driveIn = false;
    double drive = 0.0;
    int driveStage = 0;

    bool filtIn = false;
    double hpf = 20.0;
    double lpf = 25000.0;

    bool gateIn = false;
    double gateThr = -50.0;
    double gateRange = 30.0;
    double gateAtt = 0.5;
    double gateHold = 50.0;
    double gateRel = 150.0;

    bool eqIn = false;
    double eqFreq[4] = { 100.0, 500.0, 2500.0, 8000.0 }; // LF, LMF, HMF, HF
    double eqGain[4] = { 0.0, 0.0, 0.0, 0.0 };
    bool eqLfBell = false;
    bool eqHfBell = false;

    bool compIn = false;
    double compThr = -20.0;
    double compRatio = 4.0;
    double compAtt = 10.0;
    double compRel = 150.0;
    double compMakeup = 0.0;
    bool compAuto = false;
};

constexpr int numParameters = 33;

// The order in which the processor keeps its raw parameter values; readSettings reads them so.
enum RawParameter : int
{
    rawInput, rawFader, rawOrder,
    rawDriveIn, rawDrive, rawDriveStage,
    rawFiltIn, rawHpf, rawLpf,
    rawGateIn, rawGateThr, rawGateRange, rawGateAtt, rawGateHold, rawGateRel,
    rawEqIn,
    rawEqLfFreq, rawEqLfGain, rawEqLmfFreq, rawEqLmfGain,
    rawEqHmfFreq, rawEqHmfGain, rawEqHfFreq, rawEqHfGain,
    rawEqLfBell, rawEqHfBell,
    rawCompIn, rawCompThr, rawCompRatio, rawCompAtt, rawCompRel, rawCompMakeup, rawCompAuto
};

struct RawParameterInfo
{
    const char* id;
    float defaultValue; // plain value, in the parameter's own units
};

inline constexpr std::array<RawParameterInfo, numParameters> rawParameters { {
    { "input", 0.0f }, { "fader", 0.75f }, { "order", 0.0f },
    { "drive_in", 0.0f }, { "drive", 0.0f }, { "drive_stage", 0.0f },
    { "filt_in", 0.0f }, { "hpf", 20.0f }, { "lpf", 25000.0f },
    { "gate_in", 0.0f }, { "gate_thr", -50.0f }, { "gate_range", 30.0f },
    { "gate_att", 0.5f }, { "gate_hold", 50.0f }, { "gate_rel", 150.0f },
    { "eq_in", 0.0f },
    { "eq_lf_freq", 100.0f }, { "eq_lf_gain", 0.0f }, { "eq_lmf_freq", 500.0f }, { "eq_lmf_gain", 0.0f },
    { "eq_hmf_freq", 2500.0f }, { "eq_hmf_gain", 0.0f }, { "eq_hf_freq", 8000.0f }, { "eq_hf_gain", 0.0f },
    { "eq_lf_bell", 0.0f }, { "eq_hf_bell", 0.0f },
    { "comp_in", 0.0f }, { "comp_thr", -20.0f }, { "comp_ratio", 4.0f }, { "comp_att", 10.0f },
    { "comp_rel", 150.0f }, { "comp_makeup", 0.0f }, { "comp_auto", 0.0f },
} };

using RawParameterValues = std::array<const std::atomic<float>*, numParameters>;

// Reads each raw value once. A non-finite value (a corrupt state, a host typing "nan")
// stands in for nothing: that parameter's default is taken instead.
ChannelStripSettings readSettings (const RawParameterValues& raw) noexcept;

// The same conversion from plain values, for callers that hold no atomics.
ChannelStripSettings readSettings (const std::array<float, numParameters>& values) noexcept;
