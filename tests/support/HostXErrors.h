#pragma once

// A host's own X error handlers, each counting its calls, and an error made on purpose on the
// host's own connection: what a plug-in in the host's process must leave alone.

#include <X11/Xlib.h>

namespace hostxerrors
{
struct Counts
{
    int host = 0;     // the handler the host set first
    int chaining = 0; // one set later, passing each error on to the handler it replaced
};

inline Counts counts;
inline XErrorHandler replacedByChaining = nullptr;

inline int hostHandler (Display*, XErrorEvent*)
{
    ++counts.host;
    return 0;
}

// Gives up passing errors on after a few calls for one error, so that a loop of handlers shows as
// a count instead of a stack overflow.
inline int chainingHandler (Display* display, XErrorEvent* error)
{
    if (++counts.chaining > 16 || replacedByChaining == nullptr)
        return 0;
    return replacedByChaining (display, error);
}

inline void setHostHandler()
{
    XSetErrorHandler (hostHandler);
}

inline void setChainingHandler()
{
    replacedByChaining = XSetErrorHandler (chainingHandler);
}

// The handler Xlib calls now, left in place.
inline XErrorHandler currentHandler()
{
    const auto current = XSetErrorHandler (hostHandler);
    XSetErrorHandler (current);
    return current;
}

// One BadWindow on the connection, handled before this returns: a request on a window of the
// connection's own that it has destroyed, whose ID no other client can hold. Answers the calls of
// each handler it made.
inline Counts badWindowOn (Display* display)
{
    const Window gone = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow (display, gone);
    XSync (display, False);

    counts = {};
    XMapWindow (display, gone);
    XSync (display, False);
    return counts;
}
} // namespace hostxerrors
