// Xlib's types and JUCE's table of the Xlib functions it calls: the face's windows live on JUCE's
// display connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "kit/HostKeys.h"
#include "kit/XWindowTree.h"

#include <bitset>
#include <map>
#include <vector>

namespace ostrel
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
// Xlib's KeyPress, which JUCE's headers take away for juce::KeyPress.
constexpr int keyPressType = 2;

using xwindowtree::hasProperty;
using xwindowtree::parentOf;

// A parent that is an XEmbed client embedded into its host's socket, as suil's GTK wrappers give:
// it says it speaks XEmbed, the window manager does not manage it, and the window holding it is a
// plain window of the host's. Qt and JUCE put _XEMBED_INFO on every window they make, so a
// top-level window of theirs, or one inside another of theirs, is no XEmbed client.
bool isEmbeddedXEmbedClient (::Display* display, ::Window parent)
{
    if (! hasProperty (display, parent, "_XEMBED_INFO") || hasProperty (display, parent, "WM_STATE"))
        return false;
    const ::Window holder = parentOf (display, parent);
    return holder != 0 && ! hasProperty (display, holder, "_XEMBED_INFO");
}

// The key as the window the host gave would have had it from the X server.
bool sendUp (const XKeyEvent& key)
{
    auto* display = key.display;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    const ::Window parent = parentOf (display, key.window);
    // A window the window manager manages is a window of the face's own, not the host's.
    if (parent == 0 || hasProperty (display, key.window, "WM_STATE"))
        return false;

    ::XEvent event {};
    event.xkey = key;
    event.xkey.window = parent;
    event.xkey.subwindow = None;
    ::Window child = 0;
    XTranslateCoordinates (display, key.window, parent, key.x, key.y, &event.xkey.x, &event.xkey.y, &child);
    // No mask: the X server gives it to the program that made the window, the host.
    XSendEvent (display, parent, False, NoEventMask, &event);
    XFlush (display);
    return true;
}

// The library's one route for the keys of its embedded faces. JUCE dispatches each event it reads
// at once, so the key event read last is the one a component hears about; whether a control used
// it is known only once JUCE has handed it round, so keys go up in order a moment later.
class KeyRoute : private juce::KeyListener
{
public:
    static KeyRoute& get()
    {
        static KeyRoute route;
        return route;
    }

    // JUCE's table of Xlib functions is made anew with every display JUCE opens.
    static void install()
    {
        if (auto* symbols = juce::X11Symbols::getInstanceWithoutCreating())
        {
            symbols->xNextEvent = nextEvent;
            symbols->xSetInputFocus = setInputFocus;
        }
    }

    void add (::Window window) { faces.emplace (window, false); }

    void remove (::Window window)
    {
        faces.erase (window);
        // With the last face JUCE may close its message loop, and a message posted for keys with
        // it: start afresh.
        if (faces.empty())
        {
            endDispatch();
            heard.clear();
            sendPosted = false;
        }
    }

    void keyUnused()
    {
        if (dispatching >= 0)
            heard[(std::size_t) dispatching].unused = true;
    }

private:
    struct HeardKey
    {
        XKeyEvent event;
        bool offered = false; // JUCE handed it to a component
        bool unused = false;  // and no control used it
    };

    static int nextEvent (::Display* display, ::XEvent* event)
    {
        const int result = XNextEvent (display, event);
        get().read (*event);
        return result;
    }

    static void setInputFocus (::Display* display, ::Window window, int revertTo, ::Time time)
    {
        if (! get().keepsNoFocus (display, window))
            XSetInputFocus (display, window, revertTo, time);
    }

    void read (const ::XEvent& event)
    {
        // JUCE asks for the next event only once it has handed round the one before.
        endDispatch();

        if ((event.type != keyPressType && event.type != KeyRelease) || faces.count (event.xkey.window) == 0)
            return;

        heard.push_back ({ event.xkey });
        if (event.type == keyPressType && ! event.xkey.send_event)
            watchDispatch (event.xkey.window);

        if (! sendPosted)
        {
            sendPosted = true;
            juce::MessageManager::callAsync ([] { get().sendUnused(); });
        }
    }

    // JUCE hands a key first to the component with the keyboard focus, or else to the window's
    // own component: listening there tells that JUCE handed the key on at all, as it does not for
    // a modifier alone or a key it has no name for.
    void watchDispatch (::Window window)
    {
        juce::Component* first = juce::Component::getCurrentlyFocusedComponent();
        for (int i = 0; first == nullptr && i < juce::ComponentPeer::getNumPeers(); ++i)
            if (auto* peer = juce::ComponentPeer::getPeer (i); (::Window) peer->getNativeHandle() == window)
                first = &peer->getComponent();
        if (first == nullptr)
            return;

        dispatching = (int) heard.size() - 1;
        watched = first;
        first->addKeyListener (this);
    }

    void endDispatch()
    {
        if (auto* component = watched.getComponent())
            component->removeKeyListener (this);
        watched = nullptr;
        dispatching = -1;
    }

    bool keyPressed (const juce::KeyPress&, juce::Component*) override
    {
        if (dispatching >= 0)
            heard[(std::size_t) dispatching].offered = true;
        return false;
    }

    // Under an XEmbed parent the host keeps the X focus: it hands the face its keys itself.
    bool keepsNoFocus (::Display* display, ::Window window)
    {
        const auto face = faces.find (window);
        if (face == faces.end())
            return false;
        // Once embedded there, a face stays so; before its host has embedded the parent, the
        // parent is not yet viewable and JUCE asks for no focus.
        if (! face->second)
            if (const ::Window parent = parentOf (display, window); parent != 0)
                face->second = isEmbeddedXEmbedClient (display, parent);
        return face->second;
    }

    void sendUnused()
    {
        endDispatch();
        sendPosted = false;
        const auto keys = std::move (heard);
        heard.clear();

        for (const auto& key : keys)
        {
            if (key.event.send_event || faces.count (key.event.window) == 0 || key.event.keycode >= sentUp.size())
                continue;

            if (key.event.type == keyPressType)
                sentUp[key.event.keycode] = (! key.offered || key.unused) && sendUp (key.event);
            else if (sentUp[key.event.keycode])
            {
                sendUp (key.event);
                sentUp[key.event.keycode] = false;
            }
        }
    }

    std::map<::Window, bool> faces; // the embedded faces' windows; whether under an XEmbed parent
    std::vector<HeardKey> heard;
    int dispatching = -1; // the key JUCE is handing round, in heard
    juce::Component::SafePointer<juce::Component> watched;
    bool sendPosted = false;
    std::bitset<256> sentUp; // by keycode: its press went up, so its release follows
};
} // namespace
#endif

HostKeys::HostKeys (juce::Component& editorToServe) : editor (editorToServe)
{
    editorMoved();
}

HostKeys::~HostKeys()
{
#if JUCE_LINUX || JUCE_BSD
    if (window != 0)
        KeyRoute::get().remove (window);
#endif
}

void HostKeys::editorMoved()
{
#if JUCE_LINUX || JUCE_BSD
    auto* top = editor.getTopLevelComponent();
    auto* peer = top != nullptr && top->isOnDesktop() ? top->getPeer() : nullptr;
    const auto newWindow = peer != nullptr ? (unsigned long) (::Window) peer->getNativeHandle() : 0ul;
    if (newWindow == window)
        return;

    if (window != 0)
        KeyRoute::get().remove (window);
    window = newWindow;
    if (window != 0)
    {
        KeyRoute::install();
        KeyRoute::get().add (window);
    }
#endif
}

void HostKeys::keyUnused()
{
#if JUCE_LINUX || JUCE_BSD
    KeyRoute::get().keyUnused();
#endif
}
} // namespace ostrel
