#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if JUCE_LINUX && TARNWICK_TEST_X11
#include <X11/Xlib.h>
#endif

namespace
{
#if JUCE_LINUX && TARNWICK_TEST_X11
// A bare virtual display with no window manager lacks the window-manager atoms that JUCE looks
// up without creating, and a plug-in build of JUCE leaves Xlib's fatal error handler in place:
// the first window a test puts on the desktop would end the process. The atoms are made here
// on a connection that stays open, so a server that resets with its last client keeps them.
struct WindowManagerAtoms
{
    WindowManagerAtoms() : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;

        for (const char* name :
             { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
               "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL",
               "_NET_WM_STATE_SKIP_TASKBAR", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS" })
            XInternAtom (display, name, False);

        XSync (display, False);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* display;
};
#else
struct WindowManagerAtoms
{};
#endif
} // namespace

// JUCE wants its message manager and initialisers alive for parameters, editors and images.
int main (int argc, char** argv)
{
    [[maybe_unused]] WindowManagerAtoms atoms;
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
