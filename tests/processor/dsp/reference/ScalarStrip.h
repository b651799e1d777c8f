#pragma once

#include "processor/dsp/ChannelStrip.h"
#include "processor/dsp/ChannelStripSettings.h"
#include "processor/dsp/GainRamp.h"

#include <array>

// The strip as it was computed before its per-sample loops ran both channels together in SIMD
// registers: one channel after the other, sample by sample, with the C library's transcendental
// functions. Settings, designs and ticks come from the real sections; only the sample loops and
// the engine around them are kept here, frozen, as the reference the vectorised strip is held to.
namespace tarnwick::scalarref
{
class Engine
{
public:
    void prepare (double fs, bool stereo, const ChannelStripSettings& settings) noexcept;
    void update (const ChannelStripSettings& settings) noexcept;
    void process (float* left, float* right, int n) noexcept;

private:
    static constexpr int maxChunk = 256;

    void switchOrder (int order) noexcept;
    void processChunk (float* left, float* right, int n) noexcept;

    ChannelStripSettings settings;
    GainRamp inputGain, faderGain;
    int rampSamples = 1;
    std::array<ChannelStrip, 2> strips;
    int activeStrip = 0;
    int fadingStrip = 0;
    int pendingOrder = -1;
    bool crossfading = false;
    double crossfadePos = 1.0;
    double crossfadeStep = 0.001;
    int controlPhase = 0;
    std::array<std::array<double, maxChunk>, 4> work {};
};
} // namespace tarnwick::scalarref
