// Xlib's types and JUCE's own loaded Xlib functions, for JUCE's display: its name, a round trip so
// that the window system has carried out JUCE's requests for the window before it is asked about
// it, and the error handler.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/WindowVisibility.h"

#if JUCE_LINUX || JUCE_BSD
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <map>

namespace
{
xcb_window_t windowId (void* nativeHandle)
{
    return static_cast<xcb_window_t> (reinterpret_cast<juce::pointer_sized_uint> (nativeHandle));
}

// Keeps X errors on JUCE's own connection from reaching Xlib's process-wide error handler, which
// in a plug-in is the host's, or Xlib's own that ends the process. JUCE goes on using a window
// that the host destroyed under the face: a paint in flight, a property it reads on an event
// already queued, the window's destruction when the face closes. The errors are about the
// plug-in's own connection, which the host never sees; JUCE's standalone app forgives them all
// with handlers of its own. Errors on any other connection go to the handler that was in place,
// which stays in place once the library is unloaded if nothing took it over since.
class JuceConnectionErrors
{
public:
    static void forgiveOn (::Display* display)
    {
        static JuceConnectionErrors errors;

        if (juce::JUCEApplicationBase::isStandaloneApp())
            return;

        juceDisplay = display;
        const auto before = juce::X11Symbols::getInstance()->xSetErrorHandler (&handle);

        if (before != &handle)
            previous = before;
    }

private:
    ~JuceConnectionErrors()
    {
        // Without JUCE's Xlib functions, Xlib may be unloaded, and its handler with it.
        auto* x = juce::X11Symbols::getInstanceWithoutCreating();

        if (x != nullptr && previous != nullptr)
            if (const auto current = x->xSetErrorHandler (previous); current != &handle)
                x->xSetErrorHandler (current);
    }

    static int handle (::Display* display, XErrorEvent* error)
    {
        if (display == juceDisplay.load())
            return 0;

        const auto next = previous.load();
        return next != nullptr ? next (display, error) : 0;
    }

    inline static std::atomic<::Display*> juceDisplay { nullptr };
    inline static std::atomic<XErrorHandler> previous { nullptr };
};
} // namespace

// The faces' own connection to JUCE's X server, made by the first face that asks and closed
// with the last one: through xcb, whose requests hand their errors back to the asker instead of
// to Xlib's handler, so that a window gone is only "not shown".
//
// It also hears from the X server when a face's window is wholly covered, and when it is
// destroyed (with a host's window holding it), at once rather than at the next question. X tells
// only a client that selected VisibilityChangeMask on the window, and JUCE's event loop neither
// selects it nor passes the event on; the events for every face's window arrive here, told apart
// by window. X reports each change, not the state at the time of selecting: a window covered
// before the watch began counts as uncovered until something over it changes. X never reports a
// window it composites as covered: under a compositing manager, or in or under a window with an
// alpha visual (which the server composites by itself), the face animates.
class WindowVisibility::Connection
{
public:
    explicit Connection (const char* displayName) : connection (xcb_connect (displayName, nullptr)) {}
    ~Connection() { xcb_disconnect (connection); }

    Connection (const Connection&) = delete;
    Connection& operator= (const Connection&) = delete;

    // The connection every face shares, or null when there is no X server to ask. A connection
    // refused once (the server out of clients, say) is not asked for again: the faces then count
    // as shown.
    static std::shared_ptr<Connection> shared()
    {
        JUCE_ASSERT_MESSAGE_THREAD

        static std::weak_ptr<Connection> current;
        static bool refused = false;

        if (auto existing = current.lock())
            return existing;

        auto* display = juce::XWindowSystem::getInstance()->getDisplay();

        if (display == nullptr || refused)
            return {};

        auto made = std::make_shared<Connection> (DisplayString (display));
        refused = ! made->isOpen();

        if (refused)
            return {};

        // Again with each connection: the host may have set a handler of its own meanwhile.
        JuceConnectionErrors::forgiveOn (display);
        current = made;
        return made;
    }

    bool isOpen() const { return xcb_connection_has_error (connection) == 0; }

    // Whether the window and every window holding it are mapped. A window the server does not
    // know is not shown; with the connection lost, nothing is known and the window counts as
    // shown.
    bool isViewable (xcb_window_t window)
    {
        xcb_generic_error_t* error = nullptr;
        auto* reply = xcb_get_window_attributes_reply (connection, xcb_get_window_attributes (connection, window),
                                                       &error);
        std::free (error);

        if (reply == nullptr)
            return ! isOpen();

        // Unviewable is a mapped window with an unmapped (minimised, withdrawn) window somewhere
        // above it.
        const bool viewable = reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free (reply);
        return viewable;
    }

    // Starts hearing whether the window is covered or destroyed. A selection on a window gone
    // fails with an error that comes back here as an event, and is dropped.
    void watch (xcb_window_t window)
    {
        if (watches[window].holders++ == 0)
            selectEvents (window, true);
    }

    void release (xcb_window_t window)
    {
        const auto found = watches.find (window);

        if (found == watches.end() || --found->second.holders > 0)
            return;

        watches.erase (found);
        selectEvents (window, false);
    }

    // Whether the X server last said that other windows cover all of a watched window.
    bool isCovered (xcb_window_t window)
    {
        takeEvents();
        const auto found = watches.find (window);
        return found != watches.end() && found->second.covered;
    }

    // Whether the X server said that a watched window was destroyed.
    bool isGone (xcb_window_t window)
    {
        takeEvents();
        const auto found = watches.find (window);
        return found != watches.end() && found->second.gone;
    }

private:
    // Takes in what the server has sent, without waiting; errors (a selection on a window gone)
    // are dropped.
    void takeEvents()
    {
        while (auto* event = xcb_poll_for_event (connection))
        {
            const auto type = event->response_type & 0x7f;

            if (type == XCB_VISIBILITY_NOTIFY)
            {
                const auto* visibility = reinterpret_cast<const xcb_visibility_notify_event_t*> (event);

                if (const auto found = watches.find (visibility->window); found != watches.end())
                    found->second.covered = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
            }
            else if (type == XCB_DESTROY_NOTIFY)
            {
                const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*> (event);

                if (const auto found = watches.find (destroyed->window); found != watches.end())
                    found->second.gone = true;
            }

            std::free (event);
        }
    }

    void selectEvents (xcb_window_t window, bool wanted)
    {
        const std::uint32_t mask = wanted ? XCB_EVENT_MASK_VISIBILITY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY
                                          : XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes (connection, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush (connection);
    }

    struct Watch
    {
        int holders = 0;
        bool covered = false;
        bool gone = false;
    };

    xcb_connection_t* const connection;
    std::map<xcb_window_t, Watch> watches;
};
#else
class WindowVisibility::Connection
{};
#endif

WindowVisibility::WindowVisibility() = default;

WindowVisibility::~WindowVisibility()
{
#if JUCE_LINUX || JUCE_BSD
    if (connection != nullptr && watched != nullptr)
        connection->release (windowId (watched));
#endif
}

bool WindowVisibility::isViewable (const juce::Component& component, double nowMs)
{
    // JUCE's isShowing() without its question whether the window is minimised, which Xlib asks
    // on JUCE's connection: the window system's answer below tells that too.
    for (auto* holder = &component; holder != nullptr; holder = holder->getParentComponent())
        if (! holder->isVisible())
            return false;

    auto* peer = component.getPeer();

    if (peer == nullptr)
        return false;

    void* window = peer->getNativeHandle();

    if (window != askedFor || askedAtMs < 0.0 || nowMs - askedAtMs >= answerLifeMs || nowMs < askedAtMs)
    {
#if JUCE_LINUX || JUCE_BSD
        // Held from the first question on, so that the face's questions share one connection.
        if (connection == nullptr)
            connection = Connection::shared();
#endif
        viewable = askWindowSystem (component) && ! isCovered (window);
        askedFor = window;
        askedAtMs = nowMs;
    }
#if JUCE_LINUX || JUCE_BSD
    else if (viewable && connection != nullptr && window == watched)
    {
        // A window destroyed stops the face at its next tick: each of its repaints would be
        // another request on a window gone.
        viewable = ! connection->isGone (windowId (window));
    }
#endif

    return viewable;
}

bool WindowVisibility::isCovered (void* window)
{
#if JUCE_LINUX || JUCE_BSD
    // The connection isViewable took on its first question, or none to be had.
    if (connection == nullptr)
        return false;

    if (window != watched)
    {
        if (watched != nullptr)
            connection->release (windowId (watched));

        if (window != nullptr)
            connection->watch (windowId (window));

        watched = window;
    }

    return window != nullptr && connection->isCovered (windowId (window));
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

    const auto window = windowId (peer->getNativeHandle());
    if (window == 0)
        return true;

    const auto connection = Connection::shared();
    if (connection == nullptr)
        return true;

    // The server carries out each client's requests in order, but not one client's before
    // another's: JUCE's for the window (mapping it, say) are waited for first. Errors from them go
    // to the handler that forgives them (JuceConnectionErrors), in place since the connection.
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        juce::X11Symbols::getInstance()->xSync (display, False);
    }

    return connection->isViewable (window);
#else
    juce::ignoreUnused (component);
    return true;
#endif
}
