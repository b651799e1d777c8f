/*
 * Tests how the editor's controls bind to the processor's parameters. Host changes move the
 * controls without sending gestures back, every edit made on the face falls inside its parameter's
 * change gesture, and mouse, keyboard and modifier inputs give the expected values. Two
 * AudioProcessorListeners watch the processor: GestureCounter counts gesture begins and ends for
 * the whole life of the fixture, and ChangeInGestureRecorder, attached around a single action,
 * sorts each value change by whether its parameter's gesture was open at the time. Other tests
 * compare snapshots of a control's area to detect focus rings and pressed-in switches, and read
 * lamp levels from the plates.
 */
#include "FaceFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace
{
using facetest::boundsIn;
using facetest::Face;

// Counts the change gestures the processor hands on to the host.
struct GestureCounter : juce::AudioProcessorListener
{
    // Value changes are ignored here; only gestures are counted.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }

    int begins = 0, ends = 0;
};

struct ControlBinding : ::testing::Test
{
    ControlBinding()
    {
        face.show();
        // The listener is added after show, so gestures made while the face is being shown are not
        // counted.
        face.processor.addListener (&gestures);
    }

    // The destructor body runs before either member is destroyed, so the listener is removed while
    // both the processor and the counter still exist.
    ~ControlBinding() override { face.processor.removeListener (&gestures); }

    juce::Button& stageButton (size_t k) const
    {
        // Stage buttons are found by the titles Stage 1 to Stage 3 from a 0-based k. The reference
        // dynamic_cast throws std::bad_cast if the control is not a Button.
        return dynamic_cast<juce::Button&> (face.control ("Stage " + juce::String (k + 1)));
    }

    bool stageLit (size_t k) const { return stageButton (k).getToggleState(); }

    // The area a bell switch is drawn pressed in over, in the editor's pixels.
    juce::Rectangle<int> pressedArea (juce::Button& bell) const
    {
        auto& eq = face.plate (3);
        // The plate reports the pressed area in its own terms. toLocal maps it into the plate's
        // coordinates, it is rounded out to whole pixels, and it is then mapped into the editor's
        // coordinates.
        return face.editor->getLocalArea (&eq, eq.toLocal (eq.pressedArea (bell)).getSmallestIntegerContainer());
    }

    Face face;
    GestureCounter gestures;
};

TEST_F (ControlBinding, StageButtonsFollowTheHostWithoutSendingAGestureBack)
{
    for (const int stage : { 2, 0, 1 })
    {
        // drive_stage takes the 0-based stage index, so stage 2 should light button k == 2 only.
        face.setParameter ("drive_stage", static_cast<float> (stage));

        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ (stageLit (k), static_cast<int> (k) == stage) << "stage " << stage;
    }

    // None of the host's changes came back to the host as a gesture.
    EXPECT_EQ (gestures.begins, 0);
    EXPECT_EQ (gestures.ends, 0);
}

TEST_F (ControlBinding, AStageButtonSetsItsStageInOneGestureAndTheLitOneSendsNothing)
{
    // Stage index 0 is lit before any click.
    EXPECT_TRUE (stageLit (0));

    face.click (face.centreOf (stageButton (2)));
    EXPECT_EQ (face.parameterValue ("drive_stage"), 2.0f);
    EXPECT_FALSE (stageLit (0));
    EXPECT_TRUE (stageLit (2));
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);

    face.click (face.centreOf (stageButton (2)));
    EXPECT_TRUE (stageLit (2));
    // Clicking the button that is already lit opens no new gesture.
    EXPECT_EQ (gestures.begins, 1) << "the stage the parameter already has";
}

// Which value changes came while their parameter's gesture was open: a host that learns of the
// face's edits from their gestures (the LV2's, through the plug-in) misses any change outside one.
struct ChangeInGestureRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        // The ternary picks which counter to increment, depending on whether a gesture is open for
        // this index.
        ++(open.count (index) != 0 ? inside : outside);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { open.insert (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { open.erase (index); }

    // Holds the indices whose gesture has begun but not yet ended. Because it is a set, a second
    // begin on the same index does not stack.
    std::set<int> open;
    int inside = 0, outside = 0;
};

TEST_F (ControlBinding, EveryChangeFromTheFaceComesInsideItsParametersGesture)
{
    const auto drag = [this] (juce::Point<float> from, float dy)
    {
        // Moving the event clock on by a second stops this press from pairing with the previous
        // case's click as a double-click.
        face.eventTime += 1000; // not a double-click
        face.press (from);
        // Four pointer moves with the left button held carry the drag in quarter steps.
        for (int step = 1; step <= 4; ++step)
            face.pointer (from.translated (0, dy * static_cast<float> (step) / 4.0f),
                          juce::ModifierKeys::leftButtonModifier);
        face.release (from.translated (0, dy));
    };
    const auto key = [this] (juce::Component& to, int code) { face.keyTo (to, juce::KeyPress (code)); };
    // The Drive control is an ostrel::Knob, and its slider is what takes the drag and the keys.
    auto& driveSlider = dynamic_cast<ostrel::Knob&> (face.control ("Drive")).slider;
    auto& fader = face.control ("Fader");

    const std::pair<const char*, std::function<void()>> cases[] = {
        { "a knob dragged", [&] { drag (face.centreOf (driveSlider), -40.0f); } },
        { "a knob's Right key", [&] { key (driveSlider, juce::KeyPress::rightKey); } },
        { "a knob's Left key", [&] { key (driveSlider, juce::KeyPress::leftKey); } },
        { "the fader dragged", [&] { drag (face.centreOf (fader), -30.0f); } },
        { "the fader's Down key", [&] { key (fader, juce::KeyPress::downKey); } },
        { "the fader's Up key", [&] { key (fader, juce::KeyPress::upKey); } },
        { "the fader double-clicked",
          [&]
          {
              face.click (face.centreOf (fader));
              // The second click comes without advancing the event clock, so the two clicks make a
              // double-click.
              face.click (face.centreOf (fader));
          } },
        { "a switch clicked", [&] { face.click (face.centreOf (face.control ("Low bell"))); } },
        { "a stage button clicked", [&] { face.click (face.centreOf (stageButton (2))); } },
        { "a plate moved by key", [&] { key (face.grip (4), juce::KeyPress::upKey); } },
    };
    for (const auto& [what, act] : cases)
    {
        // Each case gets a fresh recorder, attached only while its action runs, so no earlier
        // case's changes or open gestures carry over.
        ChangeInGestureRecorder recorder;
        face.processor.addListener (&recorder);
        act();
        face.processor.removeListener (&recorder);
        EXPECT_GT (recorder.inside, 0) << what << ": no change inside a gesture";
        EXPECT_EQ (recorder.outside, 0) << what;
        EXPECT_TRUE (recorder.open.empty()) << what << " left a gesture open";
    }
}

TEST_F (ControlBinding, AMouseClickOnASwitchTakesNoFocusAndTheKeyboardDoes)
{
    auto& editor = *face.editor;
    auto& bell = face.control ("Low bell");
    const auto area = boundsIn (editor, bell);

    // createCopy keeps this image's pixels unchanged when the face is painted again later.
    const auto before = face.snapshot().getClippedImage (area).createCopy();
    face.click (face.centreOf (bell));
    EXPECT_EQ (face.parameterValue ("eq_lf_bell"), 1.0f);
    EXPECT_FALSE (bell.hasKeyboardFocus (false));

    face.setParameter ("eq_lf_bell", 0.0f);
    // The host turns the bell off again and the tick repaints, so any remaining difference from
    // before would have to be a focus ring.
    face.tick (0);
    EXPECT_TRUE (facetest::sameImages (before, face.snapshot().getClippedImage (area)))
        << "no focus ring after a click";

    facetest::focus (bell);
    ASSERT_TRUE (bell.hasKeyboardFocus (false));
    EXPECT_FALSE (facetest::sameImages (before, face.snapshot().getClippedImage (area))) << "the ring shows";
}

TEST_F (ControlBinding, AKnobIsGrabbedInsideItsCircleOnly)
{
    auto& knob = face.control ("Drive");
    const auto value = face.parameterValue ("drive");
    const auto bounds = boundsIn (*face.editor, knob).toFloat();

    // Pixel (1, 1) lies in the knob's bounds but outside its circle.
    EXPECT_FALSE (knob.hitTest (1, 1));
    EXPECT_TRUE (knob.hitTest (knob.getWidth() / 2, knob.getHeight() / 2));

    // A drag from the corner leaves the knob where it was; one from its middle turns it.
    const auto corner = bounds.getTopLeft() + juce::Point<float> (3, 3);
    // This press is 3 pixels in from the corner of the knob's bounds, outside the circle.
    face.press (corner);
    face.pointer (corner.translated (0, -40), juce::ModifierKeys::leftButtonModifier);
    face.release (corner.translated (0, -40));
    EXPECT_EQ (face.parameterValue ("drive"), value);

    const auto centre = bounds.getCentre();
    face.press (centre);
    face.pointer (centre.translated (0, -40), juce::ModifierKeys::leftButtonModifier);
    face.release (centre.translated (0, -40));
    EXPECT_GT (face.parameterValue ("drive"), value);
}

TEST_F (ControlBinding, DoubleClickOrAltClickPutsTheFaderAtZeroDecibels)
{
    auto& fader = face.control ("Fader");
    const auto centre = face.centreOf (fader);

    face.setParameter ("fader", 0.2f);
    face.click (centre);
    face.click (centre);
    // 0.75 is the normalised fader value that the test treats as 0 dB.
    EXPECT_FLOAT_EQ (face.parameterValue ("fader"), 0.75f);

    face.setParameter ("fader", 0.2f);
    face.eventTime += 1000; // not a double-click
    face.click (centre, juce::ModifierKeys::altModifier);
    EXPECT_FLOAT_EQ (face.parameterValue ("fader"), 0.75f);
}

TEST_F (ControlBinding, AShiftDragMovesTheFaderAFifthAsFar)
{
    const auto centre = face.centreOf (face.control ("Fader"));
    const auto dragUp = [this, centre] (float pixels, juce::ModifierKeys keys)
    {
        // Each drag starts from 0.25 and from a fresh event time, so the two drags can be
        // compared.
        face.setParameter ("fader", 0.25f);
        face.eventTime += 1000; // not a double-click
        face.press (centre, keys);
        for (int step = 1; step <= 10; ++step)
            face.pointer (centre.translated (0, -pixels * static_cast<float> (step) / 10.0f),
                          keys.withFlags (juce::ModifierKeys::leftButtonModifier));
        face.release (centre.translated (0, -pixels), keys);
        return face.parameterValue ("fader");
    };

    const float plain = dragUp (20, {});
    // A 100 pixel drag with shift held should land where a 20 pixel plain drag lands, to within
    // 1e-5.
    const float fine = dragUp (100, juce::ModifierKeys::shiftModifier);
    EXPECT_GT (plain, 0.25f);
    EXPECT_NEAR (fine, plain, 1e-5f);
}

TEST_F (ControlBinding, LitLevelsSkipInvisibleChanges)
{
    auto& plate = face.plate (2);
    const int index = plate.addLit ("gateLedLit");
    const int next = plate.addLit ("gateInLit");
    EXPECT_EQ (next, index + 1) << "indices follow the calls";

    const struct
    {
        float from, to, stored;
    } cases[] = {
        { 0.5f, 0.503f, 0.5f },   // a change too small to see
        { 0.0f, 0.002f, 0.002f }, // from dark, always
        { 0.003f, 0.0f, 0.0f },   // to dark, always
        { 0.5f, 1.7f, 1.0f },     // clamped
        { 0.5f, -3.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // Resetting to 0 first means every from value is set coming from dark, so it is always
        // stored.
        plate.setLit (index, 0.0f);
        plate.setLit (index, c.from);
        ASSERT_FLOAT_EQ (plate.litLevel (index), c.from);
        plate.setLit (index, c.to);
        EXPECT_FLOAT_EQ (plate.litLevel (index), c.stored) << c.from << " to " << c.to;
    }

    // Indices outside the plate's lamps change nothing.
    plate.setLit (index, 0.25f);
    plate.setLit (next, 0.75f);
    // Index -1 and the index past the last lamp are ignored.
    plate.setLit (-1, 1.0f);
    plate.setLit (next + 1, 1.0f);
    EXPECT_EQ (plate.litLevel (index), 0.25f);
    EXPECT_EQ (plate.litLevel (next), 0.75f);
    // Reading a lamp index that does not exist gives 0.
    EXPECT_EQ (plate.litLevel (next + 1), 0.0f);
}

TEST_F (ControlBinding, LampsFollowTheirSwitches)
{
    face.setParameter ("comp_in", 1.0f);
    face.setParameter ("eq_hf_bell", 1.0f);
    // drive_stage 1 lights the lamp named stage2Lit, so the lamp names count stages from 1.
    face.setParameter ("drive_stage", 1.0f);
    face.tick (33);

    EXPECT_EQ (face.plate (4).litLevel ("compInLit"), 1.0f);
    EXPECT_EQ (face.plate (3).litLevel ("hiBellOn"), 1.0f);
    EXPECT_EQ (face.plate (3).litLevel ("loBellOn"), 0.0f);
    EXPECT_EQ (face.plate (0).litLevel ("stage2Lit"), 1.0f);
    EXPECT_EQ (face.plate (0).litLevel ("stage1Lit"), 0.0f);
}

// A keyboard click shows the switch pressed in for 140 ms, although JUCE holds a clicked button
// down for 100 ms before its click arrives; the repaint 160 ms after the click takes it away.
TEST_F (ControlBinding, AKeyboardClickPressesTheSwitchInBriefly)
{
    auto& bell = dynamic_cast<juce::Button&> (face.control ("High bell"));
    const auto area = pressedArea (bell);

    // Focus comes before the reference snapshot, so the ring is in both images and only the press
    // can differ.
    facetest::focus (bell);
    const auto up = face.snapshot().getClippedImage (area).createCopy();

    // first tells whether the key was used.
    EXPECT_TRUE (face.keyTo (bell, juce::KeyPress (juce::KeyPress::returnKey)).first);
    // Pumping the message loop lets the button's click arrive and set the parameter.
    facetest::pumpMessages();
    EXPECT_EQ (face.parameterValue ("eq_hf_bell"), 1.0f);

    // Once JUCE's flash is over, the host turning the focused switch back does not press it in
    // again.
    bell.setState (juce::Button::buttonNormal);
    face.setParameter ("eq_hf_bell", 0.0f);
    face.tick (0);
    EXPECT_FALSE (facetest::sameImages (up, face.snapshot().getClippedImage (area))) << "pressed in";

    face.clock.advance (139);
    EXPECT_FALSE (facetest::sameImages (up, face.snapshot().getClippedImage (area))) << "still pressed in";
    // One scheduled callback, the repaint, is still waiting on the test clock at 139 ms.
    ASSERT_EQ (face.clock.pending.size(), 1u);
    // The extra 21 ms bring the clock to 160 ms, when the scheduled repaint runs.
    face.clock.advance (21);
    EXPECT_TRUE (face.clock.pending.empty()) << "the repaint that takes it away has run";
    EXPECT_TRUE (facetest::sameImages (up, face.snapshot().getClippedImage (area)));
}

TEST_F (ControlBinding, AMouseShowsTheSwitchPressedInWhileItIsHeld)
{
    auto& bell = dynamic_cast<juce::Button&> (face.control ("High bell"));
    const auto area = pressedArea (bell);
    const auto up = face.snapshot().getClippedImage (area).createCopy();

    face.press (face.centreOf (bell));
    // Pressing and holding the mouse shows the switch pressed in before any release.
    EXPECT_TRUE (bell.isDown());
    EXPECT_FALSE (facetest::sameImages (up, face.snapshot().getClippedImage (area)));

    face.release (face.centreOf (bell));
    face.setParameter ("eq_hf_bell", 0.0f);
    face.tick (0);
    // After release the host turns the switch off and the tick repaints, so the area matches the
    // snapshot taken before the press.
    EXPECT_TRUE (facetest::sameImages (up, face.snapshot().getClippedImage (area)));
}
} // namespace
