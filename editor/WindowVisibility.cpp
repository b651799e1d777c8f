// Xlib's types and JUCE's own loaded Xlib functions: the question goes over JUCE's connection,
// after the requests JUCE has already made for the window.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/WindowVisibility.h"

#if JUCE_LINUX || JUCE_BSD
// Hears from the X server when a window is wholly covered. X tells only a client that selected
// VisibilityChangeMask on the window, and JUCE's event loop neither selects it nor passes the
// event on, so the watch keeps a connection of its own to JUCE's X server, opened on the first
// question. X reports each change, not the state at the time of selecting: a window covered
// before the watch began counts as uncovered until something over it changes. X never reports a
// window it composites as covered: under a compositing manager, or in or under a window with an
// alpha visual (which the server composites by itself), the face animates.
class WindowVisibility::CoverWatch
{
public:
    ~CoverWatch()
    {
        if (connection != nullptr)
            juce::X11Symbols::getInstance()->xCloseDisplay (connection);
    }

    // The window must be known to the X server: a selection on a window it no longer knows would
    // end in an X error.
    bool isCovered (::Display* juceDisplay, ::Window window)
    {
        auto* x = juce::X11Symbols::getInstance();

        if (connection == nullptr && ! connectionFailed)
        {
            connection = x->xOpenDisplay (DisplayString (juceDisplay));
            connectionFailed = connection == nullptr;
        }

        if (connection == nullptr)
            return false;

        if (window != watched)
        {
            x->xSelectInput (connection, window, VisibilityChangeMask);
            watched = window;
            covered = false;
        }

        // XPending sends the selection and takes in what the server has sent, without waiting.
        while (x->xPending (connection) > 0)
        {
            XEvent event {};
            x->xNextEvent (connection, &event);

            if (event.type == VisibilityNotify && event.xvisibility.window == watched)
                covered = event.xvisibility.state == VisibilityFullyObscured;
        }

        return covered;
    }

private:
    ::Display* connection = nullptr;
    bool connectionFailed = false;
    ::Window watched = 0;
    bool covered = false;
};
#else
class WindowVisibility::CoverWatch
{};
#endif

WindowVisibility::WindowVisibility() = default;
WindowVisibility::~WindowVisibility() = default;

bool WindowVisibility::isViewable (const juce::Component& component, double nowMs)
{
    auto* peer = component.getPeer();
    void* window = peer != nullptr ? peer->getNativeHandle() : nullptr;

    if (window != askedFor || askedAtMs < 0.0 || nowMs - askedAtMs >= answerLifeMs || nowMs < askedAtMs)
    {
        viewable = askWindowSystem (component) && ! isCovered (window);
        askedFor = window;
        askedAtMs = nowMs;
    }

    return viewable;
}

bool WindowVisibility::isCovered (void* window)
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (window == nullptr || display == nullptr)
        return false;

    if (coverWatch == nullptr)
        coverWatch = std::make_unique<CoverWatch>();

    return coverWatch->isCovered (display, (::Window) window);
#else
    juce::ignoreUnused (window);
    return false;
#endif
}

bool WindowVisibility::askWindowSystem (const juce::Component& component)
{
#if JUCE_LINUX || JUCE_BSD
    auto* peer = component.getPeer();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (peer == nullptr || display == nullptr)
        return true;

    const auto window = (::Window) peer->getNativeHandle();
    if (window == 0)
        return true;

    juce::XWindowSystemUtilities::ScopedXLock xLock;
    XWindowAttributes attributes {};

    // A window the server no longer knows is not shown; IsUnviewable is a mapped window with an
    // unmapped (minimised, withdrawn) window somewhere above it.
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) == 0)
        return false;

    return attributes.map_state == IsViewable;
#else
    juce::ignoreUnused (component);
    return true;
#endif
}
