#pragma once

#include "processor/dsp/ChannelStrip.h"
#include "processor/dsp/ChannelStripSettings.h"
#include "processor/dsp/GainRamp.h"

#include <array>

namespace tarnwick
{
// The signal path between the host's block and the sections: input gain, two strips that
// crossfade when the order changes, and the output fader. Processing is in place, in double
// precision, in chunks of at most 256 samples, on the left channel or on both.
class ChannelStripEngine
{
public:
    static constexpr int maxChunk = 256;

    // Ready at this rate with the settings applied at once: nothing ramps or fades after it.
    void prepare (double fs, bool stereo, const ChannelStripSettings& settings) noexcept;

    // Takes a new snapshot; called once per block before processing.
    void update (const ChannelStripSettings& settings) noexcept;

    // Processes n samples in place; right is null for mono. Longer blocks are cut into chunks.
    void process (float* left, float* right, int n) noexcept;

    // True when a block would come out bit-identical: nothing active, nothing ramping or fading.
    bool isTransparent() const noexcept;

    // What a transparent block does instead of processing: keeps the control ticks aligned.
    void skip (int n) noexcept;

    void switchOrder (int order) noexcept;

    //==============================================================================
    ChannelStrip& strip (int index) noexcept { return strips[(size_t) (index & 1)]; }
    const ChannelStrip& strip (int index) const noexcept { return strips[(size_t) (index & 1)]; }
    const ChannelStrip& heardStrip() const noexcept { return strip (activeStrip); }

    int getActiveStrip() const noexcept { return activeStrip; }
    int getPendingOrder() const noexcept { return pendingOrder; }
    bool isCrossfading() const noexcept { return crossfading; }
    double getCrossfadePosition() const noexcept { return crossfadePos; }
    int getControlPhase() const noexcept { return controlPhase; }
    bool isStereo() const noexcept { return stereo; }
    int getRampSamples() const noexcept { return rampSamples; }
    const GainRamp& getInputGain() const noexcept { return inputGain; }
    const GainRamp& getFaderGain() const noexcept { return faderGain; }
    const ChannelStripSettings& getSettings() const noexcept { return settings; }

private:
    void processChunk (float* left, float* right, int n) noexcept;

    double sampleRate = 48000.0;
    bool stereo = true;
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

    enum
    {
        activeLeft,
        activeRight,
        fadingLeft,
        fadingRight
    };
    std::array<std::array<double, maxChunk>, 4> work {};
};

} // namespace tarnwick
