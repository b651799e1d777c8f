#pragma once

// Two questions about a window in the X server's tree, asked on the connection given (Xlib's
// types: include after JUCE's X headers).

namespace ostrel::xwindowtree
{
// The window holding this one, or 0 at the root or when the window is gone.
::Window parentOf (::Display* display, ::Window window);

// Whether the window carries the property named.
bool hasProperty (::Display* display, ::Window window, const char* name);
} // namespace ostrel::xwindowtree
