// The face's questions to the X server about its window, seen from the X server's side: how many
// connections the process holds, and whether a window destroyed under the face ends the process
// when Xlib's own error handler is in place, as in a host that installs none.
// gtest before Xlib, whose macros break its templates.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "FaceFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <string>

using namespace tarnwick;

namespace
{
using facetest::Face;
using facetest::runUntil;

// The sockets of this process connected to an X server's local socket (abstract or in the file
// system), found from the peer's address of each open socket.
int xConnectionsOfThisProcess()
{
    int count = 0;
    auto* folder = opendir ("/proc/self/fd");

    if (folder == nullptr)
        return -1;

    while (auto* entry = readdir (folder))
    {
        char* end = nullptr;
        const long fd = std::strtol (entry->d_name, &end, 10);
        struct stat info
        {};

        if (end == entry->d_name || *end != '\0' || fd == dirfd (folder) || fstat ((int) fd, &info) != 0
            || ! S_ISSOCK (info.st_mode))
            continue;

        sockaddr_un peer {};
        socklen_t length = sizeof (peer);

        if (getpeername ((int) fd, reinterpret_cast<sockaddr*> (&peer), &length) != 0 || peer.sun_family != AF_UNIX
            || length <= offsetof (sockaddr_un, sun_path))
            continue;

        // An abstract address starts with a zero byte and is not terminated.
        const std::string path (peer.sun_path + 1, length - offsetof (sockaddr_un, sun_path) - 1);

        if (path.find (".X11-unix/X") != std::string::npos)
            ++count;
    }

    closedir (folder);
    return count;
}

bool shown (Face& face)
{
    return face.editor->animationInterval() != TickPace::hiddenInterval;
}

// Ticks the face past the life of its last answer until the condition holds.
bool tickUntil (Face& face, const std::function<bool()>& condition)
{
    return runUntil (
        [&]
        {
            face.tick (WindowVisibility::answerLifeMs);
            return condition();
        });
}

TEST (FaceXConnections, FacesOfOneProcessShareOneConnectionClosedWithTheLast)
{
    // JUCE's own connection first: it is not the faces'.
    ASSERT_NE (juce::XWindowSystem::getInstance()->getDisplay(), nullptr);
    const int juceOnly = xConnectionsOfThisProcess();

    if (juceOnly < 1)
        GTEST_SKIP() << "the X server is not reached through a local socket";

    {
        Face first, second;
        first.show();
        ASSERT_TRUE (tickUntil (first, [&] { return shown (first); })) << "the first face never counted as shown";
        EXPECT_EQ (xConnectionsOfThisProcess(), juceOnly + 1) << "one face";

        second.show();
        ASSERT_TRUE (tickUntil (second, [&] { return shown (second); })) << "the second face never counted as shown";
        first.tick (WindowVisibility::answerLifeMs);
        EXPECT_EQ (xConnectionsOfThisProcess(), juceOnly + 1) << "two faces, both asking";

        second.editor.reset();
        first.tick (WindowVisibility::answerLifeMs);
        EXPECT_TRUE (shown (first));
        EXPECT_EQ (xConnectionsOfThisProcess(), juceOnly + 1) << "the first face, after the second closed";
    }

    EXPECT_EQ (xConnectionsOfThisProcess(), juceOnly) << "no face open";
}

// A window of a host, on a connection of the host's own.
struct HostWindow
{
    HostWindow() : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;

        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 20, 20, 600, 400, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    void destroy()
    {
        XDestroyWindow (display, window);
        XSync (display, False);
    }

    Display* display;
    Window window = 0;
};

// The X error handler a host installs, for the test's length; Xlib's own when none is given.
struct HostsErrorHandler
{
    explicit HostsErrorHandler (XErrorHandler handler) : before (XSetErrorHandler (handler)) {}
    ~HostsErrorHandler() { XSetErrorHandler (before); }

    const XErrorHandler before;
};

TEST (FaceWindowDestroyed, CountsAsNotShownAndTheProcessGoesOnWithXlibsOwnErrorHandler)
{
    HostWindow host;
    ASSERT_NE (host.display, nullptr);
    ASSERT_NE (juce::XWindowSystem::getInstance()->getDisplay(), nullptr);

    // Xlib's own handler, which ends the process on any X error: that of a host that installs
    // none. Any error from here on, about the face's window or from the face, would end the test.
    const HostsErrorHandler xlibsOwn (nullptr);

    {
        Face face;
        face.editor->addToDesktop (0, reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (host.window)));
        facetest::drawOffScreen (*face.editor); // no other test's window counts as covering it
        face.editor->setVisible (true);
        ASSERT_TRUE (tickUntil (face, [&] { return shown (face); })) << "the face never counted as shown";

        // The face animates, its paints on their way, when the host destroys its window.
        face.tick (1000.0 / 60.0);
        host.destroy();

        // Told by the X server at once, not at the next question, fewer than answerLifeMs later.
        bool hidden = false;
        for (int step = 0; step < 100 && ! hidden; ++step)
        {
            juce::Thread::sleep (1);
            face.tick (1.0);
            hidden = ! shown (face);
        }
        EXPECT_TRUE (hidden) << "the face still counts as shown, a tenth of a second after its window went";

        // The face's own timer and JUCE's events run on; time for the errors of any request on the
        // window to come back.
        runUntil ([] { return false; }, 1500);
        face.tick (WindowVisibility::answerLifeMs);
        EXPECT_FALSE (shown (face)) << "the face counted as shown again";
    }

    // The face closed, and JUCE's window with it.
    runUntil ([] { return false; }, 500);
}

int hostsErrors = 0;

// Errors on the host's own connections still reach the host's handler once a face is open; those
// on JUCE's connection do not.
TEST (FaceWindowDestroyed, HostsOwnErrorsStillReachItsHandler)
{
    HostWindow host;
    ASSERT_NE (host.display, nullptr);
    auto* juceDisplay = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (juceDisplay, nullptr);

    facetest::forgiveXErrors(); // once a process, before the host's: Face::show() would replace it
    hostsErrors = 0;
    const HostsErrorHandler counting ([] (Display*, XErrorEvent*) { return ++hostsErrors, 0; });

    Face face;
    face.show();
    ASSERT_TRUE (tickUntil (face, [&] { return shown (face); })) << "the face never counted as shown";

    const Window none = 0x7fffffe; // a window no client has made
    XMapWindow (host.display, none);
    XSync (host.display, False);
    EXPECT_EQ (hostsErrors, 1) << "an error on the host's connection";

    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        XMapWindow (juceDisplay, none);
        XSync (juceDisplay, False);
    }
    EXPECT_EQ (hostsErrors, 1) << "an error on JUCE's connection";
}
} // namespace
