#pragma once

#include "processor/dsp/ChannelStripSettings.h"
#include "processor/dsp/SectionBase.h"

namespace tarnwick
{
// The strip's noise gate: a stereo-linked peak detector opens it at the threshold and lets it
// close 4 dB lower once the hold has run out. The gain climbs in a straight line over the attack
// time and falls exponentially over the release time, down to the floor the range sets.
// Settings take effect at once: there is nothing to ramp and no control-rate work.
class GateSection : public SectionBase
{
public:
    void prepare (double fs) noexcept;
    void apply (const ChannelStripSettings& settings, bool force) noexcept;
    void process (double* left, double* right, int n, int phase) noexcept;
    void clear() noexcept;
    void settle() noexcept;

    double openThreshold = 0.0;  // detector level at or above which the gate opens, linear
    double closeThreshold = 0.0; // detector level below which an open gate starts its hold, linear
    double floor = 1.0;          // gain of the closed gate, linear
    double attackStep = 1.0;     // per-sample rise of the gain while open
    double releaseFactor = 0.0;  // per-sample factor of the gain while closed
    double detectorDecay = 0.0;  // per-sample decay of the detector
    int holdSamples = 0;

    double detector = 0.0; // peak detector, linear
    double gain = 1.0;     // the gain applied, floor to 1; the gate meter reads it
    int holdLeft = 0;      // samples of hold still to run
    bool isOpen = false;
    double slowEnvelope = 0.0; // a slower peak envelope of the input that only the gate meter reads
    double slowDecay = 0.0;    // its per-sample decay

private:
    template <typename V>
    void processLanes (double* left, double* right, int n) noexcept;
};

} // namespace tarnwick
