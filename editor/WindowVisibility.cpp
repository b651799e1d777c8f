// Xlib's types and JUCE's own loaded Xlib functions: the question goes over JUCE's connection,
// after the requests JUCE has already made for the window.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/WindowVisibility.h"

bool WindowVisibility::isViewable (const juce::Component& component, double nowMs)
{
    auto* peer = component.getPeer();
    void* window = peer != nullptr ? peer->getNativeHandle() : nullptr;

    if (window != askedFor || askedAtMs < 0.0 || nowMs - askedAtMs >= answerLifeMs || nowMs < askedAtMs)
    {
        viewable = askWindowSystem (component);
        askedFor = window;
        askedAtMs = nowMs;
    }

    return viewable;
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
