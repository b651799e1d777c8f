#include "FaceFixture.h"
#include "processor/dsp/OrderIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarnwick;

namespace
{
using facetest::Face;
using Order = std::array<int, 5>;

constexpr int drive = 0, filters = 1, gate = 2, eq = 3, compressor = 4;

// Every begin, write and end of a gesture on one parameter, in the order they came.
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    explicit GestureLog (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureLog() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float value) override
    {
        events.add ("write " + juce::String (juce::roundToInt (parameter.convertFrom0to1 (value))));
    }

    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }

    juce::RangedAudioParameter& parameter;
    juce::StringArray events;
};

// A shown face, the strip's grips worked as a mouse and a keyboard would.
struct Strip
{
    explicit Strip (int orderIndex = 0, int width = 634, int height = 840) : face (orderIndex)
    {
        face.editor->setSize (width, height);
        face.show();
    }

    TarnwickEditor& editor() const { return *face.editor; }
    DragHandle& grip (int section) const { return editor().plates[static_cast<size_t> (section)]->handle; }

    // The middle of a section's grip, in editor pixels.
    juce::Point<int> gripCentre (int section) const
    {
        auto& handle = grip (section);
        return editor().getLocalPoint (&handle, handle.getLocalBounds().getCentre());
    }

    // The pointer through the window, as the system delivers it: pressed at the middle of a grip,
    // moved by dy editor pixels, let go.
    void press (int section)
    {
        pressPoint = gripCentre (section);
        face.press (at = pressPoint.toFloat());
    }

    void moveBy (int dy)
    {
        face.pointer (at = pressPoint.translated (0, dy).toFloat(), juce::ModifierKeys::leftButtonModifier);
    }

    void release() { face.release (at); }

    void drag (int section, int dy)
    {
        press (section);
        for (int step = 1; step <= 4; ++step)
            moveBy (dy * step / 4);
        release();
    }

    bool key (int section, int keyCode, juce::ModifierKeys mods = {})
    {
        return grip (section).keyPressed (juce::KeyPress (keyCode, mods, 0));
    }

    int order() const { return juce::roundToInt (face.parameterValue ("order")); }
    float height (int section) const { return editor().plateHeights[static_cast<size_t> (section)]; }
    float scale() const { return editor().designScale(); }

    // Ticks until nothing glides any more.
    void settle()
    {
        for (int i = 0; i < 100 && editor().plateY != editor().plateTargetY; ++i)
            face.tick (16.0);
    }

    Face face;
    juce::Point<int> pressPoint;
    juce::Point<float> at;
};

// Drive is dragged down over the plates below it, at twice the design size so that half design
// pixels can be reached. The gap whose top edge is nearest the plate's top wins; on a tie the
// upper one. The plate never goes above the bay and at most 12 design pixels past its bottom.
TEST (StripReorder, DraggingDriveDownPicksTheNearestGap)
{
    Strip strip (0, 1268, 1680);
    const float top = strip.editor().bayTop;
    const float hFilters = strip.height (filters), hGate = strip.height (gate);
    const float lowest = strip.editor().bayBottom - strip.height (drive) + 12.0f;

    const struct
    {
        float designDy;
        Order shown;
        float dragY;
    } cases[] = {
        { 0.0f, { 0, 1, 2, 3, 4 }, top },
        { hFilters / 2.0f, { 0, 1, 2, 3, 4 }, top + hFilters / 2.0f },
        { hFilters / 2.0f + 0.5f, { 1, 0, 2, 3, 4 }, top + hFilters / 2.0f + 0.5f },
        { hFilters + hGate / 2.0f + 0.5f, { 1, 2, 0, 3, 4 }, top + hFilters + hGate / 2.0f + 0.5f },
        { -300.0f, { 0, 1, 2, 3, 4 }, top },
        { 3000.0f, { 1, 2, 3, 4, 0 }, lowest },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.designDy);
        strip.press (drive);
        strip.moveBy (juce::roundToInt (c.designDy * strip.scale()));

        EXPECT_EQ (strip.editor().shownOrder, c.shown);
        EXPECT_FLOAT_EQ (strip.editor().dragY, c.dragY);
        EXPECT_EQ (strip.editor().plates[drive]->getY(), juce::roundToInt (c.dragY * strip.scale()));
        EXPECT_EQ (strip.editor().stripOrder, (Order { 0, 1, 2, 3, 4 })) << "nothing is taken before the release";

        strip.key (drive, juce::KeyPress::escapeKey);
        strip.settle();
    }
}

// A release that changes the order writes it once inside one gesture and says so; one over the
// plate's own gap writes and says nothing, and the plate glides home from where it was dropped.
TEST (StripReorder, AReleaseWritesTheOrderOnceOrNotAtAll)
{
    const Order comesFirst { 3, 2, 1, 0, 4 };
    const struct
    {
        int startIndex, section, designDy, written;
        const char* announced;
    } cases[] = {
        { 0, drive, 60, 24, "Drive moved to position 2: Filters, Drive, Gate, EQ, Compressor" },
        { permutationToOrder (comesFirst), compressor, -900, 119,
          "Compressor moved to position 1: Compressor, EQ, Gate, Filters, Drive" },
        { 0, drive, 30, -1, "" },
        { 0, gate, -35, -1, "" },
        { 0, drive, 0, -1, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.section) + " by " + juce::String (c.designDy));
        Strip strip (c.startIndex);
        GestureLog log (*strip.editor().orderParam);
        const auto before = strip.editor().stripOrder;

        strip.drag (c.section, c.designDy);

        if (c.written >= 0)
        {
            EXPECT_EQ (log.events, juce::StringArray ("begin", "write " + juce::String (c.written), "end"));
            EXPECT_EQ (strip.order(), c.written);
            EXPECT_EQ (strip.editor().orderIndex, c.written);
            EXPECT_EQ (strip.editor().stripOrder, orderToPermutation (c.written));
        }
        else
        {
            EXPECT_TRUE (log.events.isEmpty()) << log.events.joinIntoString (", ").toStdString();
            EXPECT_EQ (strip.editor().stripOrder, before);
            const auto k = static_cast<size_t> (c.section);
            EXPECT_FLOAT_EQ (strip.editor().plateY[k], strip.editor().plateTargetY[k] + static_cast<float> (c.designDy))
                << "the plate glides on from where it was dropped";
        }

        EXPECT_EQ (strip.editor().lastAnnouncement, juce::String (c.announced));
        EXPECT_EQ (strip.editor().shownOrder, strip.editor().stripOrder);
        EXPECT_EQ (strip.editor().dragSection, -1);
        EXPECT_TRUE (strip.editor().shadowArea.isEmpty());

        // The tick takes the editor's own write for no change from outside.
        strip.settle();
        EXPECT_EQ (strip.editor().stripOrder, c.written >= 0 ? orderToPermutation (c.written) : before);
        EXPECT_EQ (strip.editor().plateY, strip.editor().plateTargetY);
        EXPECT_EQ (log.events.size(), c.written >= 0 ? 3 : 0);
    }
}

// Each order writes its own rank, the order index the processor decodes.
TEST (StripReorder, CommittedOrdersWriteTheirIndex)
{
    const struct
    {
        Order order;
        int index;
    } cases[] = {
        { { 1, 0, 2, 3, 4 }, 24 }, { { 4, 3, 2, 1, 0 }, 119 }, { { 0, 1, 2, 4, 3 }, 1 }, { { 2, 4, 0, 3, 1 }, 67 }
    };

    for (const auto& c : cases)
    {
        Strip strip;
        GestureLog log (*strip.editor().orderParam);
        strip.editor().commitOrder (c.order);
        EXPECT_EQ (log.events, juce::StringArray ("begin", "write " + juce::String (c.index), "end"));
        EXPECT_EQ (orderToPermutation (c.index), c.order);
    }
}

// A press and release that moves nothing keeps what the host wrote while the button was down.
TEST (StripReorder, AClickOnAGripKeepsTheHostsOrder)
{
    Strip strip;
    strip.press (drive);
    strip.moveBy (3);
    strip.face.setParameter ("order", 119.0f);
    strip.face.tick (16.0);

    GestureLog log (*strip.editor().orderParam);
    strip.release();

    EXPECT_TRUE (log.events.isEmpty()) << log.events.joinIntoString (", ").toStdString();
    EXPECT_EQ (strip.order(), 119);
    EXPECT_EQ (strip.editor().shownOrder, (Order { 4, 3, 2, 1, 0 }));
    EXPECT_TRUE (strip.editor().lastAnnouncement.isEmpty());

    strip.settle();
    EXPECT_EQ (strip.editor().plates[compressor]->getY(), juce::roundToInt (strip.editor().bayTop));
}

// The host moves "order" while a plate is held: the strip takes it, the proposal on screen
// stays, and the release then writes what the user shows.
TEST (StripReorder, AHostChangeDuringADragWaitsForTheRelease)
{
    Strip strip;
    strip.press (drive);
    strip.moveBy (60);
    const auto targets = strip.editor().plateTargetY;

    strip.face.setParameter ("order", 119.0f);
    strip.face.tick (16.0);

    EXPECT_EQ (strip.editor().orderIndex, 119);
    EXPECT_EQ (strip.editor().stripOrder, (Order { 4, 3, 2, 1, 0 }));
    EXPECT_EQ (strip.editor().shownOrder, (Order { 1, 0, 2, 3, 4 }));
    EXPECT_EQ (strip.editor().plateTargetY, targets);

    strip.release();
    EXPECT_EQ (strip.order(), 24);
}

// Escape during a drag puts the strip back and writes nothing; without a drag it goes on to
// whoever wants it.
TEST (StripReorder, EscapeCancelsADragAndIsPassedOnWithout)
{
    Strip strip;
    GestureLog log (*strip.editor().orderParam);

    strip.press (drive);
    strip.moveBy (200);
    ASSERT_NE (strip.editor().shownOrder, strip.editor().stripOrder);

    EXPECT_TRUE (strip.key (drive, juce::KeyPress::escapeKey));
    EXPECT_EQ (strip.editor().dragSection, -1);
    EXPECT_EQ (strip.editor().shownOrder, (Order { 0, 1, 2, 3, 4 }));
    EXPECT_EQ (strip.editor().plateTargetY[drive], strip.editor().bayTop);

    strip.release();
    EXPECT_TRUE (log.events.isEmpty());
    EXPECT_TRUE (strip.editor().lastAnnouncement.isEmpty());
    EXPECT_FALSE (strip.key (drive, juce::KeyPress::escapeKey));
}

// Up and Down on a focused grip move its section one place and keep the focus on it; the ends
// of the strip stop them; during a drag they are taken and do nothing; with a modifier they are
// someone else's.
TEST (StripReorder, ArrowKeysMoveTheFocusedSection)
{
    const juce::ModifierKeys none, shift (juce::ModifierKeys::shiftModifier), ctrl (juce::ModifierKeys::ctrlModifier),
        alt (juce::ModifierKeys::altModifier);

    const struct
    {
        int section, keyCode;
        juce::ModifierKeys mods;
        bool dragging, consumed;
        int written;
        const char* announced;
    } cases[] = {
        { drive, juce::KeyPress::downKey, none, false, true, 24,
          "Drive moved to position 2: Filters, Drive, Gate, EQ, Compressor" },
        { eq, juce::KeyPress::upKey, none, false, true, 2,
          "EQ moved to position 3: Drive, Filters, EQ, Gate, Compressor" },
        { drive, juce::KeyPress::upKey, none, false, true, -1, "" },
        { compressor, juce::KeyPress::downKey, none, false, true, -1, "" },
        { gate, juce::KeyPress::upKey, none, true, true, -1, "" },
        { gate, juce::KeyPress::downKey, none, true, true, -1, "" },
        { gate, juce::KeyPress::upKey, shift, false, false, -1, "" },
        { gate, juce::KeyPress::downKey, ctrl, false, false, -1, "" },
        { gate, juce::KeyPress::downKey, alt, false, false, -1, "" },
        { gate, juce::KeyPress::leftKey, none, false, false, -1, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.section) + " key " + juce::String (c.keyCode));
        Strip strip;
        auto& grip = strip.grip (c.section);
        grip.grabKeyboardFocus();
        ASSERT_TRUE (grip.hasKeyboardFocus (false));

        if (c.dragging)
            strip.press (c.section);

        GestureLog log (*strip.editor().orderParam);
        EXPECT_EQ (strip.key (c.section, c.keyCode, c.mods), c.consumed);
        EXPECT_EQ (log.events.size(), c.written >= 0 ? 3 : 0);
        EXPECT_EQ (strip.order(), c.written >= 0 ? c.written : 0);
        EXPECT_EQ (strip.editor().lastAnnouncement, juce::String (c.announced));
        EXPECT_TRUE (grip.hasKeyboardFocus (false));
        EXPECT_TRUE (grip.showFocusRing) << "any key shows the ring";
    }
}

// A mouse press takes the focus for the drag and gives it back after, unless the grip had it.
TEST (StripReorder, AGripKeepsTheFocusOnlyIfItHadIt)
{
    Strip strip;
    strip.drag (gate, 0);
    EXPECT_FALSE (strip.grip (gate).hasKeyboardFocus (false));

    strip.grip (gate).grabKeyboardFocus();
    strip.drag (gate, 0);
    EXPECT_TRUE (strip.grip (gate).hasKeyboardFocus (false));
}

// To a screen reader a grip is a slider holding its section's place, 1 to 5.
TEST (StripReorder, AGripsAccessibleValueIsItsPlace)
{
    Strip strip;
    const auto value = [&strip] (int section) -> juce::AccessibilityValueInterface&
    {
        auto* handler = strip.grip (section).getAccessibilityHandler();
        EXPECT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
        return *handler->getValueInterface();
    };

    EXPECT_DOUBLE_EQ (value (gate).getCurrentValue(), 3.0);
    EXPECT_EQ (value (gate).getCurrentValueAsString(), "position 3 of 5");
    EXPECT_FALSE (value (gate).isReadOnly());
    EXPECT_DOUBLE_EQ (value (gate).getRange().getMinimumValue(), 1.0);
    EXPECT_DOUBLE_EQ (value (gate).getRange().getMaximumValue(), 5.0);
    EXPECT_DOUBLE_EQ (value (gate).getRange().getInterval(), 1.0);

    const struct
    {
        const char* how;
        std::function<void (juce::AccessibilityValueInterface&)> set;
        int place;
    } cases[] = {
        { "4.6", [] (auto& v) { v.setValue (4.6); }, 5 },
        { "text 2", [] (auto& v) { v.setValueAsString ("2"); }, 2 },
        { "its own text", [] (auto& v) { v.setValueAsString ("position 4 of 5"); }, 4 },
        { "above the top", [] (auto& v) { v.setValue (-7.0); }, 1 },
        { "a long number", [] (auto& v) { v.setValueAsString ("99999999999999999999"); }, 5 },
        { "no number", [] (auto& v) { v.setValueAsString ("top"); }, 3 },
        { "not a number", [] (auto& v) { v.setValue (std::numeric_limits<double>::quiet_NaN()); }, 3 },
        { "infinity", [] (auto& v) { v.setValue (std::numeric_limits<double>::infinity()); }, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        Strip fresh;
        auto* handler = fresh.grip (gate).getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        c.set (*handler->getValueInterface());
        EXPECT_EQ (fresh.editor().positionOf (gate), c.place - 1);
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(),
                   "position " + juce::String (c.place) + " of 5");
    }
}

// A plate dropped mid-air glides on from there; grabbed again before it arrives, it is taken
// where it is shown, without a jump.
TEST (StripReorder, APlateIsCaughtWhereItIsShown)
{
    Strip strip;
    strip.press (drive);
    strip.moveBy (150);
    strip.release();
    strip.face.tick (16.0);

    auto& plate = *strip.editor().plates[drive];
    const float shownY = strip.editor().plateY[drive];
    ASSERT_NE (shownY, strip.editor().plateTargetY[drive]);
    const auto bounds = plate.getBounds();

    strip.press (drive);
    EXPECT_FLOAT_EQ (strip.editor().dragY, shownY);
    EXPECT_EQ (plate.getBounds(), bounds);
    EXPECT_FLOAT_EQ (plate.currentY, shownY);

    strip.moveBy (10);
    EXPECT_FLOAT_EQ (strip.editor().dragY, shownY + 10.0f);
    strip.release();
}

// What is repainted for the shadow holds every pixel the shadow paints, at any scale, so a moving
// plate leaves no shadow behind.
TEST (StripReorder, TheShadowsRepaintCoversTheShadow)
{
    const struct
    {
        int width, height;
    } sizes[] = { { 634, 840 }, { 1268, 1680 }, { 1000, 900 } };

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size.width);
        Strip strip (0, size.width, size.height);
        strip.press (gate);
        strip.moveBy (37);

        juce::Image shadow (juce::Image::ARGB, size.width, size.height, true);
        {
            juce::Graphics g (shadow);
            strip.editor().paintDragShadow (g);
        }

        juce::Rectangle<int> painted;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                if (shadow.getPixelAt (x, y).getAlpha() > 0)
                    painted = painted.getUnion ({ x, y, 1, 1 });

        const auto plate = strip.editor().plates[gate]->getBounds();
        ASSERT_FALSE (painted.isEmpty());
        EXPECT_GT (painted.getBottom(), plate.getBottom() + juce::roundToInt (10.0f * strip.scale()))
            << "the shadow hangs below the plate's own margin";
        EXPECT_TRUE (strip.editor().shadowArea.contains (painted))
            << strip.editor().shadowArea.toString() << " misses " << painted.toString();

        strip.release();
    }
}

// Whatever the face commits is the order the processor's strip runs in.
TEST (StripReorder, TheProcessorRunsTheOrderTheFaceCommits)
{
    Strip strip;
    auto& processor = strip.face.processor;
    strip.face.setParameter ("drive_in", 1.0f);
    strip.face.setParameter ("eq_in", 1.0f);
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    const auto run = [&]
    {
        for (int block = 0; block < 10; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    };

    strip.drag (drive, 60);
    run();
    EXPECT_EQ (processor.getEngine().heardStrip().permutation, (Order { 1, 0, 2, 3, 4 }));
    EXPECT_EQ (processor.getEngine().heardStrip().orderIndex, 24);

    strip.grip (compressor).grabKeyboardFocus();
    for (int k = 0; k < 4; ++k)
        strip.key (compressor, juce::KeyPress::upKey);
    run();
    EXPECT_EQ (processor.getEngine().heardStrip().permutation, (Order { 4, 1, 0, 2, 3 }));
    EXPECT_FALSE (processor.getEngine().isCrossfading());

    processor.releaseResources();
}
} // namespace
