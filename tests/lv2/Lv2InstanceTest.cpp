// The built LV2 plug-in in a small host of our own: it dlopens the bundle's binary and trades atom
// messages with it block by block, as jalv and Ardour do. It links no JUCE; the plug-in brings
// its own.

#include "processor/dsp/ChannelStripSettings.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/ClickSequence.h"
#include "tests/lv2/AtomFixtures.h"

#include <gtest/gtest.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

// Xlib's macros (Bool, Status) after the LV2 headers, which use those words.
#include "tests/support/HostWindowKeys.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace tarnwick::lv2::testing;

void* library()
{
    static void* opened = dlopen (TARNWICK_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
    if (opened == nullptr)
        throw std::runtime_error (dlerror());
    return opened;
}

const LV2_Descriptor& descriptor()
{
    const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library(), "lv2_descriptor"));
    if (entry == nullptr || entry (0) == nullptr)
        throw std::runtime_error ("no lv2_descriptor");
    return *entry (0);
}

// The stored state, as a host keeps it between saving and restoring.
struct StoredState
{
    std::map<LV2_URID, std::pair<LV2_URID, std::string>> values; // key -> type, bytes
};

class HostedLv2 : public ::testing::Test
{
protected:
    static constexpr int blockSize = 256;
    static constexpr std::uint32_t atomInPort = 4, atomOutPort = 5, atomBytes = 16384;

    UridMap ids;
    const int32_t maxBlock = blockSize;
    const std::array<LV2_Options_Option, 2> options { {
        { LV2_OPTIONS_INSTANCE, 0, ids (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), ids (LV2_ATOM__Int),
          &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    } };
    const LV2_Feature mapFeature { LV2_URID__map, &ids.map };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options.data()) };
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* const features[4] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

    const LV2_Descriptor& plugin = descriptor();
    LV2_Handle instance = nullptr;
    std::vector<std::vector<float>> audio = std::vector<std::vector<float>> (4, std::vector<float> (blockSize, 0.0f));
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
    SequenceBuffer in { atomBytes }, out { atomBytes };
    LV2_Atom_Forge forge {};
    int stateChanges = 0;           // the state:StateChanged objects in the last block's output
    std::size_t runAllocations = 0; // what the last block's run allocated

    void SetUp() override
    {
        lv2_atom_forge_init (&forge, &ids.map);
        instance = plugin.instantiate (&plugin, 48000.0, TARNWICK_LV2_BUNDLE, features);
        ASSERT_NE (instance, nullptr);
        for (std::uint32_t port = 0; port < 4; ++port)
            plugin.connect_port (instance, port, audio[port].data());
        plugin.connect_port (instance, atomInPort, in.get());
        plugin.connect_port (instance, atomOutPort, out.get());
        plugin.connect_port (instance, 6, &latency);
        plugin.connect_port (instance, 7, &freeWheeling);
        plugin.connect_port (instance, 8, &enabled);
        plugin.activate (instance);
        startInput();
    }

    void TearDown() override
    {
        if (instance != nullptr)
        {
            plugin.deactivate (instance);
            plugin.cleanup (instance);
        }
    }

    static std::string uriOf (const std::string& id) { return std::string (TARNWICK_LV2_URI) + ":" + id; }
    LV2_URID property (const std::string& id) { return ids (uriOf (id)); }

    LV2_Atom_Forge_Frame inputFrame {};
    void startInput()
    {
        in.clear (atomBytes);
        lv2_atom_forge_set_buffer (&forge, in.bytes(), in.size());
        lv2_atom_forge_sequence_head (&forge, &inputFrame, 0);
    }

    void sendSet (const std::string& id, float value)
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, ids (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, ids (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, property (id));
        lv2_atom_forge_key (&forge, ids (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &object);
    }

    // An empty id asks for every property.
    void sendGet (const std::string& id)
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, ids (LV2_PATCH__Get));
        if (! id.empty())
        {
            lv2_atom_forge_key (&forge, ids (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, property (id));
        }
        lv2_atom_forge_pop (&forge, &object);
    }

    // Runs one block with what was sent since the last; answers what the plug-in told the host,
    // by parameter ID: the last value told, as a host keeps it.
    std::map<std::string, float> runBlock()
    {
        lv2_atom_forge_pop (&forge, &inputFrame);
        out.clear (atomBytes);
        {
            AllocationGuard guard;
            plugin.run (instance, blockSize);
            runAllocations = guard.allocations();
        }
        startInput();

        stateChanges = stateChangesIn (out.get(), ids);
        std::map<std::string, float> told;
        int others = 0;
        for (const auto& set : patchSetsIn (out.get(), ids))
        {
            if (set.property == 0)
            {
                ++others;
                continue;
            }
            const auto it = std::find_if (std::begin (tarnwick::parameterTable), std::end (tarnwick::parameterTable),
                                          [&] (const auto& info) { return property (info.id) == set.property; });
            EXPECT_NE (it, std::end (tarnwick::parameterTable)) << "an event that is no parameter's patch:Set";
            if (it != std::end (tarnwick::parameterTable))
                told[it->id] = set.value;
        }
        EXPECT_EQ (others, stateChanges) << "an event that is neither a patch:Set nor a state:StateChanged";
        return told;
    }

    static std::map<std::string, float> defaults()
    {
        std::map<std::string, float> values;
        for (const auto& info : tarnwick::parameterTable)
            values[info.id] = info.defaultValue;
        return values;
    }

    const LV2_State_Interface& state()
    {
        return *static_cast<const LV2_State_Interface*> (plugin.extension_data (LV2_STATE__interface));
    }

    StoredState save()
    {
        StoredState stored;
        state().save (
            instance,
            [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
            {
                static_cast<StoredState*> (handle)->values[key] = { type, std::string (static_cast<const char*> (value),
                                                                                       size) };
                return LV2_STATE_SUCCESS;
            },
            &stored, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        return stored;
    }

    void restore (StoredState& stored)
    {
        state().restore (
            instance,
            [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
            {
                auto& values = static_cast<StoredState*> (handle)->values;
                const auto it = values.find (key);
                if (it == values.end())
                    return nullptr;
                *size = it->second.second.size();
                *type = it->second.first;
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                return it->second.second.data();
            },
            &stored, 0, nullptr);
    }
};

TEST_F (HostedLv2, TheFirstBlockTellsEveryParametersValueOnce)
{
    const auto told = runBlock();
    EXPECT_EQ (told, defaults());
    EXPECT_EQ (told.at ("gate_thr"), -50.0f);
    EXPECT_TRUE (runBlock().empty()) << "nothing changed since";
}

TEST_F (HostedLv2, AGetIsAnsweredWithWhatItAsksFor)
{
    runBlock();
    sendSet ("drive", 42.0f);
    sendSet ("drive_stage", 2.0f);
    EXPECT_TRUE (runBlock().empty()) << "the host's own changes are not sent back";

    auto expected = defaults();
    expected["drive"] = 42.0f;
    expected["drive_stage"] = 2.0f;

    const std::pair<std::vector<std::string>, std::map<std::string, float>> cases[] = {
        { { "" }, expected },
        { { "drive" }, { { "drive", 42.0f } } },
        { { "gate_thr", "drive_stage" }, { { "gate_thr", -50.0f }, { "drive_stage", 2.0f } } },
        { { "drive", "" }, expected },
        { {}, {} },
    };
    for (const auto& [asked, answer] : cases)
    {
        for (const auto& id : asked)
            sendGet (id);
        EXPECT_EQ (runBlock(), answer) << ::testing::PrintToString (asked);
    }

    // Answering, every value at once, takes no allocation on the audio thread.
    sendGet ("");
    lv2_atom_forge_pop (&forge, &inputFrame);
    out.clear (atomBytes);
    {
        AllocationGuard guard;
        plugin.run (instance, blockSize);
        EXPECT_EQ (guard.allocations(), 0u);
    }
    EXPECT_EQ (patchSetsIn (out.get(), ids).size(), 33u);
    startInput();

    // A Get for a property the plug-in does not have is answered with nothing.
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time (&forge, 0);
    lv2_atom_forge_object (&forge, &object, 0, ids (LV2_PATCH__Get));
    lv2_atom_forge_key (&forge, ids (LV2_PATCH__property));
    lv2_atom_forge_urid (&forge, ids ("urn:nothing:here"));
    lv2_atom_forge_pop (&forge, &object);
    EXPECT_TRUE (runBlock().empty());
}

TEST_F (HostedLv2, ARestoredStateIsToldWhole)
{
    runBlock();
    sendSet ("drive", 42.0f);
    sendSet ("drive_stage", 2.0f);
    runBlock();
    auto saved = save();
    ASSERT_FALSE (saved.values.empty());

    sendSet ("drive", 10.0f);
    sendSet ("gate_thr", -20.0f);
    runBlock();

    restore (saved);
    auto expected = defaults();
    expected["drive"] = 42.0f;
    expected["drive_stage"] = 2.0f;
    EXPECT_EQ (runBlock(), expected);
    EXPECT_TRUE (runBlock().empty());
}

// A host that offers little room gets whole messages, and the rest in the blocks after.
TEST_F (HostedLv2, AFullBufferDelaysMessagesButLosesNone)
{
    constexpr std::uint32_t room = 16 + 5 * 72 + 40;
    lv2_atom_forge_pop (&forge, &inputFrame);
    out.clear (room);
    plugin.run (instance, blockSize);
    startInput();
    EXPECT_LE (sizeof (LV2_Atom) + out.get()->atom.size, room);

    std::map<std::string, float> told;
    for (const auto& set : patchSetsIn (out.get(), ids))
        for (const auto& info : tarnwick::parameterTable)
            if (property (info.id) == set.property)
                told[info.id] = set.value;
    EXPECT_EQ (told.size(), 5u);

    for (const auto& [id, value] : runBlock())
        EXPECT_TRUE (told.emplace (id, value).second) << id << " told again";
    EXPECT_EQ (told, defaults());
}

// The face as a host opens it, through lv2ui_descriptor with instance-access, in a window of the
// test's own, with the real pointer and keys (xdotool); the host runs its blocks and the face's
// idle turns side by side, as jalv does. The window the face is given records the keys the X
// server hands it. Needs a display of its own (LV2_TEST_OWN_DISPLAY): another test's window would
// take the pointer and the keys.
class HostedLv2Face : public HostedLv2
{
protected:
    // Whether the face's parent is an XEmbed client inside the host's window, as suil's GTK
    // wrappers give it, rather than the host's window itself.
    virtual bool parentIsXEmbedClient() const { return false; }

    void SetUp() override
    {
        if (std::getenv ("LV2_TEST_OWN_DISPLAY") == nullptr || std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display of its own";
        if (std::system ("command -v xdotool >/dev/null") != 0)
            GTEST_SKIP() << "xdotool is missing";

        HostedLv2::SetUp();
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        // A bare X server answers some of JUCE's window requests with an error; Xlib's own
        // handler would end the process, as no host lets it.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        hostWindow = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 634, 840, 0, 0, 0);
        window = hostWindow;
        if (parentIsXEmbedClient())
        {
            window = XCreateSimpleWindow (display, hostWindow, 0, 0, 634, 840, 0, 0, 0);
            const Atom info = XInternAtom (display, "_XEMBED_INFO", False);
            const long versionAndMapped[] { 0, 1 };
            XChangeProperty (display, window, info, info, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (versionAndMapped), 2);
            XMapWindow (display, window);
        }
        parentKeys.window = window;
        XMapWindow (display, hostWindow);
        XSync (display, False);
        XSetInputFocus (display, hostWindow, RevertToParent, CurrentTime);
        XSync (display, False);

        const auto entry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library(), "lv2ui_descriptor"));
        ASSERT_NE (entry, nullptr);
        ui = entry (0);
        ASSERT_NE (ui, nullptr);
        const LV2_Feature access { LV2_INSTANCE_ACCESS_URI, instance };
        const LV2_Feature parent { LV2_UI__parent, reinterpret_cast<void*> (window) };
        const LV2_Feature* const uiFeatures[] { &mapFeature, &access, &parent, nullptr };
        LV2UI_Widget widget = nullptr;
        uiHandle = ui->instantiate (
            ui, TARNWICK_LV2_URI, TARNWICK_LV2_BUNDLE,
            [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}, nullptr, &widget, uiFeatures);
        ASSERT_NE (uiHandle, nullptr);
        idle = static_cast<const LV2UI_Idle_Interface*> (ui->extension_data (LV2_UI__idleInterface));
        ASSERT_NE (idle, nullptr);
    }

    void TearDown() override
    {
        if (uiHandle != nullptr)
        {
            ui->cleanup (uiHandle);
        }
        if (display != nullptr)
        {
            XDestroyWindow (display, hostWindow);
            XCloseDisplay (display);
        }
        HostedLv2::TearDown();
    }

    struct Seen
    {
        int stateChanges = 0, mostInABlock = 0;
        std::size_t allocationsTellingEdits = 0;
        std::map<std::string, float> told;
    };

    // The host's turns for a while: a block and the face's idle turn, about as often as jalv.
    Seen hostRuns (int milliseconds)
    {
        Seen seen;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (std::chrono::steady_clock::now() < end)
        {
            idle->idle (uiHandle);
            for (const auto& [id, value] : runBlock())
                seen.told[id] = value;
            seen.stateChanges += stateChanges;
            seen.mostInABlock = std::max (seen.mostInABlock, stateChanges);
            if (stateChanges > 0)
                seen.allocationsTellingEdits += runAllocations;
            while (XPending (display) > 0)
            {
                XEvent event {};
                XNextEvent (display, &event);
                parentKeys.take (event);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return seen;
    }

    Window focusNow() const
    {
        Window focused = 0;
        int revertTo = 0;
        XGetInputFocus (display, &focused, &revertTo);
        return focused;
    }

    Seen xdotool (const std::string& command)
    {
        EXPECT_EQ (std::system (("xdotool " + command).c_str()), 0) << command;
        return hostRuns (400);
    }

    Display* display = nullptr;
    Window hostWindow = 0; // the host's own top-level window
    Window window = 0;     // the one the face is given: the host's, or an XEmbed client in it
    hostkeys::Received parentKeys;
    const LV2UI_Descriptor* ui = nullptr;
    LV2UI_Handle uiHandle = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
};

// Only an edit in the face tells the host that its project changed: one state:StateChanged after
// a key step, none for the opening, a click that turns nothing, the host's own patch:Set and
// patch:Get, or a state restore.
TEST_F (HostedLv2Face, OnlyAnEditInTheFaceTellsTheHostItsProjectChanged)
{
    EXPECT_EQ (hostRuns (1500).stateChanges, 0) << "the instance made and its face opened";
    auto opened = save();

    const std::pair<const char*, std::function<Seen()>> notEdits[] = {
        { "a click that turns the knob nothing",
          [&] { return xdotool ("mousemove " + clicksequence::drive + " click 1"); } },
        { "the host's patch:Set",
          [&]
          {
              sendSet ("drive", 30.0f);
              return hostRuns (300);
          } },
        { "the host's patch:Get",
          [&]
          {
              sendGet ("");
              return hostRuns (300);
          } },
        { "a state restore",
          [&]
          {
              restore (opened);
              return hostRuns (300);
          } },
    };
    for (const auto& [what, act] : notEdits)
    {
        EXPECT_EQ (act().stateChanges, 0) << what;

        // Right turns Drive, which took the keyboard with the click.
        const auto seen = xdotool ("key Right");
        EXPECT_EQ (seen.told.count ("drive"), 1u) << "Right after " << what;
        EXPECT_EQ (seen.stateChanges, 1) << "Right after " << what;
        EXPECT_EQ (seen.allocationsTellingEdits, 0u) << "the audio thread allocated telling the edit";
    }

    // A drag sets many values over many blocks: each block tells at most one edit.
    Seen dragged = xdotool ("mousemove " + clicksequence::drive + " mousedown 1");
    for (int step = 1; step <= 6; ++step)
    {
        const auto seen = xdotool ("mousemove_relative -- 0 -10");
        dragged.stateChanges += seen.stateChanges;
        dragged.mostInABlock = std::max (dragged.mostInABlock, seen.mostInABlock);
    }
    const auto released = xdotool ("mouseup 1");
    EXPECT_GE (dragged.stateChanges, 1);
    EXPECT_EQ (std::max (dragged.mostInABlock, released.mostInABlock), 1);
}

// The face's parent is the host's own window: a click on a knob takes the X focus, and the keys
// the face does not use go on to the parent, each press and release once, with its keycode, state
// and time; the keys it uses stay, and a key another program sent is never sent back up.
TEST_F (HostedLv2Face, KeysTheFaceDoesNotUseGoOnToItsParentOnce)
{
    hostRuns (1500);
    parentKeys.named (display);

    auto seen = xdotool ("mousemove " + clicksequence::drive + " click 1 key Right");
    EXPECT_EQ (seen.told.count ("drive"), 1u) << "Right after a click on Drive";
    EXPECT_EQ (parentKeys.named (display), std::vector<std::string> {}) << "Right turned Drive";

    // Tab and Shift+Tab move the keyboard round the face and back: only Shift, which no control
    // uses on its own, goes on.
    seen = xdotool ("key Tab key shift+Tab");
    EXPECT_EQ (parentKeys.named (display), (std::vector<std::string> { "press Shift_L", "release Shift_L" }));
    seen = xdotool ("key Right");
    EXPECT_EQ (seen.told.count ("drive"), 1u) << "Right after Tab and Shift+Tab";
    EXPECT_EQ (parentKeys.named (display), std::vector<std::string> {}) << "Right turned Drive";

    seen = xdotool ("key space key ctrl+s");
    EXPECT_EQ (seen.told, (std::map<std::string, float> {}));
    EXPECT_EQ (parentKeys.named (display), hostkeys::spaceThenCtrlS);

    hostkeys::handDown (display, window, XK_space);
    seen = hostRuns (400);
    EXPECT_EQ (seen.told, (std::map<std::string, float> {}));
    EXPECT_EQ (parentKeys.named (display), std::vector<std::string> {}) << "a key the host sent down came back up";
}

class HostedLv2FaceInXEmbed : public HostedLv2Face
{
protected:
    bool parentIsXEmbedClient() const override { return true; }
};

// Under an XEmbed client (suil's GTK wrappers) the host keeps the X focus and hands the face the
// keys it does not use: a click on a knob picks it but leaves the focus where it was, and the
// keys handed down turn it.
TEST_F (HostedLv2FaceInXEmbed, AClickLeavesTheFocusWithTheHostAndKeysHandedDownTurnTheKnob)
{
    hostRuns (1500);
    EXPECT_EQ (focusNow(), hostWindow) << "the face took the focus as it opened";

    xdotool ("mousemove " + clicksequence::drive + " click 1");
    EXPECT_EQ (focusNow(), hostWindow) << "the click on Drive took the focus";

    hostkeys::handDown (display, window, XK_Right);
    const auto seen = hostRuns (400);
    EXPECT_EQ (seen.told.count ("drive"), 1u) << "a Right handed down after a click on Drive";
    EXPECT_EQ (focusNow(), hostWindow) << "the key took the focus";
    EXPECT_EQ (parentKeys.named (display), std::vector<std::string> {}) << "a key the host sent down came back up";

    // Tab handed down moves on to the next control, though JUCE focuses none without the focus.
    xdotool ("mousemove " + clicksequence::highPass + " click 1");
    hostkeys::handDown (display, window, XK_Tab);
    hostkeys::handDown (display, window, XK_Left); // Low-pass starts at its top
    const auto afterTab = hostRuns (400);
    EXPECT_EQ (afterTab.told.count ("lpf"), 1u) << "Left after a click on High-pass and Tab";
    EXPECT_EQ (afterTab.told.count ("hpf"), 0u) << "Left after a click on High-pass and Tab";
}
} // namespace
