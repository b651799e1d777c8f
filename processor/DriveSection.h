#pragma once

#include "processor/ChannelLanes.h"
#include "processor/ChannelStripSettings.h"
#include "processor/SectionPattern.h"

// One channel's memory in one drive stage; all zero when cleared.
struct DriveChannelState
{
    double emphasis = 0.0;   // integrator of the stage-1 emphasis low-pass
    double deemphasis = 0.0; // integrator of the stage-1 de-emphasis low-pass
    double prevInput = 0.0;  // the shaper's previous input, after the pre gain
    double prevF1 = 0.0;     // stage 2: first antiderivative at prevInput
    double prevF2 = 0.0;     // stage 2: second antiderivative at prevInput
    double prevHalf = 0.0;   // stage 2: the second half-term of the previous sample
    double droop = 0.0;      // the droop compensator's previous output
    double dcIn = 0.0;
    double dcOut = 0.0;
};

struct DriveStageState
{
    DriveChannelState channels[2]; // left, right
    double sagEnvelope = 0.0;      // stage 3 only
};

// The saturation stage: three circuits, each anti-aliased by antiderivatives and ending in a
// 4 Hz DC blocker. A stage change crossfades over 20 ms; the amount glides over 40 ms.
class DriveSection : public SectionBase
{
public:
    DriveSection() noexcept;

    void prepare (double fs) noexcept;
    void apply (const ChannelStripSettings& settings, bool force) noexcept;
    void process (double* left, double* right, int n, int phase) noexcept;
    void clear() noexcept;
    void settle() noexcept;

    int rampTicks = 1;
    TickRamp amount;   // 0..1
    int stage = 0;     // the stage heard: 0, 1, 2 for stages 1, 2, 3
    int prevStage = 0; // the stage being faded out
    double stageMix = 1.0; // weight of stage against prevStage; 1 = no crossfade
    double stageMixStep = 0.001;
    DriveStageState stages[3];
    double preGain[3] {};
    double postGain[3] {};
    double softness = 0.0; // width of stage 3's dead zone at the shaper
    double shelfG = 0.0, shelfK = 0.0, shelfGK = 0.0;
    double dcPole = 0.999;
    double sagAttack = 0.0, sagRelease = 0.0;

private:
    void setShelfAndSag (double fs) noexcept;
    void updateGains() noexcept;
    void processChunk (double* left, double* right, int start, int count) noexcept;

    // The span's samples of every channel go through a stage in laid-out buffers (ChannelLanes.h):
    // in, then out, n samples.
    template <typename V>
    void processLanes (double* left, double* right, int start, int count) noexcept;
    template <typename V>
    void runStage (int j, const double* in, double* out, int n) noexcept;
    template <typename V>
    void runTanhStage (const double* in, double* out, int n) noexcept;
    template <typename V>
    void runSoftClipStage (const double* in, double* out, int n) noexcept;
    template <typename V>
    void runSagStage (const double* in, double* out, int n) noexcept;
};

// The shapers and their antiderivatives, for one channel (doubles) or all of them at once (lanes).

// A clipper at +up and -down with a parabolic knee of width 2k centred on each ceiling.
template <typename V>
V softClip (V x, double up, double down, double k) noexcept
{
    const auto positive = x >= V (0.0);
    const V c = lanes::select (positive, V (up), V (down));
    const V a = lanes::abs (x);
    const V t = c - k;
    const V knee = a - (a - t) * (a - t) / (4.0 * k);
    const V y = lanes::select (a <= t, a, lanes::select (a < t + 2.0 * k, knee, c));
    return lanes::select (positive, y, -y);
}

// First and second antiderivatives of one side of softClip with ceiling c, for a >= 0. The knee's
// divisor is inverted once, where it is shared by every lane and every call of the sample.
template <typename V, typename C>
V softClipIntegral (V a, C ceiling, double k) noexcept
{
    const V c = ceiling;
    const V t = c - k, h = c + k;
    const V below = a * a * 0.5;
    const V knee = a * a * 0.5 - (a - t) * (a - t) * (a - t) * (1.0 / (12.0 * k));
    const V above = h * h * 0.5 - (2.0 / 3.0) * k * k + c * (a - h);
    return lanes::select (a <= t, below, lanes::select (a < h, knee, above));
}

template <typename V>
V softClipIntegral2 (V a, double c, double k) noexcept
{
    const double t = c - k, h = c + k;
    const V d = a - t;
    const V below = a * a * a / 6.0;
    const V knee = a * a * a / 6.0 - d * d * d * d * (1.0 / (48.0 * k));
    const V above = h * h * h / 6.0 - k * k * k / 3.0 + (h * h * 0.5 - (2.0 / 3.0) * k * k) * (a - h) + c * 0.5 * (a - h) * (a - h);
    return lanes::select (a <= V (t), below, lanes::select (a < V (h), knee, above));
}
