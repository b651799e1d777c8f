#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Whether the window system shows a component's window at all. JUCE's isShowing() sees only the
// component's own window: embedded in a host (a plug-in's window inside the host's), it stays
// true while the host's window is minimised or unmapped, so the face would animate unseen.
// The window system's answer also covers every window holding ours.
class WindowVisibility
{
public:
    // How long an answer stands before the window system is asked again: asking is a round trip
    // to the X server, too dear for every tick.
    static constexpr double answerLifeMs = 250.0;

    // False only when the window system says the component's window, or a window holding it, is
    // not on screen. Asked again when the answer is older than answerLifeMs at nowMs, or the
    // component has moved to another window.
    bool isViewable (const juce::Component& component, double nowMs);

    // The next call asks afresh.
    void forget() noexcept { askedAtMs = -1.0; }

    // The window system's answer now, without keeping it.
    static bool askWindowSystem (const juce::Component& component);

private:
    double askedAtMs = -1.0;
    void* askedFor = nullptr;
    bool viewable = true;
};
