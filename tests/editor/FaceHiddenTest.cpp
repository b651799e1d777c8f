// The face in a real window under a window manager, hidden and shown again from outside the
// process: xdotool asks the window manager to minimise or restore a window, or unmaps and maps
// it, as a desktop or a host does; or another window is laid wholly over the face and taken away
// again. Hidden, the face's timer only polls (TickPace::hiddenInterval); shown again, or only
// partly covered, it animates. The face is tried in a window of its own, as the standalone opens
// it, and inside a host's window, as an embedded plug-in is, where JUCE alone does not see the
// host's window go. Run under openbox on an X server of its own (see CMakeLists.txt).
#include "FaceFixture.h"
#include "processor/plugin/TarnwickProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <ostream>

using namespace tarnwick;

namespace
{
using facetest::runUntil;

// One xdotool command on a window; true when it ran and succeeded.
bool xdotool (const juce::String& command, juce::Component& topLevel)
{
    const auto window = juce::String (
        static_cast<juce::uint64> (reinterpret_cast<juce::pointer_sized_uint> (topLevel.getPeer()->getNativeHandle())));

    juce::ChildProcess child;
    return child.start (juce::StringArray { "xdotool", command, window }, juce::ChildProcess::wantStdErr)
           && child.waitForProcessToFinish (10000) && child.getExitCode() == 0;
}

// Whoever holds the face's window.
enum class Holder
{
    ownWindow, // the face is the top-level window, as in the standalone
    hostWindow // the face's window sits inside a host's top-level window, as a plug-in's does
};

// A window that paints all of itself, as a host's does. A see-through one would get a visual with
// alpha, which the X server composites by itself and never reports as covered.
struct OpaqueWindow : juce::Component
{
    OpaqueWindow() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }
};

// The face in a window on screen, held as `holder` says, animating.
struct FaceOnScreen
{
    explicit FaceOnScreen (Holder holder)
    {
        facetest::forgiveXErrors();
        opened.reset (processor.createEditor());
        editor = dynamic_cast<TarnwickEditor*> (opened.get());

        if (editor == nullptr)
            return;

        const int titled = juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar;

        if (holder == Holder::hostWindow)
        {
            host.setBounds (40, 30, editor->getWidth(), editor->getHeight());
            host.addToDesktop (titled);
            host.setVisible (true);

            if (! runUntil ([this] { return host.isShowing() && host.getPeer() != nullptr; }))
                return;

            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0, host.getWindowHandle());
            topLevel = &host;
        }
        else
        {
            editor->setTopLeftPosition (40, 30);
            editor->addToDesktop (titled);
            topLevel = editor;
        }

        // The first window of a loaded machine waits on the window manager and on the art.
        editor->setVisible (true);
        started = runUntil (animating(), 30000);
        if (! started)
            why = juce::String ("the window system ")
                  + (WindowVisibility::askWindowSystem (*editor) ? "shows" : "does not show")
                  + " its window; the face ticks every " + juce::String (editor->animationInterval()) + " ms";
    }

    ~FaceOnScreen()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();

        opened.reset();
        host.removeFromDesktop();
    }

    std::function<bool()> animating() const
    {
        return [this] { return editor->animationInterval() != TickPace::hiddenInterval; };
    }

    std::function<bool()> polling() const
    {
        return [this] { return editor->animationInterval() == TickPace::hiddenInterval; };
    }

    TarnwickProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> opened;
    TarnwickEditor* editor = nullptr;
    OpaqueWindow host;
    juce::Component* topLevel = nullptr;
    bool started = false; // the face is in its window and animates
    juce::String why;     // and if not, what the window system says
};

struct HideAndShow
{
    const char* name;
    Holder holder;
    const char* hide; // the xdotool command on the top-level window that hides it
    const char* show; // and the one that shows it again
};

void PrintTo (const HideAndShow& how, std::ostream* out)
{
    *out << how.name;
}

class FaceHidden : public ::testing::TestWithParam<HideAndShow>
{};

TEST_P (FaceHidden, PollsWhileHiddenAndAnimatesWhenShownAgain)
{
    if (! facetest::xdotoolInstalled())
        GTEST_SKIP() << "xdotool is missing";
    const auto& how = GetParam();
    FaceOnScreen face (how.holder);
    ASSERT_NE (face.editor, nullptr);
    ASSERT_TRUE (face.started) << "the face never started to animate: " << face.why;

    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (xdotool (how.hide, *face.topLevel)) << "xdotool failed";
        ASSERT_TRUE (runUntil (face.polling())) << how.name << ": still animating while hidden, round " << round;

        ASSERT_TRUE (xdotool (how.show, *face.topLevel));
        ASSERT_TRUE (runUntil (face.animating())) << how.name << ": still polling when shown again, round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Windows, FaceHidden,
    ::testing::Values (HideAndShow { "ownMinimised", Holder::ownWindow, "windowminimize", "windowactivate" },
                       HideAndShow { "ownUnmapped", Holder::ownWindow, "windowunmap", "windowmap" },
                       HideAndShow { "hostMinimised", Holder::hostWindow, "windowminimize", "windowactivate" },
                       HideAndShow { "hostUnmapped", Holder::hostWindow, "windowunmap", "windowmap" }),
    [] (const auto& instance) { return std::string (instance.param.name); });

// How the window lying over the face stops covering all of it.
enum class Uncover
{
    movedAside, // the cover moves to lie over half of the face: partly covered, the face animates
    unmapped,   // the cover leaves the screen
    faceRaised  // the window manager raises the face's window over the cover
};

struct CoverAndUncover
{
    const char* name;
    Holder holder;
    Uncover uncover;
};

void PrintTo (const CoverAndUncover& how, std::ostream* out)
{
    *out << how.name;
}

class FaceCovered : public ::testing::TestWithParam<CoverAndUncover>
{};

TEST_P (FaceCovered, PollsWhileWhollyCoveredAndAnimatesWhenUncovered)
{
    if (! facetest::xdotoolInstalled())
        GTEST_SKIP() << "xdotool is missing";
    const auto& how = GetParam();
    FaceOnScreen face (how.holder);
    ASSERT_NE (face.editor, nullptr);
    ASSERT_TRUE (face.started) << "the face never started to animate: " << face.why;

    // A window without a frame, a margin bigger than the face's top-level all round, placed where
    // it asks; activating it puts it on top.
    const auto faceArea = face.topLevel->getScreenBounds();
    const auto over = faceArea.expanded (40);
    OpaqueWindow cover;
    cover.setBounds (over);
    cover.addToDesktop (0);

    for (int round = 0; round < 2; ++round)
    {
        cover.setBounds (over);
        cover.setVisible (true);
        ASSERT_TRUE (runUntil ([&cover] { return WindowVisibility::askWindowSystem (cover); }))
            << how.name << ": the cover never came on screen, round " << round;
        ASSERT_TRUE (xdotool ("windowactivate", cover)) << "xdotool failed";
        ASSERT_TRUE (runUntil (face.polling())) << how.name << ": still animating while covered, round " << round;

        switch (how.uncover)
        {
            case Uncover::movedAside: cover.setTopLeftPosition (faceArea.getCentreX(), over.getY()); break;
            case Uncover::unmapped: cover.setVisible (false); break;
            case Uncover::faceRaised: ASSERT_TRUE (xdotool ("windowactivate", *face.topLevel)); break;
        }

        ASSERT_TRUE (runUntil (face.animating())) << how.name << ": still polling when uncovered, round " << round;
    }

    cover.removeFromDesktop();
}

INSTANTIATE_TEST_SUITE_P (
    Windows, FaceCovered,
    ::testing::Values (CoverAndUncover { "ownCoverMovedAside", Holder::ownWindow, Uncover::movedAside },
                       CoverAndUncover { "ownCoverUnmapped", Holder::ownWindow, Uncover::unmapped },
                       CoverAndUncover { "ownFaceRaised", Holder::ownWindow, Uncover::faceRaised },
                       CoverAndUncover { "hostCoverMovedAside", Holder::hostWindow, Uncover::movedAside },
                       CoverAndUncover { "hostCoverUnmapped", Holder::hostWindow, Uncover::unmapped },
                       CoverAndUncover { "hostFaceRaised", Holder::hostWindow, Uncover::faceRaised }),
    [] (const auto& instance) { return std::string (instance.param.name); });
} // namespace
