/*
 * Tests how the editor paces and drives its animation. A TickPace turns absolute millisecond
 * timestamps into clamped steps in seconds, and the editor's animation interval (16, 33, 66 or 500
 * ms) follows what is moving and whether the face is shown. The AnimationTick fixture shows a Face
 * before each test and reads the interval through its editor. Other tests set host parameters and
 * tick the face to watch the plates glide and snap, the focus order follow the strip, and the
 * lamps and stage 3 follow their parameters.
 */
#include "FaceFixture.h"
#include "processor/dsp/OrderIndex.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
using facetest::Face;

// The step in seconds that a first tick, or the first tick after restart, takes: one 30 Hz frame,
// about 0.0333 s.
constexpr float frameStep = 1.0f / 30.0f;

struct AnimationTick : ::testing::Test
{
    // The face is shown first because a hidden face only polls at 500 ms, so every rate check
    // starts from a visible editor.
    AnimationTick() { face.show(); }

    TarnwickEditor& editor() { return *face.editor; }
    int interval() { return editor().animationInterval(); }

    Face face;
};

TEST (TickPace, StepsAreMeasuredAndClamped)
{
    const struct
    {
        double sinceLastMs;
        float step;
    } cases[] = {
        { 50.0, frameStep },                  // the first tick takes a frame's step
        { 20.0, 0.02f },     { 250.0, 0.1f }, // a stall advances 0.1 s at most
        { 0.4, 0.001f },                      // two ticks close together, 1 ms
        { 66.0, 0.066f },
    };

    TickPace pace;
    // Each case adds its gap to now, so step sees timestamps 1050, 1070, 1320, 1320.4 and 1386.4
    // ms.
    double now = 1000.0;

    for (const auto& c : cases)
    {
        const double before = pace.runningSeconds();
        // The gap sets the step: 20 ms gives 0.02 s, a 250 ms stall is cut to 0.1 s, and a 0.4 ms
        // gap is raised to 0.001 s.
        EXPECT_FLOAT_EQ (pace.step (now += c.sinceLastMs), c.step) << c.sinceLastMs << " ms";
        // The running time grows by the step actually returned, clamped or raised, not by the wall
        // time that passed.
        EXPECT_NEAR (pace.runningSeconds() - before, c.step, 1e-6);
    }

    pace.restart();
    // After restart the 2000 ms since the last tick are ignored.
    EXPECT_FLOAT_EQ (pace.step (now += 2000.0), frameStep) << "a new rate takes a frame's step first";
}

TEST_F (AnimationTick, TheRateFollowsWhatMoves)
{
    EXPECT_EQ (interval(), 33) << "30 Hz from the start";

    // With no audio the VU rests from the seventh tick without a block; nothing else moves.
    for (int t = 0; t < 7; ++t)
        face.tick (66);
    EXPECT_EQ (interval(), 33);
    // The eighth idle tick takes the face down to 66 ms.
    face.tick (66);
    EXPECT_EQ (interval(), 66) << "idle: 15 Hz";

    // Clicking toy 1 sets it playing, and a playing toy asks for 16 ms.
    face.click (face.toyCentre (1));
    EXPECT_EQ (interval(), 16) << "a toy plays: 60 Hz";

    // Sixty ticks of 16 ms, about 0.96 s, outlast the toy.
    for (int t = 0; t < 60; ++t)
        face.tick (16);
    // Bumping the processor's block counter counts as a new audio block, so the face sees audio
    // running and the VU keeps it at 33 ms.
    face.processor.blockCounter.fetch_add (1);
    face.tick (66);
    face.tick (33);
    EXPECT_EQ (interval(), 33) << "the toy is over, a new block came: audio runs, the VU is live";
}

// Hidden, the face only polls its rate, even with a toy playing; shown again, it plays at 60 Hz.
TEST_F (AnimationTick, AHiddenFaceOnlyPollsItsRate)
{
    face.tick (33);
    face.editor->setVisible (false);
    // Hiding the face changes the interval at once, without waiting for a tick.
    EXPECT_EQ (interval(), 500);
    face.tick (500);
    EXPECT_EQ (interval(), 500);

    face.editor->setVisible (true);
    // Once the face is shown again, its rate comes from what is moving, not from the poll.
    EXPECT_NE (interval(), 500);

    face.click (face.toyCentre (1));
    EXPECT_EQ (interval(), 16);
    face.editor->setVisible (false);
    EXPECT_EQ (interval(), 500) << "a toy playing in a hidden face";
    face.tick (16);
    EXPECT_EQ (interval(), 500);

    face.editor->setVisible (true);
    EXPECT_EQ (interval(), 16) << "the toy plays on";
}

TEST_F (AnimationTick, AHostChangeOfOrderGlidesThePlatesAndTheFocusOrder)
{
    auto& drive = face.plate (0);
    const auto home = drive.homeRect();
    // Order 24 puts Filters above Drive, so the Drive plate ends one Filters plate's height lower
    // than its home.
    const float target = home.getY() + face.plate (1).homeRect().getHeight();
    face.setParameter ("order", 24.0f); // Filters, Drive, Gate, EQ, Compressor

    face.tick (33);
    // The focus order is set on the first tick, while the plates are still gliding.
    EXPECT_EQ (face.plate (1).getExplicitFocusOrder(), 2) << "focus follows the strip";
    EXPECT_EQ (drive.getExplicitFocusOrder(), 3);
    EXPECT_GT (drive.shownY(), home.getY()) << "on its way";
    EXPECT_LT (drive.shownY(), target);

    for (int t = 0; t < 30; ++t)
        face.tick (33);
    // The shown position equals the target exactly, so the glide ends by snapping to it.
    EXPECT_EQ (drive.shownY(), target) << "arrived and snapped";
    EXPECT_EQ (face.plate (1).shownY(), home.getY());
}

// While a grip is held the plates keep the drag's proposal; the host's order is taken on release.
TEST_F (AnimationTick, ADragKeepsItsProposalWhileTheHostMovesTheStrip)
{
    const auto grip = face.centreOf (face.grip (2));
    face.press (grip);
    // The host changes the order while grip 2 is still held.
    face.setParameter ("order", 119.0f);

    for (int t = 0; t < 10; ++t)
        face.tick (33);
    EXPECT_EQ (face.plate (0).shownY(), face.plate (0).homeRect().getY());

    face.release (grip);
    for (int t = 0; t < 30; ++t)
        face.tick (33);
    EXPECT_EQ (face.plate (0).shownY() + face.plate (0).homeRect().getHeight(), face.plate (4).homeRect().getBottom())
        << "the Drive plate at the bottom of order 119";
}

TEST_F (AnimationTick, LampsFollowTheirParametersOnEveryTick)
{
    face.setParameter ("gate_in", 1.0f);
    face.setParameter ("drive_in", 1.0f);
    face.tick (33);
    EXPECT_EQ (face.plate (2).litLevel ("gateInLit"), 1.0f);
    EXPECT_EQ (face.plate (0).litLevel ("driveInLit"), 1.0f);

    face.setParameter ("gate_in", 0.0f);
    face.tick (33);
    EXPECT_EQ (face.plate (2).litLevel ("gateInLit"), 0.0f);
}

TEST_F (AnimationTick, StageThreeNeedsTheDriveIn)
{
    const struct
    {
        float stage, driveIn;
        bool stageThree;
    } cases[] = { { 2, 1, true }, { 2, 0, false }, { 1, 1, false }, { 0, 1, false } };

    for (const auto& c : cases)
    {
        face.setParameter ("drive_stage", c.stage);
        face.setParameter ("drive_in", c.driveIn);
        // isStageThree is read without a tick, so it follows the parameters straight away.
        EXPECT_EQ (editor().isStageThree(), c.stageThree) << c.stage << " " << c.driveIn;
    }
}
} // namespace
