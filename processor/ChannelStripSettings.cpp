/*
 * Turns the processor's raw parameter values into a ChannelStripSettings snapshot. The atomic
 * overload loads each value once and falls back to the table default for a null pointer or a
 * non-finite value. It then hands the plain array to the other overload, which copies continuous
 * values unchanged, turns switches into bools and rounds choice values to clamped indices.
 */
#include "processor/ChannelStripSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
// A switch is on only above 0.5, so exactly 0.5 reads as off.
bool isOn (float raw) noexcept { return raw > 0.5f; }

// Rounds half to even (the default rounding mode), then clamps to 0..top.
int roundedIndex (float raw, int top) noexcept
{
    // For example, 2.5 rounds to 2 and 118.6 to 119, while -3 clamps to 0 and 200 clamps to the
    // top.
    const double rounded = std::nearbyint ((double) raw);
    return (int) std::clamp (rounded, 0.0, (double) top);
}
} // namespace

ChannelStripSettings readSettings (const std::array<float, numParameters>& v) noexcept
{
    ChannelStripSettings s;
    s.inputDb = v[rawInput];
    s.fader = v[rawFader];
    s.order = roundedIndex (v[rawOrder], 119);

    s.driveIn = isOn (v[rawDriveIn]);
    s.drive = v[rawDrive];
    s.driveStage = roundedIndex (v[rawDriveStage], 2);

    s.filtIn = isOn (v[rawFiltIn]);
    s.hpf = v[rawHpf];
    s.lpf = v[rawLpf];

    s.gateIn = isOn (v[rawGateIn]);
    s.gateThr = v[rawGateThr];
    s.gateRange = v[rawGateRange];
    s.gateAtt = v[rawGateAtt];
    s.gateHold = v[rawGateHold];
    s.gateRel = v[rawGateRel];

    s.eqIn = isOn (v[rawEqIn]);
    for (int band = 0; band < 4; ++band)
    {
        // Frequency and gain alternate per band, so band 2 reads rawEqLfFreq + 4, which is
        // rawEqHmfFreq.
        s.eqFreq[band] = v[(size_t) (rawEqLfFreq + 2 * band)];
        s.eqGain[band] = v[(size_t) (rawEqLfGain + 2 * band)];
    }
    s.eqLfBell = isOn (v[rawEqLfBell]);
    s.eqHfBell = isOn (v[rawEqHfBell]);

    s.compIn = isOn (v[rawCompIn]);
    s.compThr = v[rawCompThr];
    s.compRatio = v[rawCompRatio];
    s.compAtt = v[rawCompAtt];
    s.compRel = v[rawCompRel];
    s.compMakeup = v[rawCompMakeup];
    s.compAuto = isOn (v[rawCompAuto]);
    return s;
}

ChannelStripSettings readSettings (const RawParameterValues& raw) noexcept
{
    std::array<float, numParameters> values {};
    for (size_t i = 0; i < values.size(); ++i)
    {
        const float value = raw[i] != nullptr ? raw[i]->load (std::memory_order_relaxed) : rawParameters[i].defaultValue;
        values[i] = std::isfinite (value) ? value : rawParameters[i].defaultValue;
    }
    return readSettings (values);
}
