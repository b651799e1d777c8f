// Xlib's types and JUCE's own loaded Xlib functions, for JUCE's display: its name, and a round trip
// so that the window system has carried out JUCE's requests for the window before it is asked
// about it. The error handler and the hook on the display's closing call Xlib directly: JUCE lets
// go of its loaded functions when its window system shuts down, long before the process ends.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/WindowVisibility.h"

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>
#include <link.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <map>

// Xlib's hooks for extensions, which tell when a display closes: last, for it defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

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
// with handlers of its own. Errors on any other connection go to the handler that was in place.
//
// The handler is Xlib's for the rest of the process: the host, or another copy of this library,
// may install one after it that passes errors on to it, so it is never taken out of the chain nor
// installed again, and this library stays loaded from then on, however often the host unloads
// it. It forgives errors on JUCE's display only while that display is open: a connection opened
// later may be given the closed one's address.
class JuceConnectionErrors
{
public:
    // Forgives errors on JUCE's display from now until JUCE closes it.
    static void forgiveOn (::Display* display)
    {
        if (juce::JUCEApplicationBase::isStandaloneApp() || display == juceDisplay.load() || ! installed())
            return;

        // Told when JUCE closes the display, after its last errors and before it is freed.
        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            auto* codes = XAddExtension (display);

            if (codes == nullptr)
                return;

            XESetCloseDisplay (display, codes->extension, &closed);
        }

        juceDisplay = display;
    }

private:
    static bool installed()
    {
        static const bool done = []
        {
            if (! pinLibrary())
                return false;

            previous = XSetErrorHandler (&handle);
            return true;
        }();

        return done;
    }

    // Keeps the library holding the handler loaded for good: the object that holds it, loaded
    // again by the name it was loaded by ("" for the program itself) and never to be unloaded.
    static bool pinLibrary()
    {
        Dl_info info {};
        link_map* object = nullptr;

        if (dladdr1 (reinterpret_cast<void*> (&handle), &info, reinterpret_cast<void**> (&object), RTLD_DL_LINKMAP) == 0
            || object == nullptr || object->l_name == nullptr)
            return false;

        return dlopen (object->l_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
    }

    static int closed (::Display* display, XExtCodes*)
    {
        juceDisplay.compare_exchange_strong (display, nullptr);
        return 0;
    }

    static int handle (::Display* display, XErrorEvent* error)
    {
        const auto next = previous.load();

        if (display == juceDisplay.load() || next == nullptr)
            return 0;

        return next (display, error);
    }

    inline static std::atomic<::Display*> juceDisplay { nullptr };
    // Xlib's own when none was set; null only while being installed.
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

        if (display == nullptr)
            return {};

        // With each connection: JUCE's display may have closed and opened since the last.
        JuceConnectionErrors::forgiveOn (display);

        if (refused)
            return {};

        auto made = std::make_shared<Connection> (DisplayString (display));
        refused = ! made->isOpen();

        if (refused)
            return {};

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
        const bool shown = reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free (reply);
        return shown;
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
