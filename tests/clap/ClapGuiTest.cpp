#include "ClapTestHost.h"
#include "tests/support/ClickSequence.h"
#include "tests/support/FaceCheck.h"
#include "tests/support/HostWindowKeys.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <map>
#include <memory>
#include <string>

namespace
{
int xErrors = 0;

int countXError (Display*, XErrorEvent* error)
{
    if (std::getenv ("CLAP_TEST_X_ERRORS") != nullptr)
        fprintf (stderr, "X error %d request %d.%d resource %lx\n", error->error_code, error->request_code,
                 error->minor_code, error->resourceid);
    ++xErrors;
    return 0;
}

// Runs the host's side of the plug-in's event loop for a while: its descriptors when they are
// readable, its timers on every turn.
void runEventLoop (TestHost& host, PluginInstance& instance, std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end)
    {
        std::vector<pollfd> watched;
        for (const auto& [fd, flags] : host.fds)
            watched.push_back ({ fd, POLLIN, 0 });
        poll (watched.data(), watched.size(), 10);
        for (const auto& entry : watched)
            if ((entry.revents & (POLLIN | POLLERR | POLLHUP)) != 0)
                instance.fdSupport->onFd (instance.plugin, entry.fd, clapabi::fdRead);

        const auto timers = host.timers;
        for (const auto& [id, period] : timers)
            instance.timerSupport->onTimer (instance.plugin, id);
    }
}

int childCount (Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return -1;
    if (children != nullptr)
        XFree (children);
    return (int) count;
}

// The editor's one X window inside the host's, or 0.
Window onlyChild (Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr, child = 0;
    unsigned int count = 0;
    XQueryTree (display, window, &root, &parent, &children, &count);
    if (count == 1)
        child = children[0];
    if (children != nullptr)
        XFree (children);
    return child;
}

// What the editor's window shows once it has painted the face, or what it last showed when
// the time ran out: JUCE's repaints run on the host's callbacks.
testing::AssertionResult faceShown (TestHost& host, PluginInstance& instance, Display* display, Window window,
                                    const facecheck::Picture& reference)
{
    auto shown = testing::AssertionFailure() << "no editor window";
    for (int attempt = 0; attempt < 40; ++attempt)
    {
        runEventLoop (host, instance, std::chrono::milliseconds (50));
        XSync (display, False);
        const Window child = onlyChild (display, window);
        XWindowAttributes attributes {};
        if (child == 0 || XGetWindowAttributes (display, child, &attributes) == 0)
            continue;

        std::uint32_t width = 0, height = 0;
        instance.gui->getSize (instance.plugin, &width, &height);
        if ((std::uint32_t) attributes.width != width || (std::uint32_t) attributes.height != height)
        {
            shown = testing::AssertionFailure() << "the editor's window is " << attributes.width << " x "
                                                << attributes.height << ", its size " << width << " x " << height;
            continue;
        }
        shown = facecheck::showsTheFace (facecheck::readWindow (display, child, attributes.width, attributes.height),
                                         reference);
        if (shown)
            break;
    }
    return shown;
}
} // namespace

class ClapGui : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        ASSERT_EQ (reference.width, 634) << TARNWICK_FACE_REFERENCE;
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        XSetErrorHandler (countXError);
        xErrors = 0;

        facecheck::internWindowManagerAtoms (display);
        // Room for the editor at twice its size.
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1300, 1700, 0, 0, 0);

        // Drawn off screen, so that what the editor paints can be read back even when other
        // tests' windows on the same display cover this one.
        int eventBase = 0, errorBase = 0;
        ASSERT_TRUE (XCompositeQueryExtension (display, &eventBase, &errorBase));
        XCompositeRedirectWindow (display, window, CompositeRedirectAutomatic);
        XMapWindow (display, window);
        XSync (display, False);
    }

    void TearDown() override
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XSync (display, False);
        XCloseDisplay (display);
    }

    const facecheck::Picture reference = facecheck::readPpm (TARNWICK_FACE_REFERENCE);
    Display* display = nullptr;
    Window window = 0;
};

// With the host's timer and descriptor callbacks, or with its timer alone.
TEST_P (ClapGui, EditorShowsTheFaceInTheHostsWindowAndFollowsItsSize)
{
    FactoryScope scope;
    TestHost host;
    host.lendsFds = GetParam();
    {
        PluginInstance instance (scope.factory(), host);
        ASSERT_NE (instance.gui, nullptr);
        ASSERT_NE (instance.timerSupport, nullptr);
        ASSERT_NE (instance.fdSupport, nullptr);
        EXPECT_EQ (host.timers.size(), 1u);
        EXPECT_EQ (host.fds.empty(), ! host.lendsFds) << "JUCE's message queue is watched through the host";

        EXPECT_TRUE (instance.gui->isApiSupported (instance.plugin, "x11", false));
        EXPECT_FALSE (instance.gui->isApiSupported (instance.plugin, "x11", true));
        EXPECT_FALSE (instance.gui->isApiSupported (instance.plugin, "wayland", false));
        const char* api = nullptr;
        bool floating = true;
        ASSERT_TRUE (instance.gui->getPreferredApi (instance.plugin, &api, &floating));
        EXPECT_STREQ (api, "x11");
        EXPECT_FALSE (floating);

        for (int round = 0; round < 2; ++round)
        {
            ASSERT_TRUE (instance.gui->create (instance.plugin, "x11", false));
            EXPECT_FALSE (instance.gui->create (instance.plugin, "x11", false)) << "only one editor at a time";
            instance.gui->setScale (instance.plugin, 1.0);

            std::uint32_t width = 0, height = 0;
            ASSERT_TRUE (instance.gui->getSize (instance.plugin, &width, &height));
            EXPECT_EQ (width, 634u);
            EXPECT_EQ (height, 840u);

            ASSERT_TRUE (instance.gui->canResize (instance.plugin));
            clapabi::GuiResizeHints hints {};
            ASSERT_TRUE (instance.gui->getResizeHints (instance.plugin, &hints));
            EXPECT_TRUE (hints.canResizeHorizontally);
            EXPECT_TRUE (hints.canResizeVertically);

            // Each side within 634 x 840 .. 6000 x 6000; the face letterboxes any shape between.
            const struct
            {
                std::uint32_t width, height, adjustedWidth, adjustedHeight;
            } sizes[] = {
                { 634, 840, 634, 840 },     { 1268, 1680, 1268, 1680 },
                { 1000, 840, 1000, 840 },   { 0, 0, 634, 840 },
                { 633, 839, 634, 840 },     { 100, 2000, 634, 2000 },
                { 6001, 900, 6000, 900 },   { 9000, 7000, 6000, 6000 },
                { 6000, 6000, 6000, 6000 }, { 4000000000u, 700, 6000, 840 },
            };
            for (const auto& size : sizes)
            {
                std::uint32_t w = size.width, h = size.height;
                ASSERT_TRUE (instance.gui->adjustSize (instance.plugin, &w, &h));
                EXPECT_EQ (w, size.adjustedWidth) << size.width << " x " << size.height;
                EXPECT_EQ (h, size.adjustedHeight) << size.width << " x " << size.height;
            }
            ASSERT_TRUE (instance.gui->getSize (instance.plugin, &width, &height));
            EXPECT_EQ (width, 634u) << "adjusting a size leaves the editor's own alone";

            clapabi::Window parent {};
            parent.api = "x11";
            parent.x11 = window;
            ASSERT_TRUE (instance.gui->setParent (instance.plugin, &parent));
            ASSERT_TRUE (instance.gui->show (instance.plugin));
            EXPECT_TRUE (faceShown (host, instance, display, window, reference));
            EXPECT_EQ (childCount (display, window), 1) << "the editor is a child of the host's window";

            XWindowAttributes attributes {};
            XGetWindowAttributes (display, onlyChild (display, window), &attributes);
            EXPECT_EQ (attributes.map_state, IsViewable);

            // The host resizes the shown editor: its window follows and paints the face larger.
            ASSERT_TRUE (instance.gui->setSize (instance.plugin, 1268, 1680));
            ASSERT_TRUE (instance.gui->getSize (instance.plugin, &width, &height));
            EXPECT_EQ (width, 1268u);
            EXPECT_EQ (height, 1680u);
            EXPECT_TRUE (faceShown (host, instance, display, window, reference));

            ASSERT_TRUE (instance.gui->setSize (instance.plugin, 100, 100));
            ASSERT_TRUE (instance.gui->getSize (instance.plugin, &width, &height));
            EXPECT_EQ (width, 634u) << "a size below the least is raised to it";
            EXPECT_EQ (height, 840u);
            EXPECT_TRUE (faceShown (host, instance, display, window, reference));

            EXPECT_TRUE (instance.gui->hide (instance.plugin));
            runEventLoop (host, instance, std::chrono::milliseconds (50));
            instance.gui->destroy (instance.plugin);
            runEventLoop (host, instance, std::chrono::milliseconds (50));
            XSync (display, False);
            EXPECT_EQ (childCount (display, window), 0) << "the editor's window is gone";
        }
    }
    EXPECT_TRUE (host.timers.empty()) << "the timer is given back";
    EXPECT_TRUE (host.fds.empty()) << "the descriptors are given back";
    XSync (display, False);
    EXPECT_EQ (xErrors, 0);
}

INSTANTIATE_TEST_SUITE_P (HostLoops, ClapGui, ::testing::Values (true, false),
                          [] (const auto& loop)
                          { return loop.param ? std::string ("TimersAndFds") : std::string ("TimersOnly"); });

// Hosts that lend the plug-in less than a timer: a plug-in scanner, say. The plug-in still says
// which windows it can embed (the host lists its face from that), but refuses to make a face
// whose messages nothing would dispatch, and leaves nothing of one behind.
TEST (ClapGuiWithoutLoop, SaysWhatItSupportsButMakesNoEditorWithoutTheHostsTimer)
{
    const struct
    {
        const char* name;
        bool timers, fds;
    } hosts[] = { { "neither", false, false }, { "descriptors only", false, true } };

    FactoryScope scope;
    for (const auto& lent : hosts)
    {
        SCOPED_TRACE (lent.name);
        TestHost host;
        host.lendsTimers = lent.timers;
        host.lendsFds = lent.fds;
        {
            PluginInstance instance (scope.factory(), host);
            ASSERT_NE (instance.gui, nullptr);
            EXPECT_TRUE (instance.gui->isApiSupported (instance.plugin, "x11", false));
            EXPECT_FALSE (instance.gui->isApiSupported (instance.plugin, "x11", true));
            EXPECT_FALSE (instance.gui->isApiSupported (instance.plugin, "wayland", false));
            EXPECT_FALSE (instance.gui->isApiSupported (instance.plugin, nullptr, false));

            for (int attempt = 0; attempt < 2; ++attempt)
                EXPECT_FALSE (instance.gui->create (instance.plugin, "x11", false));
            std::uint32_t width = 0, height = 0;
            EXPECT_FALSE (instance.gui->getSize (instance.plugin, &width, &height)) << "no editor was kept";
            EXPECT_FALSE (instance.gui->show (instance.plugin));
            instance.gui->destroy (instance.plugin);
            EXPECT_TRUE (host.timers.empty());
            EXPECT_TRUE (host.fds.empty()) << "no descriptor is handed to a host that cannot run the loop";
        }
        EXPECT_TRUE (host.fds.empty());
    }

    // The same library then still gives a face to a host that runs its loop.
    TestHost host;
    PluginInstance instance (scope.factory(), host);
    EXPECT_TRUE (instance.gui->create (instance.plugin, "x11", false));
    instance.gui->destroy (instance.plugin);
}

// The face in a host's window, driven with the real pointer and keyboard (xdotool), on an X
// server of the test's own (CLAP_TEST_OWN_DISPLAY): another test's window would take the pointer
// or the focus. The host keeps the X input focus on its own top-level window, as a Qt host does,
// or lets the plug-in's window take it, as a GTK host does.
class HostWindow
{
public:
    explicit HostWindow (bool keepsFocus) : hostKeepsFocus (keepsFocus)
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        XSetErrorHandler (countXError);
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 634, 840, 0, 0, 0);
        received.window = window;
        XSelectInput (display, window, FocusChangeMask);
        XMapWindow (display, window);
        XSync (display, False);
        XSetInputFocus (display, window, RevertToParent, CurrentTime);
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    static bool canRun (std::string& why)
    {
        why = std::getenv ("CLAP_TEST_OWN_DISPLAY") == nullptr || std::getenv ("DISPLAY") == nullptr
                  ? "needs an X display of its own"
              : std::system ("command -v xdotool >/dev/null") != 0 ? "xdotool is missing"
                                                                   : "";
        return why.empty();
    }

    // Opens the plug-in's face in the window, shown and settled.
    void open (TestHost& hostToUse, PluginInstance& instanceToUse)
    {
        host = &hostToUse;
        instance = &instanceToUse;
        ASSERT_TRUE (instance->gui->create (instance->plugin, "x11", false));
        instance->gui->setScale (instance->plugin, 1.0);
        clapabi::Window parent {};
        parent.api = "x11";
        parent.x11 = window;
        ASSERT_TRUE (instance->gui->setParent (instance->plugin, &parent));
        ASSERT_TRUE (instance->gui->show (instance->plugin));
        run (1500);
    }

    void close()
    {
        instance->gui->destroy (instance->plugin);
        run (100);
    }

    // The host's turn of its loop: the plug-in's callbacks, and the host taking the X focus back
    // to its own window whenever it went into the plug-in's.
    void run (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (std::chrono::steady_clock::now() < end)
        {
            runEventLoop (*host, *instance, std::chrono::milliseconds (20));
            while (XPending (display) > 0)
            {
                XEvent event {};
                XNextEvent (display, &event);
                received.take (event);
                if (hostKeepsFocus && event.type == FocusOut && event.xfocus.detail == NotifyInferior)
                    XSetInputFocus (display, window, RevertToParent, CurrentTime);
            }
            XFlush (display);
        }
    }

    // One xdotool command, then the host's loop runs a while.
    void xdotool (const std::string& command)
    {
        ASSERT_EQ (std::system (("xdotool " + command).c_str()), 0) << command;
        run (300);
    }

    Display* display = nullptr;
    Window window = 0;
    hostkeys::Received received; // the keys the window was handed

private:
    const bool hostKeepsFocus;
    TestHost* host = nullptr;
    PluginInstance* instance = nullptr;
};

// The face open in a host's window that keeps the X focus or lets the face take it.
class ClapKeyboard : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        std::string why;
        if (! HostWindow::canRun (why))
            GTEST_SKIP() << why;

        hostWindow = std::make_unique<HostWindow> (GetParam());
        ASSERT_NE (hostWindow->display, nullptr);
        instance = std::make_unique<PluginInstance> (scope.factory(), host);
        ASSERT_NO_FATAL_FAILURE (hostWindow->open (host, *instance));
        opened = true;
    }

    void TearDown() override
    {
        if (opened)
            hostWindow->close();
    }

    void xdotool (const std::string& command) { hostWindow->xdotool (command); }

    // The names of the parameters that changed in `act`, separated by spaces.
    std::string changedIn (const std::function<void()>& act)
    {
        const auto infos = instance->parameterInfos();
        std::map<std::string, double> before;
        for (const auto& info : infos)
            before[info.name] = instance->value (info.id);
        act();
        std::string changed;
        for (const auto& info : infos)
            if (instance->value (info.id) != before.at (info.name))
                changed += (changed.empty() ? "" : " ") + std::string (info.name);
        return changed;
    }

    // The keys the host's window was handed since the last call.
    std::vector<std::string> keysReceived() { return hostWindow->received.named (hostWindow->display); }

    std::unique_ptr<HostWindow> hostWindow;
    FactoryScope scope;
    TestHost host;
    std::unique_ptr<PluginInstance> instance;
    bool opened = false;
};

// The keyboard in the host's window: each Right turns the knob last clicked, a click on a switch
// leaves the keyboard on the knob clicked before it (or, clicked first, on no control), and Tab
// moves on from there.
TEST_P (ClapKeyboard, EachRightTurnsTheKnobLastClicked)
{
    const auto rightTurns = [&] { return changedIn ([&] { xdotool ("key Right"); }); };
    clicksequence::expectEachRightTurnsTheKnobLastClicked ([&] (const std::string& command) { xdotool (command); },
                                                           rightTurns);
    // Tab from the knob, Shift+Tab back to it.
    xdotool ("key Tab");
    xdotool ("key shift+Tab");
    EXPECT_EQ (rightTurns(), "Drive");
}

// Keys the face does not use go on to the host's window, each press and release once, with its
// keycode, state and time; keys it uses stay, and so does a key the host handed down.
TEST_P (ClapKeyboard, KeysTheFaceDoesNotUseGoOnToTheHostsWindowOnce)
{
    keysReceived();

    EXPECT_EQ (changedIn ([&] { xdotool ("mousemove " + clicksequence::drive + " click 1 key Right"); }), "Drive");
    EXPECT_EQ (keysReceived(), std::vector<std::string> {}) << "Right turned Drive";

    EXPECT_EQ (changedIn ([&] { xdotool ("key space key ctrl+s"); }), "");
    EXPECT_EQ (keysReceived(), hostkeys::spaceThenCtrlS);

    EXPECT_EQ (changedIn (
                   [&]
                   {
                       hostkeys::handDown (hostWindow->display, hostWindow->window, XK_space);
                       hostWindow->run (300);
                   }),
               "");
    EXPECT_EQ (keysReceived(), std::vector<std::string> {}) << "a key the host sent down came back up";
}

INSTANTIATE_TEST_SUITE_P (HostWindows, ClapKeyboard, ::testing::Values (true, false),
                          [] (const auto& keeps)
                          { return keeps.param ? std::string ("HostKeepsTheFocus") : std::string ("PlugInTakesIt"); });

// An edit in the face tells the host at once that its project changed (clap_host_state's
// mark_dirty), though the host processes nothing: a host that reads the parameter events only
// while it processes would otherwise lose the edit on closing. Nothing else tells it so: not the
// load, a restore, a value the host sets, opening the face, or a press that changes nothing,
// whose gesture still carries the parameter's value.
TEST (ClapFaceEdits, MarkTheProjectDirtyWithTheHostNotProcessingAndNothingElseDoes)
{
    std::string why;
    if (! HostWindow::canRun (why))
        GTEST_SKIP() << why;

    HostWindow hostWindow (true);
    ASSERT_NE (hostWindow.display, nullptr);

    FactoryScope scope;
    TestHost host;
    {
        PluginInstance instance (scope.factory(), host);
        const auto drive = expectedParameterId ("drive");
        std::vector<std::vector<float>> audio (2, std::vector<float> (256, 0.0f));
        const auto processWith = [&] (double driveValue)
        {
            InputEventList in;
            in.addValue (0, drive, driveValue);
            instance.process (audio, nullptr, 256, &in);
        };
        // What the plug-in has queued for the host, read as the host's flush would.
        const auto queued = [&]
        {
            OutputEventList out;
            instance.params->flush (instance.plugin, nullptr, out.get());
            std::vector<std::pair<std::uint16_t, double>> events;
            for (const auto& event : out.events)
            {
                EXPECT_EQ (event.id, drive);
                events.emplace_back (event.type, event.value);
            }
            return events;
        };
        using Events = std::vector<std::pair<std::uint16_t, double>>;

        ASSERT_TRUE (instance.activate (48000.0, 256));
        instance.setByFlush (drive, 30.0);
        processWith (40.0);
        MemoryOutputStream saved;
        ASSERT_TRUE (instance.state->save (instance.plugin, saved.get()));
        instance.setByFlush (drive, 50.0);
        MemoryInputStream restore (saved.bytes, SIZE_MAX);
        ASSERT_TRUE (instance.state->load (instance.plugin, restore.get()));
        ASSERT_EQ (instance.value (drive), 40.0);

        // From here on the host processes nothing, as a host does with the track not selected.
        ASSERT_NO_FATAL_FAILURE (hostWindow.open (host, instance));
        EXPECT_EQ (host.dirtyMarks, 0) << "after a load, the host's values, a restore and opening the face";
        EXPECT_TRUE (queued().empty());

        // A press on Drive that moves nothing is no edit, but its gesture carries the value.
        hostWindow.xdotool ("mousemove " + clicksequence::drive + " click 1");
        EXPECT_EQ (host.dirtyMarks, 0) << "after a press that changes nothing";
        EXPECT_EQ (queued(), (Events { { clapabi::eventParamGestureBegin, 0.0 },
                                       { clapabi::eventParamValue, 40.0 },
                                       { clapabi::eventParamGestureEnd, 0.0 } }));

        // A drag turns Drive up: one edit, marked before any flush or block.
        hostWindow.xdotool ("mousemove " + clicksequence::drive
                            + " mousedown 1 mousemove 218 229 mousemove 218 209"
                              " mouseup 1");
        const double dragged = instance.value (drive);
        EXPECT_GT (dragged, 40.0);
        EXPECT_EQ (host.dirtyMarks, 1) << "after a drag";
        const auto drag = queued();
        ASSERT_GE (drag.size(), 3u);
        EXPECT_EQ (drag.front().first, clapabi::eventParamGestureBegin);
        EXPECT_EQ (drag.back().first, clapabi::eventParamGestureEnd);
        EXPECT_EQ (drag[drag.size() - 2], std::make_pair ((std::uint16_t) clapabi::eventParamValue, dragged));

        // Right on the knob just dragged: an edit of its own, in a gesture of its own.
        hostWindow.xdotool ("key Right");
        const double turned = instance.value (drive);
        EXPECT_GT (turned, dragged);
        EXPECT_EQ (host.dirtyMarks, 2) << "after Right";
        EXPECT_EQ (queued(), (Events { { clapabi::eventParamGestureBegin, 0.0 },
                                       { clapabi::eventParamValue, turned },
                                       { clapabi::eventParamGestureEnd, 0.0 } }));

        // The host's own values, with the face open, are still no edit.
        instance.setByFlush (drive, 20.0);
        processWith (25.0);
        hostWindow.run (300);
        EXPECT_EQ (host.dirtyMarks, 2) << "after the host's values with the face open";

        hostWindow.close();
    }
    EXPECT_EQ (host.dirtyMarksOffMainThread, 0);
}
