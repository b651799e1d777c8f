// The face in a real window under a window manager, hidden and shown again from outside the
// process: xdotool asks the window manager to minimise or restore a window, or unmaps and maps
// it, as a desktop or a host does. Hidden, the face's timer only polls (TickPace::hiddenInterval);
// shown again, it animates. The face is tried in a window of its own, as the standalone opens it,
// and inside a host's window, as an embedded plug-in is, where JUCE alone does not see the host's
// window go. Run under openbox on an X server of its own (see CMakeLists.txt).
#include "FaceFixture.h"
#include "processor/plugin/TarnwickProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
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
    const auto& how = GetParam();
    facetest::forgiveXErrors();

    TarnwickProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> opened (processor.createEditor());
    auto* editor = dynamic_cast<TarnwickEditor*> (opened.get());
    ASSERT_NE (editor, nullptr);

    const int titled = juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar;
    juce::Component host;
    juce::Component* topLevel = editor;

    if (how.holder == Holder::hostWindow)
    {
        host.setBounds (40, 30, editor->getWidth(), editor->getHeight());
        host.addToDesktop (titled);
        host.setVisible (true);
        ASSERT_TRUE (runUntil ([&host] { return host.isShowing() && host.getPeer() != nullptr; }));

        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0, host.getWindowHandle());
        topLevel = &host;
    }
    else
    {
        editor->setTopLeftPosition (40, 30);
        editor->addToDesktop (titled);
    }

    editor->setVisible (true);
    const auto animating = [editor] { return editor->animationInterval() != TickPace::hiddenInterval; };
    const auto polling = [editor] { return editor->animationInterval() == TickPace::hiddenInterval; };
    ASSERT_TRUE (runUntil (animating)) << "the face never started to animate";

    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (xdotool (how.hide, *topLevel)) << "xdotool is missing or failed: run tools/install-deps";
        ASSERT_TRUE (runUntil (polling)) << how.name << ": still animating while hidden, round " << round;

        ASSERT_TRUE (xdotool (how.show, *topLevel));
        ASSERT_TRUE (runUntil (animating)) << how.name << ": still polling when shown again, round " << round;
    }

    editor->removeFromDesktop();
    opened.reset();
    host.removeFromDesktop();
}

INSTANTIATE_TEST_SUITE_P (
    Windows, FaceHidden,
    ::testing::Values (HideAndShow { "ownMinimised", Holder::ownWindow, "windowminimize", "windowactivate" },
                       HideAndShow { "ownUnmapped", Holder::ownWindow, "windowunmap", "windowmap" },
                       HideAndShow { "hostMinimised", Holder::hostWindow, "windowminimize", "windowactivate" },
                       HideAndShow { "hostUnmapped", Holder::hostWindow, "windowunmap", "windowmap" }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
