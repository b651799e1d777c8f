#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Whether the window system shows a component's window at all. JUCE's isShowing() sees only the
// component's own window: embedded in a host (a plug-in's window inside the host's), it stays
// true while the host's window is minimised or unmapped, so the face would animate unseen.
// The window system's answer also covers every window holding ours, and other windows lying
// wholly over it.
class WindowVisibility
{
public:
    WindowVisibility();
    ~WindowVisibility();

    // How long an answer stands before the window system is asked again: asking is a round trip
    // to the X server, too dear for every tick.
    static constexpr double answerLifeMs = 250.0;

    // False when the window system says the component's window, or a window holding it, is not
    // on screen, or that other windows cover all of it. Asked again when the answer is older than
    // answerLifeMs at nowMs, or the component has moved to another window.
    bool isViewable (const juce::Component& component, double nowMs);

    // The next call asks afresh.
    void forget() noexcept { askedAtMs = -1.0; }

    // The window system's answer now, without keeping it; it does not know about covering
    // windows.
    static bool askWindowSystem (const juce::Component& component);

private:
    // Whether the window system says other windows cover all of the window, one the X server
    // knows.
    bool isCovered (void* window);

    class CoverWatch;
    std::unique_ptr<CoverWatch> coverWatch;

    double askedAtMs = -1.0;
    void* askedFor = nullptr;
    bool viewable = true;
};
