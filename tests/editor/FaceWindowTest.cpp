// The face in a real window on an X server, worked by the real pointer from outside the process:
// xdotool moves and presses the server's pointer, the server sends the window its events, and
// JUCE turns them into the grip's mouse calls. Run on an X server of its own (see CMakeLists.txt),
// so no other window lies over the face and no window manager moves it.
#include "FaceFixture.h"
#include "processor/plugin/TarnwickProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

using namespace tarnwick;

namespace
{
using facetest::runUntil;

// One xdotool command on the server's pointer; true when it ran and succeeded.
bool xdotool (const juce::StringArray& arguments)
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);

    juce::ChildProcess child;
    return child.start (command, juce::ChildProcess::wantStdErr) && child.waitForProcessToFinish (10000)
           && child.getExitCode() == 0;
}

juce::StringArray moveTo (juce::Point<int> p)
{
    return { "mousemove", juce::String (p.x), juce::String (p.y) };
}

// Drive's grip pulled down by the height of the Filters plate: Drive's top lands on the top of
// the second gap, below Filters, and the release writes the order 1, 0, 2, 3, 4, index 24.
TEST (FaceWindow, TheRealPointerDragsDriveBelowFilters)
{
    if (! facetest::xdotoolInstalled())
        GTEST_SKIP() << "xdotool is missing";
    facetest::forgiveXErrors();

    TarnwickProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> opened (processor.createEditor());
    auto* editor = dynamic_cast<TarnwickEditor*> (opened.get());
    ASSERT_NE (editor, nullptr);

    editor->setTopLeftPosition (40, 30);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    ASSERT_TRUE (runUntil ([editor] { return editor->isShowing() && editor->getPeer() != nullptr; }));

    auto& drive = facetest::plateOf (*editor, 0);
    auto& filters = facetest::plateOf (*editor, 1);
    auto& grip = drive.grip();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto from = displays.logicalToPhysical (grip.getScreenBounds().getCentre());
    const int dy = juce::roundToInt (filters.homeRect().getHeight() * editor->designScale());
    const auto to = from.translated (0, dy);

    // Each step waits for the face to have seen the one before, however slow the server.
    ASSERT_TRUE (xdotool (moveTo (from))) << "xdotool failed";
    ASSERT_TRUE (runUntil ([&grip] { return grip.isMouseOver(); })) << "the pointer never reached the grip";

    ASSERT_TRUE (xdotool ({ "mousedown", "1" }));
    ASSERT_TRUE (runUntil ([&grip] { return grip.hasKeyboardFocus (false); })) << "the press did not start a drag";

    ASSERT_TRUE (xdotool (moveTo (from.translated (0, dy / 2 + 1))));
    ASSERT_TRUE (xdotool (moveTo (to)));
    const float bayTop = drive.homeRect().getY();
    ASSERT_TRUE (runUntil ([&filters, bayTop] { return filters.shownY() == bayTop; }))
        << "the drag did not reach the gap below Filters";

    ASSERT_TRUE (xdotool ({ "mouseup", "1" }));
    auto* order = processor.parameters.getParameter ("order");
    ASSERT_TRUE (runUntil ([order] { return juce::roundToInt (order->convertFrom0to1 (order->getValue())) == 24; }))
        << "the release did not end the drag";
    EXPECT_EQ (editor->lastAnnouncement(), "Drive moved to position 2: Filters, Drive, Gate, EQ, Compressor");

    // The plates glide into the new order on the face's own timer.
    const float driveTarget = bayTop + filters.homeRect().getHeight();
    EXPECT_TRUE (runUntil ([&drive, driveTarget] { return drive.shownY() == driveTarget; }));
    EXPECT_LT (filters.getY(), drive.getY());

    editor->removeFromDesktop();
    opened.reset();
}
} // namespace
