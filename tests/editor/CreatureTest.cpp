#include "FaceFixture.h"
#include "RecordingRenderer.h"
#include "WindowImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using facetest::Face;

// Puts the face at 60 Hz for the next 2.3 s by playing the EQ plate's toy, and takes the first
// tick at that rate, whose step is the default one, so that the ticks after it step exactly.
void holdSixtyHertz (Face& face)
{
    auto& plate = face.plate (3);
    facetest::pressAt (plate, plate.toy()->toyHit().getCentre());
    face.tick (5.0);
    ASSERT_EQ (face.editor->animator.getTimerInterval(), 16);
}

// The frames the creature shows tick by tick, each with how many 1 ms ticks it lasted.
std::vector<std::pair<int, int>> framesOverTicks (Face& face, int ticks)
{
    std::vector<std::pair<int, int>> runs;

    for (int i = 0; i < ticks; ++i)
    {
        face.tick (1.0);
        const int frame = face.editor->shownFrame;

        if (runs.empty() || runs.back().first != frame)
            runs.emplace_back (frame, 0);

        ++runs.back().second;
    }

    return runs;
}

TEST (Creature, BlinkCutsDownAndUpThroughItsFramesIn175Milliseconds)
{
    Face face;
    face.show();
    face.tick (16.0);
    holdSixtyHertz (face);
    auto& editor = *face.editor;
    ASSERT_EQ (editor.blinkFrameCount, 4);
    editor.blinkIn = 0.0005f;
    editor.glanceIn = 100.0f;

    const auto runs = framesOverTicks (face, 300);

    // Three 16.7 ms steps down, 50 ms closed, three 25 ms steps up, then rest.
    const std::pair<int, float> expected[] = { { 1, 16.7f }, { 2, 16.7f }, { 3, 16.7f }, { 4, 50.0f },
                                               { 3, 25.0f }, { 2, 25.0f }, { 1, 25.0f } };
    ASSERT_EQ (runs.size(), std::size (expected) + 1);

    for (size_t k = 0; k < std::size (expected); ++k)
    {
        EXPECT_EQ (runs[k].first, expected[k].first) << k;
        EXPECT_NEAR (runs[k].second, expected[k].second, 1.01f) << k;
    }

    EXPECT_EQ (runs.back().first, 0);
    EXPECT_EQ (editor.crossfade, 1.0f);
    EXPECT_GE (editor.blinkIn, 3.0f - 0.3f);
}

// A glance falling due during a blink waits for it; the countdowns stand still meanwhile, and a
// blink frame and a glance frame are never on show together.
TEST (Creature, GlanceWaitsForTheBlinkWithTheCountdownsStill)
{
    Face face;
    face.show();
    face.tick (16.0);
    holdSixtyHertz (face);
    auto& editor = *face.editor;
    editor.blinkIn = 0.0005f;
    editor.glanceIn = 0.003f;

    face.tick (1.0);
    ASSERT_EQ (editor.shownFrame, 1);
    const float glanceIn = editor.glanceIn;
    const float blinkIn = editor.blinkIn;
    bool glanced = false;

    for (int i = 0; i < 400; ++i)
    {
        face.tick (1.0);
        const bool blinking = editor.shownFrame > 0 && editor.shownFrame < editor.glanceBase;
        const bool glancing = editor.shownFrame >= editor.glanceBase;

        if (blinking)
        {
            ASSERT_EQ (editor.glanceIn, glanceIn) << i;
            ASSERT_EQ (editor.blinkIn, blinkIn) << i;
        }

        if (editor.crossfade < 1.0f)
        {
            const bool fromBlink = editor.previousFrame > 0 && editor.previousFrame < editor.glanceBase;
            ASSERT_FALSE (fromBlink && glancing) << i;
        }

        glanced = glanced || glancing;
    }

    EXPECT_TRUE (glanced);
    EXPECT_GE (editor.blinkIn, 1.0f - 0.4f);
}

TEST (Creature, WithoutBlinkArtOnlyTheGlancesRun)
{
    Face face;
    face.show();
    face.tick (16.0);
    auto& editor = *face.editor;

    // The frames as the constructor finds them in art without "alienBlink1".
    editor.creatureFrames = { "alienRest", "alienGlanceLeft", "alienGlanceRight" };
    editor.blinkFrameCount = 0;
    editor.glanceBase = 1;
    editor.blinkIn = 0.0005f;
    editor.glanceIn = 100.0f;

    face.tick (1.0);
    EXPECT_TRUE (editor.creatureSteps.empty());
    EXPECT_EQ (editor.shownFrame, 0);
    EXPECT_EQ (editor.crossfade, 1.0f);
    EXPECT_GE (editor.blinkIn, 3.0f);

    editor.glanceIn = 0.0005f;
    face.tick (1.0);
    EXPECT_GE (editor.shownFrame, 1);
    EXPECT_LE (editor.shownFrame, 2);
    EXPECT_LT (editor.crossfade, 1.0f);
}

// Rest to glance and glance to rest crossfade over 25 ms, at 60 Hz meanwhile; glances come in
// shuffled pairs.
TEST (Creature, GlancesCrossfadeOver25Milliseconds)
{
    Face face;
    face.show();
    face.tick (16.0);
    holdSixtyHertz (face);
    auto& editor = *face.editor;
    std::vector<int> glances;

    for (int pass = 0; pass < 2; ++pass)
    {
        editor.glanceIn = 0.0005f;
        editor.blinkIn = 100.0f;

        face.tick (5.0);
        glances.push_back (editor.shownFrame);
        EXPECT_EQ (editor.previousFrame, 0);

        for (const float expected : { 0.2f, 0.4f, 0.6f, 0.8f })
        {
            EXPECT_NEAR (editor.crossfade, expected, 1e-5f);
            EXPECT_EQ (editor.animator.getTimerInterval(), 16);
            face.tick (5.0);
        }

        EXPECT_NEAR (editor.crossfade, 1.0f, 1e-5f);

        // Held 0.85 to 1.25 s, then back to rest the same way.
        int ticks = 0;
        while (editor.shownFrame != 0 && ticks++ < 400)
            face.tick (5.0);

        EXPECT_GE (ticks, 0.85 / 0.005 - 2);
        EXPECT_LE (ticks, 1.25 / 0.005 + 1);
        EXPECT_EQ (editor.previousFrame, glances.back());
        EXPECT_NEAR (editor.crossfade, 0.2f, 1e-5f);
        face.tick (20.0);
        EXPECT_NEAR (editor.crossfade, 1.0f, 1e-5f);
    }

    EXPECT_NE (glances[0], glances[1]);
    EXPECT_GE (std::min (glances[0], glances[1]), editor.glanceBase);
}

TEST (Creature, FeelersKeepTheirPhaseWhileHidden)
{
    Face face;
    face.show();

    for (int i = 0; i < 10; ++i)
        face.tick (16.0);

    auto& editor = *face.editor;
    const double clock = editor.clock;
    const float left = editor.feelerLAngle;

    editor.setVisible (false);
    for (int i = 0; i < 10; ++i)
        face.tick (500.0);

    EXPECT_EQ (editor.clock, clock);
    EXPECT_EQ (editor.feelerLAngle, left);

    editor.setVisible (true);
    face.tick (16.0);
    const float phi = static_cast<float> (editor.clock) * juce::MathConstants<float>::twoPi;
    EXPECT_EQ (editor.clock, clock + 1.0f / 30.0f);
    EXPECT_FLOAT_EQ (editor.feelerLAngle, 1.5f * std::sin (phi / 2.9f + 0.7f) + 4.3f * std::sin (phi / 5.3f));
    EXPECT_FLOAT_EQ (editor.feelerRAngle, 4.3f * std::sin (phi / 6.1f + 2.1f) + 1.5f * std::sin (phi / 3.4f + 4.0f));
}

//==============================================================================
void setStageThree (Face& face)
{
    face.setParameter ("drive_in", 1.0f);
    face.setParameter ("drive_stage", 2.0f);
}

bool drawsArt (TarnwickEditor& editor, const juce::String& name)
{
    bool drawn = false;
    auto* entry = editor.design.artPiece (name);

    facetest::recordPaint (editor,
                           [&] (const facetest::RecordingRenderer& r)
                           {
                               for (const auto& draw : r.images)
                                   for (int k = 1; k <= 3; ++k)
                                       drawn = drawn
                                               || (entry != nullptr && entry->imageAt (k).isValid()
                                                   && draw.image == entry->imageAt (k));
                           });

    return drawn;
}

// Stage 3 ends mid-burst when the stage changes or the drive section goes out: the sparks and the
// smoke are gone at once, where they are and where they were, and scorch and lamp go dark.
TEST (StageThree, EndingMidBurstLeavesNothingBehind)
{
    const struct
    {
        const char* parameter;
        float value;
    } endings[] = { { "drive_stage", 1.0f }, { "drive_in", 0.0f } };

    for (const auto& ending : endings)
    {
        Face face;
        face.show();
        setStageThree (face);
        auto& editor = *face.editor;

        for (int i = 0; i < 200 && ! (editor.sparkLevel > 0.0f && editor.clock > 0.5); ++i)
            face.tick (16.0);

        ASSERT_GT (editor.sparkLevel, 0.0f);
        ASSERT_TRUE (drawsArt (editor, "s3Sparks"));
        ASSERT_TRUE (drawsArt (editor, "s3Smoke"));
        const auto smokeWas = editor.smokeDirty;
        const auto sparksWere = editor.sparksDirty;

        facetest::WindowImage window (editor);
        face.setParameter (ending.parameter, ending.value);
        face.tick (16.0);

        EXPECT_FALSE (editor.lastStageThree) << ending.parameter;
        EXPECT_EQ (editor.sparkLevel, 0.0f) << ending.parameter;
        EXPECT_TRUE (editor.smokeDirty.isEmpty() && editor.sparksDirty.isEmpty()) << ending.parameter;
        EXPECT_EQ (facetest::plateOf (editor, 0).litLevel ("s3Scorch"), 0.0f) << ending.parameter;
        EXPECT_EQ (facetest::plateOf (editor, 0).litLevel ("s3Lamp"), 0.0f) << ending.parameter;
        EXPECT_TRUE (window.requested().containsRectangle (smokeWas)) << ending.parameter;
        EXPECT_TRUE (window.requested().containsRectangle (sparksWere)) << ending.parameter;
        EXPECT_FALSE (drawsArt (editor, "s3Sparks")) << ending.parameter;
        EXPECT_FALSE (drawsArt (editor, "s3Smoke")) << ending.parameter;
    }
}

// While the Drive plate glides down the strip, the sparks burst from the knob where it is now.
TEST (StageThree, SmokeAndSparksGoWithTheDrivePlate)
{
    Face face;
    face.show();
    setStageThree (face);
    auto& editor = *face.editor;
    face.tick (16.0);
    face.setParameter ("order", 33.0f); // Drive to the bottom

    const auto centre = editor.design.artRect ("s3SparksCentre").getPosition();
    const auto sparks = editor.design.artRect ("s3Sparks");
    int burstsSeen = 0;
    float lowest = 0.0f;

    for (int i = 0; i < 400 && burstsSeen < 3; ++i)
    {
        face.tick (4.0);
        const float dy = facetest::plateOf (editor, 0).shownY() - facetest::plateOf (editor, 0).homeRect().getY();

        if (editor.sparkLevel <= 0.0f || dy == 0.0f)
            continue;

        ++burstsSeen;
        lowest = std::max (lowest, dy);

        facetest::recordPaint (editor,
                               [&] (const facetest::RecordingRenderer& r)
                               {
                                   auto* entry = editor.design.artPiece ("s3Sparks");

                                   for (const auto& draw : r.images)
                                       if (draw.image == entry->imageAt (1))
                                       {
                                           const auto w = static_cast<float> (draw.image.getWidth());
                                           const auto h = static_cast<float> (draw.image.getHeight());
                                           const auto at =
                                               juce::Point<float> ((centre.x - sparks.getX()) * w / sparks.getWidth(),
                                                                   (centre.y - sparks.getY()) * h / sparks.getHeight())
                                                   .transformedBy (draw.transform);
                                           EXPECT_NEAR (at.x, centre.x, 1e-3);
                                           EXPECT_NEAR (at.y, centre.y + dy, 1e-3);
                                       }
                               });
    }

    EXPECT_GE (burstsSeen, 1);
    EXPECT_GT (lowest, 0.0f);
}

// Over a minute the bursts last 50 to 140 ms and pause 80 to 630 ms, and the lamp stays within
// its flicker's range.
TEST (StageThree, BurstsAndFlickerKeepTheirRanges)
{
    Face face;
    face.show();
    setStageThree (face);
    auto& editor = *face.editor;
    editor.blinkIn = editor.glanceIn = 1.0e9f; // the creature keeps still, so the face ticks at 30 Hz throughout

    int run = 0;
    bool counting = false;
    bool sparking = false;
    int bursts = 0;
    float dimmest = 1.0f;

    for (int ms = 0; ms < 60000; ++ms)
    {
        face.tick (1.0);
        const bool now = editor.sparkLevel > 0.0f;

        if (now != sparking && ! counting)
        {
            counting = true;
            run = 0;
        }
        else if (now != sparking)
        {
            if (sparking)
            {
                EXPECT_GE (run, 49) << ms;
                EXPECT_LE (run, 141) << ms;
                ++bursts;
            }
            else
            {
                EXPECT_GE (run, 79) << ms;
                EXPECT_LE (run, 632) << ms;
            }

            run = 0;
        }

        sparking = now;
        ++run;

        if (ms > 400)
        {
            dimmest = std::min (dimmest, editor.lampLevel);
            ASSERT_LE (editor.lampLevel, 1.0f);
            ASSERT_GE (editor.lampLevel, 0.25f - 1e-4f);
        }
    }

    EXPECT_GT (bursts, 60);
    EXPECT_LT (dimmest, 0.5f);
}
} // namespace
