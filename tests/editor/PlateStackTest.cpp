#include "FaceFixture.h"
#include "editor/PlateStack.h"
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

// The plate stack alone on a canvas in a window, its grips worked as a mouse and a keyboard
// would, on the hand-driven clock. The canvas shows the design letterboxed as the face does.
struct Strip
{
    explicit Strip (int orderIndex = 0, int width = 634, int height = 840)
    {
        auto* order = processor.parameters.getParameter ("order");
        order->setValueNotifyingHost (order->convertTo0to1 (static_cast<float> (orderIndex)));

        facetest::forgiveXErrors();
        canvas.setSize (width, height);
        const float s = std::min (static_cast<float> (width) / 634.0f, static_cast<float> (height) / 840.0f);
        const auto box = juce::Rectangle<int> (juce::roundToInt (634.0f * s), juce::roundToInt (840.0f * s))
                             .withCentre (canvas.getLocalBounds().getCentre());
        design.place (box, s);

        stack = std::make_unique<PlateStack> (design, clock, canvas, overlay, processor.parameters);
        canvas.addAndMakeVisible (overlay);
        overlay.setBounds (canvas.getLocalBounds());
        overlay.setInterceptsMouseClicks (false, false);
        stack->placePlates();
        canvas.addToDesktop (0);
        canvas.setVisible (true);
    }

    ~Strip() { stack.reset(); }

    DragHandle& grip (int section) const { return stack->plate (section).grip(); }
    SectionPlate& plate (int section) const { return stack->plate (section); }

    // The middle of a section's grip, in canvas pixels.
    juce::Point<int> gripCentre (int section) const
    {
        auto& handle = grip (section);
        return canvas.getLocalPoint (&handle, handle.getLocalBounds().getCentre());
    }

    // The pointer through the window, as the system delivers it: a position in canvas pixels
    // and the buttons held.
    void pointer (juce::Point<float> position, juce::ModifierKeys mods)
    {
        eventTime += 20;
        juce::ModifierKeys::currentModifiers = mods;
        canvas.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, eventTime);
    }

    // Pressed at the middle of a grip, moved by dy canvas pixels, let go.
    void press (int section)
    {
        pressPoint = gripCentre (section);
        at = pressPoint.toFloat();
        pointer (at, {});
        pointer (at, juce::ModifierKeys::leftButtonModifier);
    }

    void moveBy (int dy)
    {
        pointer (at = pressPoint.translated (0, dy).toFloat(), juce::ModifierKeys::leftButtonModifier);
    }

    void release() { pointer (at, {}); }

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

    void setOrder (int index)
    {
        auto* order = processor.parameters.getParameter ("order");
        order->setValueNotifyingHost (order->convertTo0to1 (static_cast<float> (index)));
    }

    juce::RangedAudioParameter& orderParameter() const { return *processor.parameters.getParameter ("order"); }

    int order() const
    {
        const auto& parameter = orderParameter();
        return juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue()));
    }

    float height (int section) const { return plate (section).homeRect().getHeight(); }
    float scale() const { return design.scale(); }

    // One tick of the face as far as the stack is concerned: the poll, then the glide.
    void tick (double milliseconds)
    {
        clock.advance (milliseconds);
        stack->pollOrder();
        stack->glidePlates (static_cast<float> (milliseconds * 0.001));
    }

    bool settled() const
    {
        for (int k = 0; k < 5; ++k)
            if (k != stack->draggedSection() && plate (k).shownY() != stack->targetY (k))
                return false;

        return true;
    }

    // Ticks until nothing glides any more.
    void settle()
    {
        for (int i = 0; i < 100 && ! settled(); ++i)
            tick (16.0);
    }

    tarnwick::TarnwickProcessor processor;
    facetest::TestClock clock;
    juce::Component canvas, overlay;
    ostrel::ArtBundle art;
    DesignSpace design { canvas, art };
    std::unique_ptr<PlateStack> stack;
    juce::Point<int> pressPoint;
    juce::Point<float> at;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

// Drive is dragged down over the plates below it, at twice the design size so that half design
// pixels can be reached. The gap whose top edge is nearest the plate's top wins; on a tie the
// upper one. The plate never goes above the bay and at most 12 design pixels past its bottom.
TEST (StripReorder, DraggingDriveDownPicksTheNearestGap)
{
    Strip strip (0, 1268, 1680);
    const float top = strip.stack->bay().getStart();
    const float hFilters = strip.height (filters), hGate = strip.height (gate);
    const float lowest = strip.stack->bay().getEnd() - strip.height (drive) + 12.0f;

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

        EXPECT_EQ (strip.stack->proposedOrder(), c.shown);
        EXPECT_FLOAT_EQ (strip.stack->draggedY(), c.dragY);
        EXPECT_EQ (strip.plate (drive).getY(), juce::roundToInt (c.dragY * strip.scale()));
        EXPECT_EQ (strip.stack->order(), (Order { 0, 1, 2, 3, 4 })) << "nothing is taken before the release";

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
        GestureLog log (strip.orderParameter());
        const auto before = strip.stack->order();

        strip.drag (c.section, c.designDy);

        if (c.written >= 0)
        {
            EXPECT_EQ (log.events, juce::StringArray ("begin", "write " + juce::String (c.written), "end"));
            EXPECT_EQ (strip.order(), c.written);
            EXPECT_EQ (strip.stack->order(), orderToPermutation (c.written));
        }
        else
        {
            EXPECT_TRUE (log.events.isEmpty()) << log.events.joinIntoString (", ").toStdString();
            EXPECT_EQ (strip.stack->order(), before);
            EXPECT_FLOAT_EQ (strip.plate (c.section).shownY(),
                             strip.stack->targetY (c.section) + static_cast<float> (c.designDy))
                << "the plate glides on from where it was dropped";
        }

        EXPECT_EQ (strip.stack->lastAnnouncement(), juce::String (c.announced));
        EXPECT_EQ (strip.stack->proposedOrder(), strip.stack->order());
        EXPECT_EQ (strip.stack->draggedSection(), -1);
        EXPECT_TRUE (strip.stack->dragShadowArea().isEmpty());

        // The tick takes the editor's own write for no change from outside.
        strip.settle();
        EXPECT_EQ (strip.stack->order(), c.written >= 0 ? orderToPermutation (c.written) : before);
        EXPECT_TRUE (strip.settled());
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
        GestureLog log (strip.orderParameter());
        for (int k = 0; k < 4; ++k)
            strip.stack->moveSectionTo (c.order[static_cast<size_t> (k)], k);

        ASSERT_GE (log.events.size(), 3);
        EXPECT_EQ (log.events[log.events.size() - 2], "write " + juce::String (c.index));
        EXPECT_EQ (log.events.size() % 3, 0) << "each move in a gesture of its own";
        EXPECT_EQ (strip.order(), c.index);
        EXPECT_EQ (orderToPermutation (c.index), c.order);
    }
}

// A press and release that moves nothing keeps what the host wrote while the button was down.
TEST (StripReorder, AClickOnAGripKeepsTheHostsOrder)
{
    Strip strip;
    strip.press (drive);
    strip.moveBy (3);
    strip.setOrder (119);
    strip.tick (16.0);

    GestureLog log (strip.orderParameter());
    strip.release();

    EXPECT_TRUE (log.events.isEmpty()) << log.events.joinIntoString (", ").toStdString();
    EXPECT_EQ (strip.order(), 119);
    EXPECT_EQ (strip.stack->proposedOrder(), (Order { 4, 3, 2, 1, 0 }));
    EXPECT_TRUE (strip.stack->lastAnnouncement().isEmpty());

    strip.settle();
    EXPECT_EQ (strip.plate (compressor).getY(), juce::roundToInt (strip.stack->bay().getStart()));
}

// The host moves "order" while a plate is held: the strip takes it, the proposal on screen
// stays, and the release then writes what the user shows.
TEST (StripReorder, AHostChangeDuringADragWaitsForTheRelease)
{
    Strip strip;
    strip.press (drive);
    strip.moveBy (60);
    const auto target = [&strip]
    {
        std::array<float, 5> all;
        for (int k = 0; k < 5; ++k)
            all[static_cast<size_t> (k)] = strip.stack->targetY (k);
        return all;
    };
    const auto targets = target();

    strip.setOrder (119);
    strip.tick (16.0);

    EXPECT_EQ (strip.stack->order(), (Order { 4, 3, 2, 1, 0 }));
    EXPECT_EQ (strip.stack->proposedOrder(), (Order { 1, 0, 2, 3, 4 }));
    EXPECT_EQ (target(), targets);

    strip.release();
    EXPECT_EQ (strip.order(), 24);
}

// Escape during a drag puts the strip back and writes nothing; without a drag it goes on to
// whoever wants it.
TEST (StripReorder, EscapeCancelsADragAndIsPassedOnWithout)
{
    Strip strip;
    GestureLog log (strip.orderParameter());

    strip.press (drive);
    strip.moveBy (200);
    ASSERT_NE (strip.stack->proposedOrder(), strip.stack->order());

    EXPECT_TRUE (strip.key (drive, juce::KeyPress::escapeKey));
    EXPECT_EQ (strip.stack->draggedSection(), -1);
    EXPECT_EQ (strip.stack->proposedOrder(), (Order { 0, 1, 2, 3, 4 }));
    EXPECT_EQ (strip.stack->targetY (drive), strip.stack->bay().getStart());

    strip.release();
    EXPECT_TRUE (log.events.isEmpty());
    EXPECT_TRUE (strip.stack->lastAnnouncement().isEmpty());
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
        facetest::focus (grip);
        ASSERT_TRUE (grip.hasKeyboardFocus (false));

        if (c.dragging)
            strip.press (c.section);

        GestureLog log (strip.orderParameter());
        EXPECT_EQ (strip.key (c.section, c.keyCode, c.mods), c.consumed);
        EXPECT_EQ (log.events.size(), c.written >= 0 ? 3 : 0);
        EXPECT_EQ (strip.order(), c.written >= 0 ? c.written : 0);
        EXPECT_EQ (strip.stack->lastAnnouncement(), juce::String (c.announced));
        EXPECT_TRUE (grip.hasKeyboardFocus (false));
        EXPECT_TRUE (grip.showsFocusRing()) << "any key shows the ring";
    }
}

// A mouse press takes the focus for the drag and gives it back after, unless the grip had it.
TEST (StripReorder, AGripKeepsTheFocusOnlyIfItHadIt)
{
    Strip strip;
    strip.drag (gate, 0);
    EXPECT_FALSE (strip.grip (gate).hasKeyboardFocus (false));

    facetest::focus (strip.grip (gate));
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
        EXPECT_EQ (fresh.stack->positionOf (gate), c.place - 1);
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(),
                   "position " + juce::String (c.place) + " of 5");
    }
}

// A second pointer on another grip while a plate is dragged is refused: the first plate stays in
// the hand, the second press, move and release do nothing, and the first release ends the drag.
TEST (StripReorder, ASecondDragWaitsForTheFirstToEnd)
{
    Strip strip;
    GestureLog log (strip.orderParameter());
    strip.press (drive);
    strip.moveBy (60);
    const float heldAt = strip.stack->draggedY();

    // The second pointer's events, as its grip receives them (this system offers one pointer only).
    auto& other = strip.grip (compressor);
    const auto event = [&other] (juce::Point<float> at, juce::ModifierKeys buttons)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, buttons,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &other, &other, now,
                                 at, now, 1, false);
    };
    const auto centre = other.getLocalBounds().getCentre().toFloat();
    other.mouseDown (event (centre, juce::ModifierKeys::leftButtonModifier));
    other.mouseDrag (event (centre.translated (0.0f, -300.0f), juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (strip.stack->draggedSection(), drive);
    EXPECT_FLOAT_EQ (strip.stack->draggedY(), heldAt);
    EXPECT_EQ (strip.stack->proposedOrder(), (Order { 1, 0, 2, 3, 4 }));

    other.mouseUp (event (centre.translated (0.0f, -300.0f), {}));
    EXPECT_EQ (strip.stack->draggedSection(), drive) << "the second release ends nothing";
    EXPECT_TRUE (log.events.isEmpty());

    strip.release();
    EXPECT_EQ (strip.stack->draggedSection(), -1);
    EXPECT_EQ (strip.order(), 24);
    EXPECT_EQ (log.events.size(), 3);
}

// A plate dropped mid-air glides on from there; grabbed again before it arrives, it is taken
// where it is shown, without a jump.
TEST (StripReorder, APlateIsCaughtWhereItIsShown)
{
    Strip strip;
    strip.press (drive);
    strip.moveBy (150);
    strip.release();
    strip.tick (16.0);

    auto& plate = strip.plate (drive);
    const float shownY = plate.shownY();
    ASSERT_NE (shownY, strip.stack->targetY (drive));
    const auto bounds = plate.getBounds();

    strip.press (drive);
    EXPECT_FLOAT_EQ (strip.stack->draggedY(), shownY);
    EXPECT_EQ (plate.getBounds(), bounds);
    EXPECT_FLOAT_EQ (plate.shownY(), shownY);

    strip.moveBy (10);
    EXPECT_FLOAT_EQ (strip.stack->draggedY(), shownY + 10.0f);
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
            strip.stack->paintDragShadow (g);
        }

        juce::Rectangle<int> painted;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                if (shadow.getPixelAt (x, y).getAlpha() > 0)
                    painted = painted.getUnion ({ x, y, 1, 1 });

        const auto plate = strip.plate (gate).getBounds();
        ASSERT_FALSE (painted.isEmpty());
        EXPECT_GT (painted.getBottom(), plate.getBottom() + juce::roundToInt (10.0f * strip.scale()))
            << "the shadow hangs below the plate's own margin";
        EXPECT_TRUE (strip.stack->dragShadowArea().contains (painted))
            << strip.stack->dragShadowArea().toString() << " misses " << painted.toString();

        strip.release();
    }
}

// Whatever the face commits is the order the processor's strip runs in.
TEST (StripReorder, TheProcessorRunsTheOrderTheFaceCommits)
{
    Face face;
    face.show();
    auto& processor = face.processor;
    face.setParameter ("drive_in", 1.0f);
    face.setParameter ("eq_in", 1.0f);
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

    // Drive dragged below Filters by its grip.
    const auto grip = face.centreOf (face.grip (drive));
    face.press (grip);
    for (int step = 1; step <= 4; ++step)
        face.pointer (grip.translated (0.0f, static_cast<float> (15 * step)), juce::ModifierKeys::leftButtonModifier);
    face.release (grip.translated (0.0f, 60.0f));
    run();
    EXPECT_EQ (processor.getEngine().heardStrip().permutation, (Order { 1, 0, 2, 3, 4 }));
    EXPECT_EQ (processor.getEngine().heardStrip().orderIndex, 24);

    for (int k = 0; k < 4; ++k)
        face.keyTo (face.grip (compressor), juce::KeyPress (juce::KeyPress::upKey));
    run();
    EXPECT_EQ (processor.getEngine().heardStrip().permutation, (Order { 4, 1, 0, 2, 3 }));
    EXPECT_FALSE (processor.getEngine().isCrossfading());

    processor.releaseResources();
}
} // namespace
