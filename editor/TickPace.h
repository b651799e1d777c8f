#pragma once

#include <juce_core/juce_core.h>

// The pace of the face's one timer: how often it ticks, and how far each tick moves the face's
// running time. The intervals are 16, 33 or 66 ms by what moves, and 500 ms while the face is
// hidden, when a tick only checks the rate again.
class TickPace
{
public:
    static constexpr int hiddenInterval = 500;

    // 60 Hz while something plays, 30 while anything moves or audio runs, 15 when idle.
    static int intervalFor (bool showing, bool playing, bool moving) noexcept
    {
        return ! showing ? hiddenInterval : playing ? 1000 / 60 : moving ? 1000 / 30 : 1000 / 15;
    }

    // The step of a tick at this time, in seconds: the first tick after a start or a change of
    // rate takes a frame's step at 30 Hz; a stall advances 0.1 s at most.
    float step (double nowMs) noexcept
    {
        const float dt = lastTickMs > 0.0 ? static_cast<float> (juce::jlimit (0.001, 0.1, (nowMs - lastTickMs) * 0.001))
                                          : 1.0f / 30.0f;
        lastTickMs = nowMs;
        seconds += dt;
        return dt;
    }

    // A new rate: the next step is measured afresh.
    void restart() noexcept { lastTickMs = 0.0; }

    // The face's running time, the sum of its steps: the feelers and the smoke move on it.
    double runningSeconds() const noexcept { return seconds; }

private:
    double lastTickMs = 0.0;
    double seconds = 0.0;
};
