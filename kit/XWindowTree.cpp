// Answers two questions about an X window on the connection given: which window holds it, and
// whether it carries a named property. The define before JUCE's header brings in Xlib's types, and
// on platforms other than Linux and BSD the file compiles to nothing.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include "kit/XWindowTree.h"

namespace ostrel::xwindowtree
{
::Window parentOf (::Display* display, ::Window window)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree (children);
    return parent == root ? 0 : parent;
}

bool hasProperty (::Display* display, ::Window window, const char* name)
{
    // With only_if_exists set, a name never interned yields None, and then no window can carry it.
    const ::Atom atom = XInternAtom (display, name, True);
    if (atom == None)
        return false;

    ::Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty (display, window, atom, 0, 0, False, AnyPropertyType, &type, &format, &items,
                                           &remaining, &data)
                           == Success
                       && type != None;
    if (data != nullptr)
        XFree (data);
    return found;
}
} // namespace ostrel::xwindowtree
#endif
