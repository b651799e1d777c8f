#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Where the face reads the time and schedules its one-off callbacks. The face of the product
// reads the system's high-resolution millisecond counter and uses JUCE's timers; a test hands
// in a clock of its own and moves it by hand, so every timing is exact and nothing sleeps.
class FaceClock
{
public:
    virtual ~FaceClock() = default;

    // Milliseconds on a monotonic counter.
    virtual double nowMs() const { return juce::Time::getMillisecondCounterHiRes(); }

    // Runs the function once on the message thread after the delay.
    virtual void callAfterDelay (int milliseconds, std::function<void()> function)
    {
        juce::Timer::callAfterDelay (milliseconds, std::move (function));
    }

    // The system's clock, shared by every face.
    static FaceClock& system()
    {
        static FaceClock clock;
        return clock;
    }
};
