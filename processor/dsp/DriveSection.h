#pragma once

#include "processor/dsp/ChannelStripSettings.h"
#include "processor/dsp/DriveShapers.h"
#include "processor/dsp/SectionBase.h"

#include <limits>

namespace tarnwick
{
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
    TickRamp amount;       // 0..1
    int stage = 0;         // the stage heard: 0, 1, 2 for stages 1, 2, 3
    int prevStage = 0;     // the stage being faded out
    double stageMix = 1.0; // weight of stage against prevStage; 1 = no crossfade
    double stageMixStep = 0.001;
    DriveStageState stages[3];
    double preGain[3] {};
    double postGain[3] {};
    double softness = 0.0;                                         // width of stage 3's dead zone at the shaper
    double gainsAmount = std::numeric_limits<double>::quiet_NaN(); // the amount the gains are for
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

} // namespace tarnwick
