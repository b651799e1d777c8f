#pragma once

#include <algorithm>
#include <cmath>

namespace tarnwick
{
// What every section of the strip shares: a parameter ramp advanced at control ticks,
// the enable mix that fades a section in and out, and the split of a chunk at the ticks.
//
// Every section has the same shape, and nothing else public:
//   prepare (fs)            takes the sample rate and designs for it; the strip then applies
//                           its settings with force and settles.
//   apply (settings, force) takes a new snapshot of the settings. Without force, values glide
//                           to their new targets over the control ticks that follow and the
//                           section fades in or out over its enable mix; with force, every
//                           value and design jumps to its target at once (used when the strip
//                           is prepared, where there is no sound yet to glide from). A section
//                           that was fully off jumps too: there is nothing to glide from.
//   process (l, r, n, phase) runs n samples in place. `phase` is the control phase, the
//                           strip's running sample count modulo controlInterval at the first of
//                           them: a control tick falls wherever (phase + i) is a multiple of it,
//                           so every section ticks on the same samples however a block is cut.
//   clear()                 forgets the signal: filter memories, detectors and envelopes go to
//                           rest and a crossfade between two designs ends; settings and ramps
//                           stay. The strip clears a section that has
//                           just faded fully out, so it comes back from silence.
//   settle()                finishes every glide at once: the enable mix and the ramps reach
//                           their targets and the designs follow them. The signal's memories stay.

constexpr int controlInterval = 32; // samples between control ticks

// A parameter ramp advanced once per control tick.
struct TickRamp
{
    double current = 0.0;
    double target = 0.0;
    double step = 0.0;
    int ticksLeft = 0;

    // A new target restarts the ramp from its current value.
    void setTarget (double newTarget, int rampTicks) noexcept
    {
        if (newTarget == target)
            return;
        target = newTarget;
        ticksLeft = rampTicks;
        step = (newTarget - current) / rampTicks;
    }

    void jump() noexcept
    {
        current = target;
        ticksLeft = 0;
    }

    // Returns true when the value moved.
    bool tick() noexcept
    {
        if (ticksLeft <= 0)
            return false;
        current += step;
        if (--ticksLeft == 0)
            current = target;
        return true;
    }
};

// Parameter glides last 40 ms of control ticks.
inline int rampTicksFor (double sampleRate) noexcept
{
    return std::max (1, (int) std::ceil (sampleRate * 0.04 * 0.03125));
}

// The enable mix moves over 10 ms.
inline double mixStepFor (double sampleRate) noexcept
{
    return 1.0 / std::max (sampleRate * 0.01, 1.0);
}

// The members every section has, and the enable mix they all step the same way.
struct SectionBase
{
    double sampleRate = 48000.0;
    double mix = 0.0;      // 0 = dry, 1 = processed
    double mixStep = 0.01; // per sample
    bool enabled = false;  // where mix is heading

    // Fully off: out and faded out; the strip then skips the section entirely.
    bool isFullyOff() const noexcept { return ! enabled && mix == 0.0; }

protected:
    void prepareBase (double fs) noexcept
    {
        sampleRate = fs;
        mixStep = mixStepFor (fs);
    }

    // One sample's step of the enable mix, taken before the sample is computed.
    void stepMix() noexcept
    {
        if (enabled)
        {
            if (mix < 1.0)
                mix = std::min (mix + mixStep, 1.0);
        }
        else if (mix > 0.0)
        {
            mix = std::max (mix - mixStep, 0.0);
        }
    }

    // The processed value alone once fully in; in between, a linear blend with the dry one.
    // For one channel (a double) or all of them at once (lanes of a register).
    template <typename V>
    V blend (V dry, V wet) const noexcept
    {
        return mix >= 1.0 ? wet : (wet - dry) * mix + dry;
    }

    void settleMix() noexcept { mix = enabled ? 1.0 : 0.0; }
};

// Splits a chunk at the control ticks of the global sample count: a tick happens first wherever
// (phase + done) is a multiple of 32, then the samples up to the next tick are processed.
template <typename OnTick, typename OnSpan>
void forEachControlSpan (int phase, int n, OnTick&& onTick, OnSpan&& onSpan)
{
    int done = 0;
    while (done < n)
    {
        const int p = (phase + done) % controlInterval;
        if (p == 0)
            onTick();
        const int count = std::min (controlInterval - p, n - done);
        onSpan (done, count);
        done += count;
    }
}

} // namespace tarnwick
