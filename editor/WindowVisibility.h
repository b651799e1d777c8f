#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Whether the window system shows a component's window at all. JUCE's isShowing() sees only the
// component's own window: embedded in a host (a plug-in's window inside the host's), it stays
// true while the host's window is minimised or unmapped, so the face would animate unseen.
// The window system's answer also covers every window holding ours, and other windows lying
// wholly over it.
//
// Every face of the process asks over one X connection of their own, shared (an X server takes
// a few hundred clients, and a strip on every track is many faces). Its requests report their
// errors to the asker: in a plug-in, Xlib's process-wide error handler is the host's or Xlib's
// own, which ends the process, so a window the host destroyed must not reach it. For the same
// reason, once a face has asked, X errors on JUCE's own connection (JUCE's requests on a window
// destroyed under it) are kept from that handler while JUCE keeps the connection open; errors on
// other connections still reach it. What keeps them lies in the library for good: once a face has
// asked, the library stays loaded for the rest of the process. Message thread only.
class WindowVisibility
{
public:
    WindowVisibility();
    ~WindowVisibility();

    // How long an answer stands before the window system is asked again: asking is a round trip
    // to the X server, too dear for every tick.
    static constexpr double answerLifeMs = 250.0;

    // JUCE's isShowing(), and more: false also when the window system says the component's
    // window, or a window holding it, is not on screen, or that other windows cover all of it, or
    // that the window is gone. The window system is asked again when its answer is older than
    // answerLifeMs at nowMs, or the component has moved to another window. Unlike isShowing(),
    // it makes no Xlib request on the window.
    bool isViewable (const juce::Component& component, double nowMs);

    // The next call asks afresh.
    void forget() noexcept { askedAtMs = -1.0; }

    // The window system's answer now, without keeping it; it does not know about covering
    // windows.
    static bool askWindowSystem (const juce::Component& component);

    class Connection;

private:
    // Whether the window system says other windows cover all of the window; the window watched
    // before, if another, is let go.
    bool isCovered (void* window);

    std::shared_ptr<Connection> connection;
    void* watched = nullptr;

    double askedAtMs = -1.0;
    void* askedFor = nullptr;
    bool viewable = true;
};
