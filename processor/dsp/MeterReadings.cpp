#include "processor/dsp/MeterReadings.h"

#include "processor/dsp/ScalarMaths.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{
MeterReadings readMeters (const ChannelStrip& heard) noexcept
{
    MeterReadings m;

    if (! heard.comp.isFullyOff())
        m.compGainReductionDb = (float) (heard.comp.reductionDb * heard.comp.mix);

    m.autoMatchDb = (float) heard.comp.match.matchDb;

    // The gate's reading fades out as the signal falls from -60 to -80 dB, so the needle
    // rests on silence instead of showing a closed gate.
    if (! heard.gate.isFullyOff())
    {
        const double levelDb = gainToDb (std::max (1.0e-9, heard.gate.slowEnvelope));
        const double weight = std::clamp ((levelDb + 80.0) / 20.0, 0.0, 1.0);
        m.gateGainReductionDb = (float) (gainToDb (std::max (1.0e-6, heard.gate.gain)) * heard.gate.mix * weight);
    }
    return m;
}

float smoothMeanSquare (float state, float blockMeanSquare, int samples, double sampleRate) noexcept
{
    const float a = 1.0f - std::exp (-(float) samples / (float) (sampleRate * 0.01));
    state = state + a * (blockMeanSquare - state);
    return std::isfinite (state) && (double) state >= 1.0e-12 ? state : 0.0f;
}

} // namespace tarnwick
