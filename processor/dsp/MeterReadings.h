#pragma once

#include "processor/dsp/ChannelStrip.h"

namespace tarnwick
{
// What the heard strip shows on the meters at the end of a block.
struct MeterReadings
{
    float compGainReductionDb = 0.0f; // 0 or below
    float gateGainReductionDb = 0.0f; // 0 or below
    float autoMatchDb = 0.0f;
};

MeterReadings readMeters (const ChannelStrip& heard) noexcept;

// One step of the output's mean-square smoother (10 ms time constant) for a block of
// `samples` samples whose mean square is `blockMeanSquare`.
float smoothMeanSquare (float state, float blockMeanSquare, int samples, double sampleRate) noexcept;

} // namespace tarnwick
