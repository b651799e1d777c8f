#include "tests/support/ClickSequence.h"
#include "tests/support/FaceCheck.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/extensions/Xcomposite.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <random>
#include <thread>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
const char* const parameterNames[] = {
    "Input Gain",
    "Drive In",
    "Drive",
    "Drive Stage",
    "Filters In",
    "High-pass",
    "Low-pass",
    "Gate In",
    "Gate Threshold",
    "Gate Range",
    "Gate Attack",
    "Gate Hold",
    "Gate Release",
    "EQ In",
    "EQ Low Frequency",
    "EQ Low Gain",
    "EQ Low-mid Frequency",
    "EQ Low-mid Gain",
    "EQ High-mid Frequency",
    "EQ High-mid Gain",
    "EQ High Frequency",
    "EQ High Gain",
    "EQ Low Bell",
    "EQ High Bell",
    "Comp In",
    "Comp Threshold",
    "Comp Ratio",
    "Comp Attack",
    "Comp Release",
    "Comp Makeup",
    "Comp Auto Makeup",
    "Fader",
    "Order",
};

struct Format
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> make;
    juce::String identifier; // what findAllTypesForFile takes
    juce::String searchPath;
    bool keepsHostOrder; // LV2 describes parameters by symbol, in no particular order

    friend void PrintTo (const Format& f, std::ostream* os) { *os << f.name; }
};

// JUCE's LV2 host reads ~/.lv2 and the system folders before any folder it is given, so an
// installed copy of the plug-in would stand in for the build's: it is shown the build's folder
// and an empty home alone.
std::unique_ptr<juce::AudioPluginFormat> makeLv2Format()
{
    struct EmptyHome
    {
        EmptyHome() { folder.createDirectory(); }
        ~EmptyHome() { folder.deleteRecursively(); }

        const juce::File folder = juce::File::createTempFile ("home");
    };
    static const EmptyHome home;

    setenv ("HOME", home.folder.getFullPathName().toRawUTF8(), 1);
    setenv ("LV2_PATH", juce::File (TARNWICK_LV2_BUNDLE).getParentDirectory().getFullPathName().toRawUTF8(), 1);
    return std::make_unique<juce::LV2PluginFormat>();
}

std::vector<Format> formats()
{
    return {
        { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, TARNWICK_VST3_BUNDLE, {}, true },
        { "LV2", makeLv2Format, TARNWICK_LV2_URI,
          juce::File (TARNWICK_LV2_BUNDLE).getParentDirectory().getFullPathName(), false },
    };
}

class HostedPlugin : public ::testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<juce::AudioPluginFormat> format = GetParam().make();

    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int blockSize = 512)
    {
        if (GetParam().searchPath.isNotEmpty())
            format->searchPathsForPlugins (juce::FileSearchPath (GetParam().searchPath), true, false);

        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, GetParam().identifier);
        if (types.isEmpty())
            return nullptr;

        juce::String error;
        auto instance = format->createInstanceFromDescription (*types[0], rate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->prepareToPlay (rate, blockSize);
        }
        return instance;
    }

    // The keyboard test's steps, from opening the face's window to closing it.
    void turnTheKnobsLastClicked();

    // LV2 carries parameter changes in both directions as messages inside the audio callback.
    static void runOneBlock (juce::AudioPluginInstance& p)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }

    // Our 33 parameters, without the bypass or enable parameter the wrapper adds.
    static std::vector<juce::AudioProcessorParameter*> ourParameters (juce::AudioPluginInstance& p)
    {
        const juce::StringArray ours (parameterNames, 33);
        std::vector<juce::AudioProcessorParameter*> found;
        for (auto* parameter : p.getParameters())
            if (ours.contains (parameter->getName (100)))
                found.push_back (parameter);
        return found;
    }

    // Every parameter's value as the host sees it, by name, written exactly.
    static std::map<std::string, std::string> valuesOf (juce::AudioPluginInstance& p)
    {
        std::map<std::string, std::string> values;
        for (auto* parameter : ourParameters (p))
        {
            char text[32];
            std::snprintf (text, sizeof (text), "%a", (double) parameter->getValue());
            values[parameter->getName (100).toStdString()] = text;
        }
        return values;
    }

    static juce::MemoryBlock saveState (juce::AudioPluginInstance& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    static juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& p, const juce::String& name)
    {
        for (auto* parameter : p.getParameters())
            if (parameter->getName (100) == name)
                return parameter;
        return nullptr;
    }
};
} // namespace

TEST_P (HostedPlugin, LoadsWithItsIdentityAndThirtyThreeParameters)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.name, "Tarnwick");
    EXPECT_EQ (description.manufacturerName, "Brassmoth");
    if (GetParam().keepsHostOrder) // LV2 versions are numbers in the TTL, not the text
        EXPECT_EQ (description.version, "0.1.1");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);

    // The wrapper may add a host bypass or enable parameter of its own after ours.
    // The wrapper adds a bypass parameter of its own, after ours.
    juce::StringArray expected (parameterNames, 33), seen;
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (100) != "Bypass")
            seen.add (parameter->getName (100));

    if (! GetParam().keepsHostOrder)
    {
        expected.sort (false);
        seen.sort (false);
    }
    EXPECT_EQ (seen.joinIntoString ("|"), expected.joinIntoString ("|"));
}

TEST_P (HostedPlugin, ShowsTheParametersOwnTexts)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    if (! GetParam().keepsHostOrder)
    {
        // LV2 carries no text functions: hosts show values in the parameters' own units and
        // name the choices by their scale points.
        const std::pair<const char*, const char*> plain[] = {
            { "Input Gain", "0" }, { "High-pass", "20" }, { "EQ High-mid Frequency", "2500" },
            { "Comp Ratio", "4" }, { "Fader", "0.75" },
        };
        for (const auto& [name, text] : plain)
            EXPECT_EQ (parameterNamed (*plugin, name)->getCurrentValueAsText(), text) << name;

        // JUCE's LV2 host names a parameter's choices only when it carries lv2:portProperty
        // lv2:enumeration, which LV2 allows on ports alone: it shows the stage in its own units.
        // The bundle's scale points name the choices (lv2_bundle_passes_lv2_validate checks them).
        auto* stage = parameterNamed (*plugin, "Drive Stage");
        EXPECT_EQ (stage->getText (0.0f, 100), "0");
        EXPECT_EQ (stage->getText (0.5f, 100), "1");
        EXPECT_EQ (stage->getText (1.0f, 100), "2");
        return;
    }

    const std::pair<const char*, const char*> defaults[] = {
        { "Input Gain", "0.0 dB" },
        { "High-pass", "Off" },
        { "EQ High-mid Frequency", "2.50 kHz" },
        { "Comp Ratio", "4:1" },
        { "Gate Attack", "0.5 ms" },
        { "Fader", "0.0 dB" },
        { "Order", "Drive > Filters > Gate > EQ > Comp" },
    };
    for (const auto& [name, text] : defaults)
    {
        auto* parameter = parameterNamed (*plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        EXPECT_EQ (parameter->getCurrentValueAsText(), text) << name;
    }

    auto* fader = parameterNamed (*plugin, "Fader");
    EXPECT_EQ (fader->getText (1.0f, 100), "+10.0 dB");
    EXPECT_EQ (fader->getText (0.0f, 100), "-inf dB");
}

TEST_P (HostedPlugin, ProcessesAudioThroughTheStrip)
{
    auto plugin = load (48000.0, 480);
    ASSERT_NE (plugin, nullptr);

    auto* input = parameterNamed (*plugin, "Input Gain");
    input->setValueNotifyingHost ((6.0f + 20.0f) / 40.0f); // the host sees the normalised range

    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    for (int block = 0; block < 10; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 480; ++i)
                buffer.setSample (c, i, 0.25f * (float) std::sin (2.0 * M_PI * 1000.0 * (block * 480 + i) / 48000.0));
        plugin->processBlock (buffer, midi);
    }
    EXPECT_NEAR (buffer.getMagnitude (0, 0, 480), 0.25f * std::pow (10.0f, 6.0f / 20.0f), 0.01f);
    EXPECT_NEAR (buffer.getMagnitude (1, 0, 480), 0.25f * std::pow (10.0f, 6.0f / 20.0f), 0.01f);
}

TEST_P (HostedPlugin, AStateSavedByOneInstanceLoadsIntoAnother)
{
    auto first = load();
    auto second = load();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    const std::pair<const char*, float> changes[] = {
        { "Drive", 0.42f }, { "Order", 91.0f / 119.0f }, { "EQ High Bell", 1.0f }, { "Fader", 0.5f }
    };
    for (const auto& [name, value] : changes)
        parameterNamed (*first, name)->setValueNotifyingHost (value);

    runOneBlock (*first);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    second->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*second);

    for (const auto& [name, value] : changes)
    {
        EXPECT_NEAR (parameterNamed (*second, name)->getValue(), parameterNamed (*first, name)->getValue(), 1.0e-6f)
            << name;
        EXPECT_EQ (parameterNamed (*second, name)->getCurrentValueAsText(),
                   parameterNamed (*first, name)->getCurrentValueAsText());
    }
    if (GetParam().keepsHostOrder)
        EXPECT_EQ (parameterNamed (*second, "Order")->getCurrentValueAsText(), "EQ > Comp > Drive > Gate > Filters");
}

// A host that prepares the plug-in at a rate of zero, below zero or not finite hears the strip
// as it sounds at 48 kHz, never NaN. (JUCE's LV2 host makes a new instance for every
// preparation, so 48 kHz, the rate before any good one, is what both formats keep here.)
TEST_P (HostedPlugin, ABadSampleRateLeavesTheStripAsItSoundsAt48kHz)
{
    const auto render = [] (juce::AudioPluginInstance& p, double rate)
    {
        const std::pair<const char*, float> everySectionIn[] = {
            { "Drive In", 1.0f },     { "Drive", 0.6f },   { "Filters In", 1.0f },     { "High-pass", 0.3f },
            { "Low-pass", 0.7f },     { "Gate In", 1.0f }, { "EQ In", 1.0f },          { "EQ Low Gain", 0.7f },
            { "EQ High Gain", 0.4f }, { "Comp In", 1.0f }, { "Comp Threshold", 0.5f },
        };
        for (const auto& [name, value] : everySectionIn)
            parameterNamed (p, name)->setValueNotifyingHost (value);
        runOneBlock (p);

        p.releaseResources();
        p.prepareToPlay (rate, 512);
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 8; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, 0.5f * (float) std::sin (0.07 * (block * 512 + i) + c));
            p.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + 512);
        }
        return out;
    };

    auto reference = load();
    ASSERT_NE (reference, nullptr);
    const auto expected = render (*reference, 48000.0);
    ASSERT_GT (*std::max_element (expected.begin(), expected.end()), 0.01f);

    for (const double rate :
         { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (rate);
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        const auto heard = render (*plugin, rate);
        ASSERT_EQ (heard.size(), expected.size());
        size_t differing = 0; // NaN never equals itself, so a strip gone to NaN counts here too
        for (size_t i = 0; i < heard.size(); ++i)
            differing += heard[i] == expected[i] ? 0 : 1;
        EXPECT_EQ (differing, 0u);
    }
}

// A project opened and saved without an edit comes back as it was, however often: every state
// saved again keeps every byte, and every load shows the host the same values, bit for bit. (The
// host shows the values it set until the plug-in's own are loaded, which may sit on the steps of
// a switch or a choice.) The first rounds put every parameter at the bottom of its travel, the
// top and its default, the rest at random.
TEST_P (HostedPlugin, SavedValuesComeBackExactlyThroughEveryLoad)
{
    std::mt19937 random (20);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto first = load();
        ASSERT_NE (first, nullptr);
        for (auto* parameter : ourParameters (*first))
            parameter->setValueNotifyingHost (round == 0   ? 0.0f
                                              : round == 1 ? 1.0f
                                              : round == 2 ? parameter->getDefaultValue()
                                                           : unit (random));
        runOneBlock (*first);
        const auto state = saveState (*first);

        auto block = state;
        std::map<std::string, std::string> values;
        for (int cycle = 1; cycle <= (round < 4 ? 10 : 2); ++cycle)
        {
            auto loaded = load();
            ASSERT_NE (loaded, nullptr);
            loaded->setStateInformation (block.getData(), (int) block.getSize());
            runOneBlock (*loaded);
            if (cycle == 1)
                values = valuesOf (*loaded);
            ASSERT_EQ (valuesOf (*loaded), values) << "load " << cycle;
            block = saveState (*loaded);
            ASSERT_EQ (block.toString(), state.toString()) << "load " << cycle;
        }
    }
}

// Automation recorded from a loaded project and played back into a fresh instance sets every
// value as it was recorded: the plug-in's state comes out byte for byte the project's.
TEST_P (HostedPlugin, AutomationReadFromALoadedProjectPlaysBackExactly)
{
    std::mt19937 random (19);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto first = load();
        auto project = load();
        auto played = load();
        ASSERT_TRUE (first != nullptr && project != nullptr && played != nullptr);
        for (auto* parameter : ourParameters (*first))
            parameter->setValueNotifyingHost (unit (random));
        runOneBlock (*first);
        const auto state = saveState (*first);
        project->setStateInformation (state.getData(), (int) state.getSize());
        runOneBlock (*project);

        const auto recorded = ourParameters (*project);
        const auto playback = ourParameters (*played);
        for (size_t i = 0; i < recorded.size(); ++i)
            playback[i]->setValueNotifyingHost (recorded[i]->getValue());
        runOneBlock (*played);
        EXPECT_EQ (valuesOf (*played), valuesOf (*project));
        EXPECT_EQ (saveState (*played).toString(), state.toString());
    }
}

namespace
{
int xErrors = 0;

int countXError (Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

// Why the real pointer and keys cannot be had, or null: they take xdotool and an X server of the
// test's own (HOST_TEST_OWN_DISPLAY), where no other test's window takes them.
const char* whyNoRealPointer()
{
    if (std::getenv ("HOST_TEST_OWN_DISPLAY") == nullptr || std::getenv ("DISPLAY") == nullptr)
        return "needs an X display of its own";
    if (std::system ("command -v xdotool >/dev/null") != 0)
        return "xdotool is missing";
    return nullptr;
}

// Runs the host's message loop, where both JUCE's and the plug-in's window events, timers and
// repaints are delivered, until the condition holds or the time is up.
bool pumpUntil (std::function<bool()> condition, std::chrono::milliseconds limit = std::chrono::seconds (20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}

void pumpFor (std::chrono::milliseconds duration)
{
    pumpUntil ([] { return false; }, duration);
}

// JUCE's LV2 host embeds the plug-in's view in a window of its own that it leaves at 1 x 1,
// which shows nothing of the view: every such window inside the host's is sized to the editor.
void fitEmbeddedViews (juce::Component& hostWindow, Display* display)
{
    const auto hostId = (Window) hostWindow.getPeer()->getNativeHandle();
    const auto isInside = [&] (Window w)
    {
        for (;;)
        {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, w, &root, &parent, &children, &count) == 0)
                return false;
            if (children != nullptr)
                XFree (children);
            if (parent == hostId)
                return true;
            if (parent == root || parent == 0)
                return false;
            w = parent;
        }
    };

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* view = desktop.getComponent (i); view != &hostWindow && view->getPeer() != nullptr)
            if (isInside ((Window) view->getPeer()->getNativeHandle()))
                view->setSize (hostWindow.getWidth(), hostWindow.getHeight());
}

// A host's plug-in window: a top-level window that holds the editor and follows its size.
struct PluginWindow : juce::Component
{
    explicit PluginWindow (juce::AudioProcessorEditor* editorToShow) : editor (editorToShow)
    {
        setOpaque (true);
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
    }

    ~PluginWindow() override { editor.reset(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    void childBoundsChanged (juce::Component*) override { setSize (editor->getWidth(), editor->getHeight()); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

// Every window inside a top-level one: among them the windows that JUCE's LV2 host embeds (its
// XEmbedComponents' clients), the plug-in's view and the host's own view holding it.
std::vector<Window> windowsInside (Display* display, Window top)
{
    std::vector<Window> inside, pending { top };
    while (! pending.empty())
    {
        const auto w = pending.back();
        pending.pop_back();
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, w, &root, &parent, &children, &count) == 0)
            continue;
        inside.insert (inside.end(), children, children + count);
        pending.insert (pending.end(), children, children + count);
        if (children != nullptr)
            XFree (children);
    }
    return inside;
}

// Runs a test's body in a process of its own (a death test's, which runs the test anew) that ends
// as soon as the body returns, without turning the message loop again: see
// OpensItsFaceInAWindowAndFollowsTheHostsSize for why a plug-in window's last steps need one.
void inAProcessOfItsOwn (const std::function<void()>& body)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const auto run = [&]
    {
        body();

        // A death test's process reports nothing itself: its failures go out with its stderr.
        const auto& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
        for (int i = 0; i < result.total_part_count(); ++i)
            if (const auto& part = result.GetTestPartResult (i); part.failed())
                std::fprintf (stderr, "%s:%d: %s\n", part.file_name() != nullptr ? part.file_name() : "?",
                              part.line_number(), part.message());
        std::fflush (stderr);
        std::_Exit (::testing::Test::HasFailure() ? 1 : 0);
    };
    EXPECT_EXIT (run(), ::testing::ExitedWithCode (0), "") << "its failures are above";
}

// The plug-in's face in a real window on the test run's X server, as a host shows it. The
// window is drawn off screen, so that it can be read back whatever other tests' windows cover.
//
// The window lives in a process of its own (a death test's, which runs this test anew), which
// deletes the editor as the last thing it does and ends without running the message loop again.
// JUCE 7.0.5's LV2 host embeds the plug-in's view in an XEmbedComponent that does not resize to
// the window it embeds; for such a component every ConfigureNotify of the embedded window queues
// MessageManager::callAsync with a raw `this` (juce_linux_XEmbedComponent.cpp, handleX11Event).
// One still queued when the editor is deleted runs on the freed component at the next turn of
// the loop: a crash, here or in a later test of the same process. The plug-in resizes its window
// from its own message thread, so no moment can be known when none is queued; a process that
// never turns the loop after the deletion never runs one. (A SafePointer in that call would mend
// it in JUCE.) The last step resizes the windows inside the host's from outside and deletes the
// editor with such calls queued: a loop turned after the deletion crashes every time, not now
// and then.
TEST_P (HostedPlugin, OpensItsFaceInAWindowAndFollowsTheHostsSize)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";
    const auto reference = facecheck::readPpm (TARNWICK_FACE_REFERENCE);
    ASSERT_EQ (reference.width, 634) << TARNWICK_FACE_REFERENCE;

    const auto showTheFace = [&]
    {
        Display* display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        facecheck::internWindowManagerAtoms (display);
        xErrors = 0;
        XSetErrorHandler (countXError);
        int eventBase = 0, errorBase = 0;
        ASSERT_TRUE (XCompositeQueryExtension (display, &eventBase, &errorBase));

        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->hasEditor());
        {
            PluginWindow window (plugin->createEditorIfNeeded());
            ASSERT_NE (window.editor, nullptr);
            auto& editor = *window.editor;

            window.addToDesktop (0);
            ASSERT_NE (window.getPeer(), nullptr);
            const auto xWindow = (Window) window.getPeer()->getNativeHandle();
            XCompositeRedirectWindow (display, xWindow, CompositeRedirectAutomatic);
            XSync (display, False);
            window.setVisible (true);

            // What the window shows once the plug-in has painted, or what it last showed when
            // the time ran out.
            const auto faceShownAt = [&] (int width, int height)
            {
                auto shown = testing::AssertionFailure()
                             << "the editor is " << editor.getWidth() << " x " << editor.getHeight();
                pumpUntil (
                    [&]
                    {
                        if (editor.getWidth() != width || editor.getHeight() != height)
                            return false;
                        fitEmbeddedViews (window, display);
                        XSync (display, False);
                        shown = facecheck::showsTheFace (facecheck::readWindow (display, xWindow, width, height),
                                                         reference);
                        return (bool) shown;
                    });
                return shown;
            };

            EXPECT_TRUE (pumpUntil ([&] { return editor.getWidth() == 634 && editor.getHeight() == 840; }))
                << editor.getWidth() << " x " << editor.getHeight();
            EXPECT_TRUE (faceShownAt (634, 840));

            // The host resizes the window: the plug-in's view follows and paints the face at that size.
            editor.setSize (1268, 1680);
            EXPECT_EQ (window.getWidth(), 1268);
            EXPECT_TRUE (faceShownAt (1268, 1680));

            // A window may go between the query and the resize: not the plug-in's error.
            const int errorsBefore = xErrors;
            for (const auto inside : windowsInside (display, xWindow))
                XResizeWindow (display, inside, 600, 800);
            XSync (display, False);
            xErrors = errorsBefore;
            juce::dispatchNextMessageOnSystemQueue (true);
        }
        plugin.reset();
        XSync (display, False);
        EXPECT_EQ (xErrors, 0);
        XCloseDisplay (display);
    };

    inAProcessOfItsOwn (showTheFace);
}

// The keyboard in the host's window, with the real pointer and keys (xdotool) on an X server of
// its own (HOST_TEST_OWN_DISPLAY), the host's window holding the X focus: each Right turns the
// knob last clicked, a click on a switch leaves the keyboard on the knob clicked before it (or,
// clicked first, on no control), and Tab moves on from there.
TEST_P (HostedPlugin, EachRightTurnsTheKnobLastClicked)
{
    if (const auto* why = whyNoRealPointer())
        GTEST_SKIP() << why;

    // Its window closes in a process of its own, as the face's window test's does.
    inAProcessOfItsOwn ([&] { turnTheKnobsLastClicked(); });
}

void HostedPlugin::turnTheKnobsLastClicked()
{
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    facecheck::internWindowManagerAtoms (display);
    XSetErrorHandler (countXError);
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    {
        PluginWindow window (plugin->createEditorIfNeeded());
        ASSERT_NE (window.editor, nullptr);
        window.addToDesktop (0);
        window.setVisible (true);
        ASSERT_TRUE (pumpUntil ([&] { return window.editor->getWidth() == 634 && window.getPeer() != nullptr; }));
        const auto xWindow = (Window) window.getPeer()->getNativeHandle();
        const auto settle = [&]
        {
            pumpFor (std::chrono::milliseconds (300));
            fitEmbeddedViews (window, display);
            XSync (display, False);
            pumpFor (std::chrono::milliseconds (100));
        };
        settle();
        XSetInputFocus (display, xWindow, RevertToParent, CurrentTime);
        XSync (display, False);
        settle();

        const auto xdotool = [&] (const std::string& command)
        {
            ASSERT_EQ (std::system (("xdotool " + command).c_str()), 0) << command;
            settle();
        };
        const auto values = [&]
        {
            std::map<juce::String, float> all;
            runOneBlock (*plugin);
            pumpFor (std::chrono::milliseconds (50));
            for (auto* parameter : ourParameters (*plugin))
                all[parameter->getName (100)] = parameter->getValue();
            return all;
        };
        const auto rightTurns = [&]
        {
            const auto before = values();
            xdotool ("key Right");
            juce::StringArray turned;
            for (const auto& [name, value] : values())
                if (value != before.at (name))
                    turned.add (name);
            return turned.joinIntoString (" ").toStdString();
        };
        clicksequence::expectEachRightTurnsTheKnobLastClicked (xdotool, rightTurns);

        window.setVisible (false);
        pumpFor (std::chrono::milliseconds (50));
    }
    plugin.reset();
    XCloseDisplay (display);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::ValuesIn (formats()),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
// What a host hears of its plug-in between two points: values and gestures, by parameter.
struct HeardEdits : juce::AudioProcessorListener
{
    std::map<int, int> values;
    int gestures = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++values[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }
};
} // namespace

// A project opened is no edit: the VST3 tells its host of no change when it is made or its state
// restored, then or later, so no session turns dirty and no automation is written. (During a
// restore JUCE's host reads every value back itself and tells its listeners, twice: after the
// component's state, and when the plug-in announces that its values changed. An edit the
// plug-in sent would come on top.)
TEST (Vst3Host, NeitherANewInstanceNorARestoreTellsTheHostOfAnEdit)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, TARNWICK_VST3_BUNDLE);
    ASSERT_FALSE (types.isEmpty());

    const auto make = [&]
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    };

    auto saving = make();
    ASSERT_NE (saving, nullptr);
    for (auto* parameter : saving->getParameters())
        parameter->setValueNotifyingHost (0.37f);
    juce::MemoryBlock state;
    saving->getStateInformation (state);

    auto loaded = make();
    ASSERT_NE (loaded, nullptr);
    HeardEdits heard;
    loaded->addListener (&heard);
    const auto runAWhile = [&]
    {
        loaded->prepareToPlay (48000.0, 512);
        for (int block = 0; block < 4; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            loaded->processBlock (buffer, midi);
            pumpFor (std::chrono::milliseconds (50));
        }
    };

    runAWhile();
    EXPECT_TRUE (heard.values.empty()) << "on load";
    EXPECT_EQ (heard.gestures, 0);

    loaded->setStateInformation (state.getData(), (int) state.getSize());
    for (const auto& [index, count] : heard.values)
        EXPECT_LE (count, 2) << "parameter " << index << " during the restore";
    heard.values.clear();
    runAWhile();
    EXPECT_TRUE (heard.values.empty()) << "after the restore";
    EXPECT_EQ (heard.gestures, 0);
    EXPECT_EQ (loaded->getParameters()[2]->getValue(), saving->getParameters()[2]->getValue());
    loaded->removeListener (&heard);
}

namespace
{
// What a host hears of one parameter, in order: 'b' a gesture's begin, 'v' a value, 'e' its end.
// Values in a row count as one.
struct HeardSequence : juce::AudioProcessorListener
{
    explicit HeardSequence (int indexToHear) : index (indexToHear) {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float) override
    {
        if (i == index && (heard.empty() || heard.back() != 'v'))
            heard += 'v';
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override
    {
        if (i == index)
            heard += 'b';
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override
    {
        if (i == index)
            heard += 'e';
    }

    const int index;
    std::string heard;
};

// The face's edits as the host hears them, for the formats whose hosts take gestures as edits.
class HostedFaceEdits : public HostedPlugin
{
protected:
    void dragAndTurnDrive();
};
} // namespace

// An edit made in the face, by a drag or by a key, reaches the host as an edit: a gesture's
// begin, the value, the gesture's end, which a host takes as a change to its project (and as one
// undoable step). A value without its gesture would pass for automation. With the real pointer
// and keys (xdotool) on an X server of its own (HOST_TEST_OWN_DISPLAY).
TEST_P (HostedFaceEdits, ADragOrAKeyReachesTheHostAsOneGesture)
{
    if (const auto* why = whyNoRealPointer())
        GTEST_SKIP() << why;

    inAProcessOfItsOwn ([&] { dragAndTurnDrive(); });
}

void HostedFaceEdits::dragAndTurnDrive()
{
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    XSetErrorHandler (countXError);
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    auto* drive = parameterNamed (*plugin, "Drive");
    ASSERT_NE (drive, nullptr);
    HeardSequence host (drive->getParameterIndex());
    plugin->addListener (&host);
    {
        PluginWindow window (plugin->createEditorIfNeeded());
        ASSERT_NE (window.editor, nullptr);
        window.addToDesktop (0);
        window.setVisible (true);
        ASSERT_TRUE (pumpUntil ([&] { return window.editor->getWidth() == 634 && window.getPeer() != nullptr; }));
        const auto settle = [&]
        {
            pumpFor (std::chrono::milliseconds (300));
            XSync (display, False);
            pumpFor (std::chrono::milliseconds (100));
        };
        settle();
        XSetInputFocus (display, (Window) window.getPeer()->getNativeHandle(), RevertToParent, CurrentTime);
        XSync (display, False);
        settle();
        const auto xdotool = [&] (const std::string& command)
        {
            ASSERT_EQ (std::system (("xdotool " + command).c_str()), 0) << command;
            settle();
        };
        EXPECT_EQ (host.heard, "") << "opening the face";

        const float before = drive->getValue();
        xdotool ("mousemove " + clicksequence::drive + " mousedown 1 mousemove 218 229 mousemove 218 209 mouseup 1");
        const float dragged = drive->getValue();
        EXPECT_GT (dragged, before);
        EXPECT_EQ (host.heard, "bve") << "a drag";

        host.heard.clear();
        xdotool ("key Right");
        EXPECT_GT (drive->getValue(), dragged);
        EXPECT_EQ (host.heard, "bve") << "Right";

        window.setVisible (false);
        pumpFor (std::chrono::milliseconds (50));
    }
    plugin->removeListener (&host);
    plugin.reset();
    XCloseDisplay (display);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedFaceEdits, ::testing::Values (formats()[0]),
                          [] (const auto& info) { return std::string (info.param.name); });
