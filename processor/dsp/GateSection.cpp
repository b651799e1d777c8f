#include "processor/dsp/GateSection.h"

#include "processor/dsp/ChannelLanes.h"
#include "processor/dsp/ScalarMaths.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{
namespace
{
// Clamps to the range; a value that is not a number takes the low end.
double limit (double v, double lo, double hi) noexcept
{
    return v >= lo ? std::min (v, hi) : lo;
}
} // namespace

void GateSection::prepare (double fs) noexcept
{
    prepareBase (fs);
    detectorDecay = std::exp (-1.0 / (0.02 * fs));
    slowDecay = std::exp (-1.0 / (0.1 * fs));
    clear();
}

void GateSection::apply (const ChannelStripSettings& settings, bool) noexcept
{
    const bool wasOff = isFullyOff();
    enabled = settings.gateIn;

    const double thresholdDb = limit (settings.gateThr, -80.0, 0.0);
    const double rangeDb = limit (settings.gateRange, 0.0, 80.0);
    const double attackMs = limit (settings.gateAtt, 0.1, 50.0);
    const double holdMs = limit (settings.gateHold, 0.0, 500.0);
    const double releaseMs = limit (settings.gateRel, 5.0, 2000.0);

    openThreshold = dbToGain (thresholdDb);
    closeThreshold = dbToGain (thresholdDb - 4.0);
    floor = dbToGain (-rangeDb);

    // A straight climb from the floor to 1 over the attack time, and an exponential fall of
    // exactly the range over the release time; both at least one sample long.
    attackStep = (1.0 - floor) / std::max (attackMs * 0.001 * sampleRate, 1.0);
    releaseFactor = dbToGain (-rangeDb / std::max (releaseMs * 0.001 * sampleRate, 1.0));
    holdSamples = (int) std::lround (holdMs * 0.001 * sampleRate);

    // Switched in from fully off, the gate starts closed at the floor.
    if (wasOff)
        clear();
}

void GateSection::process (double* left, double* right, int n, int) noexcept
{
    if (right != nullptr)
        processLanes<StereoLanes> (left, right, n);
    else
        processLanes<double> (left, right, n);

    // Faded out: back to rest, so that it comes back closed at the floor.
    if (isFullyOff())
        clear();
}

// The detector and the gain are shared by the channels; only the samples travel in lanes.
template <typename V>
void GateSection::processLanes (double* left, double* right, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        stepMix();

        const V x = lanes::load<V> (left, right, i);
        const double peak = lanes::linkedMax (lanes::abs (x));

        // Instant attack, exponential decay: a peak holder for the gate and a slower one for the meter.
        detector = peak > detector ? peak : detector * detectorDecay;
        slowEnvelope = peak > slowEnvelope ? peak : slowEnvelope * slowDecay;

        // Hysteresis: open at the threshold, stay open down to 4 dB below it, then hold.
        bool rising = true;
        if (detector >= openThreshold)
        {
            isOpen = true;
            holdLeft = holdSamples;
        }
        else if (isOpen && detector >= closeThreshold)
        {
            holdLeft = holdSamples;
        }
        else if (isOpen && holdLeft > 0)
        {
            --holdLeft;
        }
        else
        {
            isOpen = false;
            rising = false;
        }

        // Both ways computed, then picked: the gain's recursion waits for no decision.
        const double risen = std::min (gain + attackStep, 1.0);
        const double fallen = std::max (gain * releaseFactor, floor);
        gain = rising ? risen : fallen;
        lanes::store (blend (x, gain * x), left, right, i);
    }
}

void GateSection::clear() noexcept
{
    gain = floor;
    detector = 0.0;
    holdLeft = 0;
    isOpen = false;
    slowEnvelope = 0.0;
}

void GateSection::settle() noexcept
{
    settleMix();
}

} // namespace tarnwick
