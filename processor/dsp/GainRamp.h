#pragma once

namespace tarnwick
{
// A linear gain ramp stepped once per sample; it lands exactly on its target.
struct GainRamp
{
    double current = 1.0;
    double target = 1.0;
    double step = 0.0;
    int samplesLeft = 0;

    // A new target restarts the ramp from wherever it stands.
    void setTarget (double newTarget, int rampSamples) noexcept
    {
        if (newTarget == target)
            return;
        target = newTarget;
        samplesLeft = rampSamples;
        step = (newTarget - current) / rampSamples;
    }

    void jump() noexcept
    {
        current = target;
        samplesLeft = 0;
    }

    double next() noexcept
    {
        if (samplesLeft > 0)
        {
            current += step;
            if (--samplesLeft == 0)
                current = target;
        }
        return current;
    }
};

} // namespace tarnwick
