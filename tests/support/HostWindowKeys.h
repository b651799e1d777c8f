#pragma once

// The keys a host's window is handed, as a host sees them, and a key a host hands down to a face.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hostkeys
{
// The keys one of the host's windows was handed, oldest first.
struct Received
{
    Window window = 0;
    std::vector<XKeyEvent> keys;

    // Called with each event the host reads.
    void take (const XEvent& event)
    {
        if ((event.type == KeyPress || event.type == KeyRelease) && event.xkey.window == window)
            keys.push_back (event.xkey);
    }

    // Those received since the last call, as "press space", "release s +ctrl": press or release,
    // the key, and Ctrl when held. Each must carry its time, in order.
    std::vector<std::string> named (Display* display)
    {
        std::vector<std::string> names;
        Time last = 0;
        for (const auto& key : keys)
        {
            const char* name = XKeysymToString (XkbKeycodeToKeysym (display, (KeyCode) key.keycode, 0, 0));
            names.push_back (std::string (key.type == KeyPress ? "press " : "release ") + (name != nullptr ? name : "?")
                             + ((key.state & ControlMask) != 0 ? " +ctrl" : ""));
            EXPECT_NE (key.time, (Time) CurrentTime) << "a key without its time";
            EXPECT_GE (key.time, last) << "keys out of order";
            last = key.time;
        }
        keys.clear();
        return names;
    }
};

// What `xdotool key space key ctrl+s` hands the window with the X focus, named as above: xdotool
// lets go of the keys in the order it pressed them.
inline const std::vector<std::string> spaceThenCtrlS { "press space",   "release space",           "press Control_L",
                                                       "press s +ctrl", "release Control_L +ctrl", "release s" };

// The press and release of a key as a host hands it down to the face inside `parent` (its only
// child): sent by another program, so X marks it send_event.
inline void handDown (Display* display, Window parent, KeySym key)
{
    Window root = 0, holder = 0, *children = nullptr;
    unsigned int count = 0;
    ASSERT_NE (XQueryTree (display, parent, &root, &holder, &children, &count), 0);
    ASSERT_EQ (count, 1u) << "the face's window is not the parent's only child";
    const Window face = children[0];
    XFree (children);
    for (const int type : { KeyPress, KeyRelease })
    {
        XEvent event {};
        event.xkey.type = type;
        event.xkey.display = display;
        event.xkey.window = face;
        event.xkey.root = root;
        event.xkey.time = CurrentTime;
        event.xkey.keycode = XKeysymToKeycode (display, key);
        event.xkey.same_screen = True;
        XSendEvent (display, face, False, NoEventMask, &event);
    }
    XFlush (display);
}
} // namespace hostkeys
