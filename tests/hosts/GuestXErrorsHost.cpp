// A small host of our own that loads the built LV2 or CLAP library with dlopen, as lilv and CLAP
// hosts do, opens faces in windows of its own and closes them, frees instances and unloads the
// library: then an X error on the host's own connection must reach the host's handler once, as if
// the plug-in had never been there. It links no JUCE; the plug-in brings its own.
//
// Usage: guest_x_errors_host <case> <lv2|clap> <library> [<LV2 bundle>]
// Each case runs in a process of its own: Xlib's error handler is the process's. Exits 0 when
// passed, 1 when failed, 77 (skipped) when there is no X display or no built library.

#include "tests/clap/ClapTestHost.h"
#include "tests/lv2/AtomFixtures.h"
#include "tests/support/HostXErrors.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <dlfcn.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The size of a display, Xlib's own: last, for it defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace
{
constexpr int skipped = 77;

// A connection the host opens after JUCE's display closed may be given the closed one's address;
// glibc's allocator seldom does it at once, as JUCE frees much else as it shuts down. This
// process's calloc and free (below) make it certain: the display freed while armed is kept back
// and given to the next display opened. Displays are told apart by their size.
struct DisplayReuse
{
    std::atomic<bool> armed { false };
    std::atomic<void*> kept { nullptr };
    std::atomic<void*> known[16] {};
    std::atomic<bool> handedOut { false };
};
DisplayReuse displayReuse;

// One copy of the plug-in's library, with one instance at a time and its face.
class Guest
{
public:
    virtual ~Guest() = default;
    virtual bool load (const std::string& path) = 0;
    virtual bool openInstance() = 0;
    virtual bool openFace (Window parent) = 0;
    // One turn of the host's event loop for the face.
    virtual void idle() = 0;
    virtual void closeFace() = 0;
    virtual void closeInstance() = 0;
    virtual void unload() = 0;

    // As a host takes the plug-in off its last track.
    void closeAndUnload()
    {
        closeFace();
        closeInstance();
        unload();
    }
};

class Lv2Guest : public Guest
{
public:
    explicit Lv2Guest (std::string bundleToUse) : bundle (std::move (bundleToUse)) {}

    bool load (const std::string& path) override
    {
        library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return false;
        const auto pluginEntry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
        const auto uiEntry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor"));
        plugin = pluginEntry != nullptr ? pluginEntry (0) : nullptr;
        ui = uiEntry != nullptr ? uiEntry (0) : nullptr;
        return plugin != nullptr && ui != nullptr;
    }

    bool openInstance() override
    {
        instance = plugin->instantiate (plugin, 48000.0, bundle.c_str(), features);
        return instance != nullptr;
    }

    bool openFace (Window parent) override
    {
        const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (parent) };
        const LV2_Feature accessFeature { LV2_INSTANCE_ACCESS_URI, instance };
        const LV2_Feature* const uiFeatures[] { &parentFeature, &accessFeature, &mapFeature, nullptr };
        LV2UI_Widget widget = nullptr;
        face = ui->instantiate (
            ui, plugin->URI, bundle.c_str(), [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}, this,
            &widget, uiFeatures);
        idleInterface = face != nullptr && ui->extension_data != nullptr
                            ? static_cast<const LV2UI_Idle_Interface*> (ui->extension_data (LV2_UI__idleInterface))
                            : nullptr;
        return face != nullptr;
    }

    void idle() override
    {
        if (face != nullptr && idleInterface != nullptr)
            idleInterface->idle (face);
    }

    void closeFace() override
    {
        ui->cleanup (face);
        face = nullptr;
    }

    void closeInstance() override
    {
        plugin->cleanup (instance);
        instance = nullptr;
    }

    void unload() override
    {
        dlclose (library);
        library = nullptr;
    }

private:
    const std::string bundle;
    tarnwick::lv2::testing::UridMap ids;
    const int32_t maxBlock = 512;
    const LV2_Options_Option options[2] {
        { LV2_OPTIONS_INSTANCE, 0, ids (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), ids (LV2_ATOM__Int),
          &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, &ids.map };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* const features[4] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

    void* library = nullptr;
    const LV2_Descriptor* plugin = nullptr;
    const LV2UI_Descriptor* ui = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    LV2_Handle instance = nullptr;
    LV2UI_Handle face = nullptr;
};

class ClapGuest : public Guest
{
public:
    bool load (const std::string& path) override
    {
        library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return false;
        entry = static_cast<const clapabi::PluginEntry*> (dlsym (library, "clap_entry"));
        if (entry == nullptr || ! entry->init (path.c_str()))
            return false;
        factory = static_cast<const clapabi::PluginFactory*> (entry->getFactory (clapabi::pluginFactoryId));
        return factory != nullptr;
    }

    bool openInstance() override
    {
        instance = std::make_unique<PluginInstance> (*factory, host);
        return instance->gui != nullptr && instance->timerSupport != nullptr;
    }

    bool openFace (Window parent) override
    {
        const auto* gui = instance->gui;
        clapabi::Window window { clapabi::windowApiX11, {} };
        window.x11 = parent;
        if (! gui->create (instance->plugin, clapabi::windowApiX11, false))
            return false;
        gui->setScale (instance->plugin, 1.0);
        return gui->setParent (instance->plugin, &window) && gui->show (instance->plugin);
    }

    // The plug-in's descriptors when readable, and its timers.
    void idle() override
    {
        std::vector<pollfd> watched;
        for (const auto& [fd, flags] : host.fds)
            watched.push_back ({ fd, POLLIN, 0 });
        poll (watched.data(), watched.size(), 0);
        for (const auto& descriptor : watched)
            if ((descriptor.revents & (POLLIN | POLLERR | POLLHUP)) != 0 && instance->fdSupport != nullptr)
                instance->fdSupport->onFd (instance->plugin, descriptor.fd, clapabi::fdRead);
        const auto timers = host.timers;
        for (const auto& [id, period] : timers)
            instance->timerSupport->onTimer (instance->plugin, id);
    }

    void closeFace() override
    {
        instance->gui->hide (instance->plugin);
        instance->gui->destroy (instance->plugin);
    }

    void closeInstance() override { instance.reset(); }

    void unload() override
    {
        entry->deinit();
        dlclose (library);
        library = nullptr;
    }

private:
    TestHost host;
    void* library = nullptr;
    const clapabi::PluginEntry* entry = nullptr;
    const clapabi::PluginFactory* factory = nullptr;
    std::unique_ptr<PluginInstance> instance;
};

struct Failure
{
    std::string what;
};

void expect (bool condition, const std::string& what)
{
    if (! condition)
        throw Failure { what };
}

// The host's side: its connection and a window of its own for each face.
class Host
{
public:
    Host (int argc, char** argv)
        : format (argc > 2 ? argv[2] : ""),
          library (argc > 3 ? argv[3] : ""),
          bundle (argc > 4 ? argv[4] : "")
    {}

    ~Host()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool connect()
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        hostxerrors::setHostHandler();
        return true;
    }

    std::unique_ptr<Guest> load (const std::string& path)
    {
        std::unique_ptr<Guest> guest;
        if (format == "lv2")
            guest = std::make_unique<Lv2Guest> (bundle);
        else
            guest = std::make_unique<ClapGuest>();
        if (! guest->load (path))
        {
            const char* error = dlerror();
            throw Failure { "the library does not load: " + (error != nullptr ? std::string (error) : path) };
        }
        return guest;
    }

    Window parentWindow()
    {
        const Window window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 900, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
        return window;
    }

    // Opens the face and runs the host's event loop for it a while.
    void openFace (Guest& guest)
    {
        expect (guest.openFace (parentWindow()), "the face did not open");
        idle (guest);
    }

    // The library at `path` loaded, with an instance and its face open.
    std::unique_ptr<Guest> loadWithFace (const std::string& path)
    {
        auto guest = load (path);
        expect (guest->openInstance(), "no instance");
        openFace (*guest);
        return guest;
    }

    // The host's event loop for the face, for a fifth of a second: long enough for the face's
    // first ticks.
    static void idle (Guest& guest)
    {
        for (int turn = 0; turn < 20; ++turn)
        {
            guest.idle();
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    // A copy of the library at a path of its own: the dynamic loader loads it again.
    std::string copyOfLibrary (int number)
    {
        if (copies.empty())
        {
            char name[] = "/tmp/tarnwick-copies-XXXXXX";
            expect (mkdtemp (name) != nullptr, "no folder for copies of the library");
            copies = name;
        }
        const auto path = copies / (std::to_string (number) + "-" + library.filename().string());
        std::filesystem::copy_file (library, path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }

    void removeCopies()
    {
        if (! copies.empty())
            std::filesystem::remove_all (copies);
        copies.clear();
    }

    const std::string format;
    const std::filesystem::path library;
    const std::string bundle;
    Display* display = nullptr;
    std::filesystem::path copies;
};

void expectReachesHostOnce (Display* display, const std::string& when)
{
    const auto calls = hostxerrors::badWindowOn (display);
    expect (calls.host == 1, "an error on the host's connection " + when + " reached its handler "
                                 + std::to_string (calls.host) + " times");
}

// The face opened and closed, the instance freed and the library unloaded.
void unload (Host& host)
{
    const auto before = hostxerrors::currentHandler();
    auto guest = host.loadWithFace (host.library);
    expect (hostxerrors::currentHandler() != before, "the face put no error handler in place: nothing to check");
    guest->closeAndUnload();
    expectReachesHostOnce (host.display, "after the library was unloaded");
}

// The library unloaded and loaded again, as when the user takes the plug-in off its last track
// and puts it back: JUCE starts again with a new display. The host destroys its window under the
// new face; JUCE's requests on it, and the face's closing, reach no handler of the host's.
void reload (Host& host)
{
    auto first = host.loadWithFace (host.library);
    first->closeAndUnload();

    auto again = host.load (host.library);
    expect (again->openInstance(), "no instance once loaded again");
    const Window parent = host.parentWindow();
    expect (again->openFace (parent), "the face did not open once loaded again");
    Host::idle (*again);
    hostxerrors::counts = {};
    XDestroyWindow (host.display, parent);
    XSync (host.display, False);
    Host::idle (*again);
    again->closeFace();
    Host::idle (*again);
    expect (hostxerrors::counts.host == 0, "JUCE's errors on a window gone reached the host's handler "
                                               + std::to_string (hostxerrors::counts.host) + " times");

    again->closeInstance();
    again->unload();
    expectReachesHostOnce (host.display, "after the library was loaded again and unloaded");
}

// Two copies at distinct paths, each with its face open; the first unloaded.
void twoCopies (Host& host)
{
    auto first = host.load (host.copyOfLibrary (1));
    auto second = host.load (host.copyOfLibrary (2));
    host.removeCopies(); // loaded, they need their files no more; nor are they left by a crash
    expect (first->openInstance() && second->openInstance(), "no instances");
    host.openFace (*first);
    host.openFace (*second);
    first->closeAndUnload();
    Host::idle (*second);
    expectReachesHostOnce (host.display, "with the first copy unloaded and the second's face open");
    second->closeAndUnload();
    expectReachesHostOnce (host.display, "with both copies unloaded");
}

// A handler the host sets after the face, passing errors on; then the face closed and opened
// again.
void chain (Host& host)
{
    auto guest = host.loadWithFace (host.library);
    hostxerrors::setChainingHandler();
    guest->closeFace();
    host.openFace (*guest);

    const auto calls = hostxerrors::badWindowOn (host.display);
    expect (calls.chaining == 1 && calls.host == 1, "one error ran the chaining handler "
                                                        + std::to_string (calls.chaining) + " times and the first "
                                                        + std::to_string (calls.host) + " times");
    guest->closeFace();
    guest->closeInstance();
}

// JUCE's display closed with its last instance, the library still loaded: a connection the host
// opens next, at the closed one's address.
void staleDisplay (Host& host)
{
    auto guest = host.loadWithFace (host.library);
    guest->closeFace();
    displayReuse.armed = true;
    guest->closeInstance();
    displayReuse.armed = false;
    void* const closed = displayReuse.kept.load();
    expect (closed != nullptr, "JUCE's display was not closed with its last instance");

    Display* const opened = XOpenDisplay (nullptr);
    expect (opened == closed, "the new connection is not at the closed one's address: nothing to check");
    expectReachesHostOnce (opened, "opened at the address of JUCE's closed display");
    XCloseDisplay (opened);
}
} // namespace

// The process's calloc and free, glibc's own but for displays (DisplayReuse).
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void __libc_free (void*);

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    if (count != 1 || size != sizeof (Display))
        return __libc_calloc (count, size);

    if (void* kept = displayReuse.kept.load(); kept != nullptr && ! displayReuse.handedOut.exchange (true))
    {
        std::memset (kept, 0, size);
        return kept;
    }

    void* made = __libc_calloc (count, size);
    for (auto& slot : displayReuse.known)
    {
        void* empty = nullptr;
        if (slot.compare_exchange_strong (empty, made))
            break;
    }
    return made;
}

extern "C" void free (void* allocation)
{
    if (allocation != nullptr && displayReuse.armed.load())
        for (auto& slot : displayReuse.known)
        {
            void* display = allocation;
            if (slot.compare_exchange_strong (display, nullptr))
            {
                void* none = nullptr;
                if (displayReuse.kept.compare_exchange_strong (none, allocation))
                    return;
                break;
            }
        }
    __libc_free (allocation);
}

int main (int argc, char** argv)
{
    const std::map<std::string, std::function<void (Host&)>> cases { { "unload", unload },
                                                                     { "reload", reload },
                                                                     { "two-copies", twoCopies },
                                                                     { "chain", chain },
                                                                     { "stale-display", staleDisplay } };
    const auto found = argc > 3 ? cases.find (argv[1]) : cases.end();
    const std::string format = argc > 2 ? argv[2] : "";
    if (found == cases.end() || (format != "clap" && (format != "lv2" || argc < 5)))
    {
        std::fprintf (stderr,
                      "usage: %s <unload|reload|two-copies|chain|stale-display> <lv2|clap> <library> "
                      "[<LV2 bundle>]\n",
                      argv[0]);
        return 2;
    }

    Host host (argc, argv);
    if (! host.connect())
    {
        std::printf ("no X display: skipped\n");
        return skipped;
    }
    if (! std::filesystem::exists (host.library))
    {
        std::printf ("%s is missing: skipped\n", host.library.c_str());
        return skipped;
    }

    int status = 0;
    try
    {
        found->second (host);
        std::printf ("%s %s: passed\n", argv[1], argv[2]);
    }
    catch (const Failure& failure)
    {
        std::printf ("%s %s: %s\n", argv[1], argv[2], failure.what.c_str());
        status = 1;
    }
    catch (const std::exception& error)
    {
        std::printf ("%s %s: %s\n", argv[1], argv[2], error.what());
        status = 1;
    }
    host.removeCopies();
    return status;
}
