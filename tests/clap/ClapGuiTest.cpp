#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>

namespace
{
int xErrors = 0;

int countXError (Display*, XErrorEvent* error)
{
    if (std::getenv ("CLAP_TEST_X_ERRORS") != nullptr)
        fprintf (stderr, "X error %d request %d.%d resource %lx\n", error->error_code, error->request_code, error->minor_code, error->resourceid);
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

// How many points of a coarse grid over the window are not black.
int paintedPoints (Display* display, Window window, std::uint32_t width, std::uint32_t height)
{
    XImage* image = XGetImage (display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    int painted = 0;
    for (std::uint32_t y = 0; y < height; y += 8)
        for (std::uint32_t x = 0; x < width; x += 8)
            painted += XGetPixel (image, (int) x, (int) y) != 0 ? 1 : 0;
    XDestroyImage (image);
    return painted;
}
} // namespace

class ClapGui : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        XSetErrorHandler (countXError);
        xErrors = 0;

        // JUCE asks for these window-manager atoms only if they exist, then reads properties
        // with them; a bare Xvfb has no window manager to create them, a desktop always has.
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                  "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);
        // Large enough for the editor grown by 100 pixels at its aspect: a child window that
        // sticks out of its parent cannot be read back.
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1000, 1100, 0, 0, 0);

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

    Display* display = nullptr;
    Window window = 0;
};

// With the host's timer and descriptor callbacks, or with its timer alone.
TEST_P (ClapGui, EditorEmbedsIntoTheHostsWindowWithoutXErrors)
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
            EXPECT_GT (width, 0u);
            EXPECT_GT (height, 0u);

            if (instance.gui->canResize (instance.plugin))
            {
                std::uint32_t w = width + 100, h = height + 100;
                ASSERT_TRUE (instance.gui->adjustSize (instance.plugin, &w, &h));
                ASSERT_TRUE (instance.gui->setSize (instance.plugin, w, h));
                ASSERT_TRUE (instance.gui->getSize (instance.plugin, &width, &height));
                EXPECT_EQ (width, w);
                EXPECT_EQ (height, h);
            }
            else
            {
                EXPECT_TRUE (instance.gui->setSize (instance.plugin, width, height));
            }

            clapabi::Window parent {};
            parent.api = "x11";
            parent.x11 = window;
            ASSERT_TRUE (instance.gui->setParent (instance.plugin, &parent));
            ASSERT_TRUE (instance.gui->show (instance.plugin));
            runEventLoop (host, instance, std::chrono::milliseconds (300));
            XSync (display, False);
            EXPECT_EQ (childCount (display, window), 1) << "the editor is a child of the host's window";

            XWindowAttributes attributes {};
            Window child = 0;
            {
                Window root = 0, parentOfChild = 0, *children = nullptr;
                unsigned int count = 0;
                XQueryTree (display, window, &root, &parentOfChild, &children, &count);
                if (count > 0)
                    child = children[0];
                if (children != nullptr)
                    XFree (children);
            }
            ASSERT_NE (child, 0u);
            XGetWindowAttributes (display, child, &attributes);
            EXPECT_EQ ((std::uint32_t) attributes.width, width);
            EXPECT_EQ ((std::uint32_t) attributes.height, height);
            EXPECT_EQ (attributes.map_state, IsViewable);

            // The editor has painted itself: JUCE's repaints ran on the host's callbacks.
            int painted = 0;
            for (int attempt = 0; attempt < 10 && painted == 0; ++attempt)
            {
                runEventLoop (host, instance, std::chrono::milliseconds (50));
                painted = paintedPoints (display, child, width, height);
            }
            EXPECT_GT (painted, 0);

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
                          [] (const auto& loop) { return loop.param ? std::string ("TimersAndFds") : std::string ("TimersOnly"); });

TEST (ClapGuiWithoutLoop, NoEditorWithoutTheHostsTimers)
{
    FactoryScope scope;
    TestHost host;
    host.lendsTimers = false;
    PluginInstance instance (scope.factory(), host);
    ASSERT_NE (instance.gui, nullptr);
    EXPECT_FALSE (instance.gui->isApiSupported (instance.plugin, "x11", false));
    EXPECT_FALSE (instance.gui->create (instance.plugin, "x11", false));
}
