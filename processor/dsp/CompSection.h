#pragma once

#include "processor/dsp/ChannelStripSettings.h"
#include "processor/dsp/GainRamp.h"
#include "processor/dsp/LoudnessMatch.h"
#include "processor/dsp/SectionBase.h"

namespace tarnwick
{
// A stereo-linked feed-forward compressor: instantaneous peak detector, static curve with a
// 6 dB soft knee, gain smoothed in dB with separate attack and release, and a make-up gain of
// manual, table and measured (loudness-match) parts that moves at control ticks.
class CompSection : public SectionBase
{
public:
    void prepare (double fs) noexcept;
    void apply (const ChannelStripSettings& settings, bool force) noexcept;
    void process (double* left, double* right, int n, int phase) noexcept;
    void clear() noexcept;
    void settle() noexcept;

    GainRamp makeupGain;      // linear; each change spread over one control interval
    double threshold = -20.0; // dB, -60..0
    double ratio = 4.0;       // 1..20
    double slope = -0.75;     // gain change per dB over the threshold: 1/ratio - 1
    double tableDb = 0.0;     // the automatic make-up table at threshold and ratio
    double attackCoef = 0.0;  // one-pole coefficients of the gain smoothing
    double releaseCoef = 0.0;
    double makeupDb = 0.0; // manual make-up, -12..24
    bool autoMakeup = false;
    double reductionDb = 0.0; // the smoothed gain change, dB, 0 or below
    LoudnessMatch match;
    double autoMakeupSmoothed = 0.0; // table make-up, dB, after 50 ms smoothing
    double makeupSmoothed = 0.0;     // manual make-up, dB, after 50 ms smoothing
    double averageCoef = 0.0;        // per tick: the 2 s loudness averages
    double smoothCoef = 1.0;         // per tick: the 50 ms smoothings

private:
    void tick() noexcept;
    void processChunk (double* left, double* right, int start, int count) noexcept;
    template <typename V>
    void processLanes (double* left, double* right, int start, int count) noexcept;
    double tableMakeupDb() const noexcept;
    double makeupTargetGain() const noexcept;
};

} // namespace tarnwick
