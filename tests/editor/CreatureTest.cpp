#include "FaceFixture.h"
#include "RecordingRenderer.h"
#include "WindowImage.h"
#include "editor/Creature.h"
#include "editor/StageThree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using facetest::Face;

// A part's design space alone: a bare canvas of the design's size showing it at scale 1.
struct Canvas
{
    explicit Canvas (const ostrel::ArtBundle& art) : design (component, art)
    {
        component.setSize (634, 840);
        component.setVisible (true);
        design.place ({ 0, 0, 634, 840 }, 1.0f);
    }

    // A design area on the canvas, as far as the canvas reaches.
    juce::Rectangle<int> onScreen (juce::Rectangle<float> designArea) const
    {
        return design.toScreen (designArea).getSmallestIntegerContainer().getIntersection (component.getLocalBounds());
    }

    juce::Component component;
    DesignSpace design;
};

// The images a paint draws of an art piece, with their whole transforms.
std::vector<facetest::RecordingRenderer::ImageDraw> drawsOf (const facetest::RecordingRenderer& r,
                                                             const DesignSpace& design, const juce::String& name)
{
    std::vector<facetest::RecordingRenderer::ImageDraw> found;
    auto* entry = design.artPiece (name);

    for (const auto& draw : r.images)
        for (int k = 1; k <= 3; ++k)
            if (entry != nullptr && entry->imageAt (k).isValid() && draw.image == entry->imageAt (k))
                found.push_back (draw);

    return found;
}

// A paint of the canvas's size through a recording renderer, limited to an area.
template <typename Paint, typename Inspect>
void recordPainting (juce::Rectangle<int> size, juce::Rectangle<int> clip, Paint&& paint, Inspect&& inspect)
{
    juce::Image target (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    facetest::RecordingRenderer renderer (target);
    {
        juce::Graphics g (renderer);
        g.reduceClipRegion (clip);
        paint (g);
    }
    inspect (renderer);
}

//==============================================================================
// A creature alone over an art bundle, drawing its chance from a source seeded by hand.
struct LoneCreature
{
    LoneCreature (const ostrel::ArtBundle& art, juce::int64 seed) : canvas (art), random (seed) {}

    // Ticks of dt until the condition holds, at most that long; the seconds it took.
    float advanceUntil (const std::function<bool()>& condition, float dt, float atMost)
    {
        float elapsed = 0.0f;

        while (! condition() && elapsed < atMost)
        {
            creature.advanceCreature (dt);
            elapsed += dt;
        }

        return elapsed;
    }

    Canvas canvas;
    juce::Random random;
    Creature creature { canvas.design, random };
};

// A seed whose first glance falls due that soon after its first blink.
juce::int64 seedWithGlanceAfterBlinkWithin (float seconds)
{
    for (juce::int64 seed = 1;; ++seed)
    {
        juce::Random random (seed);
        const float blinkIn = random.nextFloat() * 3.0f + 3.0f;
        const float glanceIn = random.nextFloat() * 5.0f + 5.0f;

        if (glanceIn > blinkIn && glanceIn - blinkIn < seconds)
            return seed;
    }
}

// The frames are the rest, every blink frame the art holds in order, and the two glances; the
// first countdowns are drawn from the random source, the blink first.
TEST (Creature, FindsItsFramesInTheArtAndDrawsItsFirstCountdowns)
{
    Face face;
    const ostrel::ArtBundle noArt;
    const struct
    {
        const ostrel::ArtBundle& art;
        juce::StringArray frames;
        int blinkFrames;
    } cases[] = {
        { face.editor->artBundle,
          { "alienRest", "alienBlink1", "alienBlink2", "alienBlink3", "alienBlink4", "alienGlanceLeft",
            "alienGlanceRight" },
          4 },
        { noArt, { "alienRest", "alienGlanceLeft", "alienGlanceRight" }, 0 },
    };

    for (const auto& c : cases)
    {
        LoneCreature lone (c.art, 77);
        const auto& creature = lone.creature;
        EXPECT_EQ (creature.frames(), c.frames);
        EXPECT_EQ (creature.blinkFrames(), c.blinkFrames);

        for (int f = 0; f < c.frames.size(); ++f)
            EXPECT_EQ (creature.isGlance (f), c.frames[f].startsWith ("alienGlance")) << f;

        juce::Random same (77);
        EXPECT_EQ (creature.secondsToBlink(), 3.0f + 3.0f * same.nextFloat());
        EXPECT_EQ (creature.secondsToGlance(), 5.0f + 5.0f * same.nextFloat());
        EXPECT_EQ (lone.random.nextInt(), same.nextInt()) << "two draws, no more";
        EXPECT_FALSE (creature.isMoving());
        EXPECT_FALSE (creature.isFast());
        EXPECT_EQ (creature.frameShown(), 0);
    }
}

// Down through the frames, 50 ms closed, up a little slower: cuts, each repainting the creature.
TEST (Creature, BlinkCutsDownAndUpThroughItsFramesIn175Milliseconds)
{
    Face face;
    LoneCreature lone (face.editor->artBundle, 1234);
    auto& creature = lone.creature;
    ASSERT_GT (creature.secondsToGlance(), creature.secondsToBlink() + 1.0f);
    creature.advanceCreature (creature.secondsToBlink() - 0.0005f);

    facetest::WindowImage window (lone.canvas.component);
    const auto rest = lone.canvas.onScreen (lone.canvas.design.artRect ("alienRest").expanded (2.0f));
    std::vector<std::pair<int, int>> runs; // each frame shown, with how many 1 ms ticks it lasted

    for (int i = 0; i < 300; ++i)
    {
        window.forget();
        creature.advanceCreature (0.001f);
        const int frame = creature.frameShown();

        if (frame != (runs.empty() ? 0 : runs.back().first))
        {
            EXPECT_TRUE (window.requested().containsRectangle (rest)) << "a cut at tick " << i;
        }

        if (runs.empty() || runs.back().first != frame)
            runs.emplace_back (frame, 0);

        ++runs.back().second;
        ASSERT_EQ (creature.crossfadeLevel(), 1.0f) << i;
        ASSERT_EQ (creature.isFast(), creature.isMoving()) << i;
    }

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
    EXPECT_FALSE (creature.isMoving());
    EXPECT_GE (creature.secondsToBlink(), 3.0f - 0.3f);
}

// A glance falling due during a blink waits for it: the countdowns stand still meanwhile, a blink
// frame and a glance frame are never on show together, and the next blink is at least 1 s off.
TEST (Creature, GlanceWaitsForTheBlinkWithTheCountdownsStill)
{
    Face face;
    const float gap = 0.1f; // less than a blink's 175 ms
    LoneCreature lone (face.editor->artBundle, seedWithGlanceAfterBlinkWithin (gap));
    auto& creature = lone.creature;
    const float glanceDue = creature.secondsToGlance();

    const float blinkAt = lone.advanceUntil ([&] { return creature.isMoving(); }, 0.001f, 10.0f);
    ASSERT_EQ (creature.frameShown(), 1);
    const float glanceIn = creature.secondsToGlance();
    const float blinkIn = creature.secondsToBlink();
    ASSERT_GT (glanceIn, 0.0f);
    ASSERT_LT (glanceIn, gap);

    float glanceAt = 0.0f;

    for (int i = 1; i <= 400 && glanceAt == 0.0f; ++i)
    {
        creature.advanceCreature (0.001f);
        const int frame = creature.frameShown();
        const bool blinking = frame > 0 && ! creature.isGlance (frame);

        if (blinking)
        {
            ASSERT_EQ (creature.secondsToGlance(), glanceIn) << i;
            ASSERT_EQ (creature.secondsToBlink(), blinkIn) << i;
        }

        if (creature.isGlance (frame))
        {
            glanceAt = blinkAt + 0.001f * static_cast<float> (i);
            EXPECT_EQ (creature.frameBefore(), 0) << "the glance crossfades from rest, not from a blink";
            EXPECT_LT (creature.crossfadeLevel(), 1.0f);
        }
    }

    // Due in wall time during the blink, the glance comes the blink's 175 ms late.
    EXPECT_NEAR (glanceAt, glanceDue + 0.175f, 0.003f);
    EXPECT_GE (creature.secondsToBlink(), 1.0f);
}

// With no blink art a blink falls due and passes with nothing shown; the glances run as ever.
TEST (Creature, WithoutBlinkArtOnlyTheGlancesRun)
{
    const ostrel::ArtBundle noArt;
    LoneCreature lone (noArt, 1234);
    auto& creature = lone.creature;
    int blinksDue = 0, glances = 0;

    for (int i = 0; i < 30000; ++i)
    {
        const float blinkIn = creature.secondsToBlink();
        const bool wasMoving = creature.isMoving();
        creature.advanceCreature (0.001f);

        ASSERT_TRUE (creature.frameShown() == 0 || creature.isGlance (creature.frameShown())) << i;

        if (! wasMoving && creature.isMoving())
        {
            ++glances;
            EXPECT_LT (creature.crossfadeLevel(), 1.0f) << i;
        }
        else if (creature.secondsToBlink() > blinkIn)
        {
            ++blinksDue;
            EXPECT_FALSE (creature.isMoving()) << i;
            EXPECT_GE (creature.secondsToBlink(), 3.0f) << i;
        }
    }

    EXPECT_GE (blinksDue, 3);
    EXPECT_GE (glances, 2);
}

// Rest to glance and glance to rest crossfade over 25 ms, repainting the creature and asking for
// the fast rate meanwhile; a glance is held 0.85 to 1.25 s; glances come in shuffled pairs.
TEST (Creature, GlancesCrossfadeOver25MillisecondsAndComeInShuffledPairs)
{
    Face face;
    LoneCreature lone (face.editor->artBundle, 1234);
    auto& creature = lone.creature;
    facetest::WindowImage window (lone.canvas.component);
    const auto rest = lone.canvas.onScreen (lone.canvas.design.artRect ("alienRest").expanded (2.0f));
    std::vector<int> glances;

    for (int pass = 0; pass < 4; ++pass)
    {
        SCOPED_TRACE (pass);
        lone.advanceUntil ([&] { return creature.isGlance (creature.frameShown()); }, 0.005f, 20.0f);
        glances.push_back (creature.frameShown());
        EXPECT_EQ (creature.frameBefore(), 0);

        for (const float expected : { 0.2f, 0.4f, 0.6f, 0.8f })
        {
            EXPECT_NEAR (creature.crossfadeLevel(), expected, 1e-5f);
            EXPECT_TRUE (creature.isFast());
            window.forget();
            creature.advanceCreature (0.005f);
            EXPECT_TRUE (window.requested().containsRectangle (rest));
        }

        EXPECT_NEAR (creature.crossfadeLevel(), 1.0f, 1e-5f);

        // Held, then back to rest the same way.
        const float held = lone.advanceUntil ([&] { return creature.frameShown() == 0; }, 0.005f, 2.0f);
        EXPECT_GE (held, 0.85f - 0.03f);
        EXPECT_LE (held, 1.25f);
        EXPECT_EQ (creature.frameBefore(), glances.back());
        EXPECT_NEAR (creature.crossfadeLevel(), 0.2f, 1e-5f);
        EXPECT_FALSE (creature.isMoving());
        EXPECT_TRUE (creature.isFast());
        creature.advanceCreature (0.025f);
        EXPECT_EQ (creature.crossfadeLevel(), 1.0f);
        EXPECT_FALSE (creature.isFast());
    }

    EXPECT_NE (glances[0], glances[1]);
    EXPECT_NE (glances[2], glances[3]);
}

// The feelers sway on the clock they are given, within about 6 degrees and never in step, each
// repainting the area it may sway into and drawn turned about its pivot.
TEST (Creature, FeelersSwayOnTheClock)
{
    Face face;
    LoneCreature lone (face.editor->artBundle, 1234);
    auto& creature = lone.creature;
    auto& design = lone.canvas.design;
    facetest::WindowImage window (lone.canvas.component);

    for (const double clock : { 0.0, 0.25, 1.7, 13.4, 600.0 })
    {
        SCOPED_TRACE (clock);
        window.forget();
        creature.advanceFeelers (clock);

        const float phi = static_cast<float> (clock) * juce::MathConstants<float>::twoPi;
        const float left = 1.5f * std::sin (phi / 2.9f + 0.7f) + 4.3f * std::sin (phi / 5.3f);
        const float right = 4.3f * std::sin (phi / 6.1f + 2.1f) + 1.5f * std::sin (phi / 3.4f + 4.0f);
        EXPECT_FLOAT_EQ (creature.leftFeelerAngle(), left);
        EXPECT_FLOAT_EQ (creature.rightFeelerAngle(), right);
        EXPECT_LE (std::abs (left), 5.8f);
        EXPECT_LE (std::abs (right), 5.8f);

        for (const char* name : { "feelerL", "feelerR" })
        {
            const auto bounds = creature.feelerBounds (name);
            EXPECT_EQ (bounds, design.artRect (name).expanded (9.0f)) << name;
            EXPECT_TRUE (window.requested().containsRectangle (lone.canvas.onScreen (bounds))) << name;

            // The pivot stays where it is; the piece turns by the angle.
            const auto pivot = design.artRect (juce::String (name) + "Pivot").getPosition();
            const float angle = juce::String (name) == "feelerL" ? left : right;
            recordPainting (
                lone.canvas.component.getLocalBounds(), lone.canvas.onScreen (bounds),
                [&] (juce::Graphics& g) { creature.paintCreature (g); },
                [&] (const facetest::RecordingRenderer& r)
                {
                    const auto draws = drawsOf (r, design, name);
                    ASSERT_EQ (draws.size(), 1u) << name;
                    const auto& t = draws[0].transform;
                    EXPECT_NEAR (std::atan2 (t.mat10, t.mat00) / 0.0174532924f, angle, 1e-3f) << name;

                    const auto art = design.artRect (name);
                    const auto w = static_cast<float> (draws[0].image.getWidth());
                    const auto h = static_cast<float> (draws[0].image.getHeight());
                    const auto at = juce::Point<float> ((pivot.x - art.getX()) * w / art.getWidth(),
                                                        (pivot.y - art.getY()) * h / art.getHeight())
                                        .transformedBy (t);
                    EXPECT_NEAR (at.x, pivot.x, 1e-3f) << name;
                    EXPECT_NEAR (at.y, pivot.y, 1e-3f) << name;
                });
        }
    }
}

// While the face is hidden its clock stands still, and the feelers with it: a face hidden for
// five seconds shows, one tick after it is shown again, what a face never hidden shows.
TEST (Creature, FeelersKeepTheirPhaseWhileHidden)
{
    Face hidden, shown;

    for (auto* face : { &hidden, &shown })
    {
        face->show();

        for (int i = 0; i < 10; ++i)
            face->tick (16.0);
    }

    const auto before = shown.snapshot();
    hidden.editor->setVisible (false);
    for (int i = 0; i < 10; ++i)
        hidden.tick (500.0);
    hidden.editor->setVisible (true);

    shown.editor->setVisible (false);
    shown.editor->setVisible (true);

    hidden.tick (16.0);
    shown.tick (16.0);
    EXPECT_TRUE (facetest::sameImages (hidden.snapshot(), shown.snapshot()));
    EXPECT_FALSE (facetest::sameImages (shown.snapshot(), before)) << "the feelers moved on";
}

//==============================================================================
// Stage 3 alone over the face's art, with the Drive plate's offset set by hand.
struct LoneStageThree
{
    LoneStageThree (const ostrel::ArtBundle& art, juce::int64 seed) : canvas (art), random (seed) {}

    void tick (float dt, bool on)
    {
        clock += dt;
        stageThree.advanceStageThree (dt, clock, on);
    }

    template <typename Inspect>
    void recordOverlay (Inspect&& inspect)
    {
        recordPainting (
            canvas.component.getLocalBounds(), canvas.component.getLocalBounds(),
            [this] (juce::Graphics& g)
            {
                stageThree.paintSmoke (g);
                stageThree.paintSparks (g);
            },
            std::forward<Inspect> (inspect));
    }

    bool draws (const juce::String& name)
    {
        bool drawn = false;
        recordOverlay ([&] (const facetest::RecordingRenderer& r)
                       { drawn = ! drawsOf (r, canvas.design, name).empty(); });
        return drawn;
    }

    Canvas canvas;
    juce::Random random;
    float offset = 0.0f;
    double clock = 0.0;
    StageThree stageThree { canvas.design, random, [this] { return offset; } };
};

// Stage 3 ends mid-burst: the sparks and the smoke are gone at once, wiped where they are and
// where they were, also when the Drive plate has moved since; scorch and lamp go dark.
TEST (StageThree, EndingMidBurstLeavesNothingBehind)
{
    Face face;

    for (const float moved : { 0.0f, 41.5f, 250.0f })
    {
        SCOPED_TRACE (moved);
        LoneStageThree lone (face.editor->artBundle, 1234);
        auto& part = lone.stageThree;

        for (int i = 0; i < 200 && ! (part.sparkLevel() > 0.0f && lone.clock > 0.5); ++i)
            lone.tick (0.016f, true);

        ASSERT_GT (part.sparkLevel(), 0.0f);
        ASSERT_TRUE (part.isOn());
        EXPECT_EQ (part.scorchLevel(), 1.0f);
        EXPECT_GT (part.lampLevel(), 0.0f);
        ASSERT_TRUE (lone.draws ("s3Sparks"));
        ASSERT_TRUE (lone.draws ("s3Smoke"));
        const auto smokeWas = lone.canvas.onScreen (part.smokeRect());
        const auto sparksWere = lone.canvas.onScreen (part.sparksRect());

        lone.offset = moved;
        facetest::WindowImage window (lone.canvas.component);
        window.forget();
        lone.tick (0.016f, false);

        EXPECT_FALSE (part.isOn());
        EXPECT_EQ (part.sparkLevel(), 0.0f);
        EXPECT_EQ (part.scorchLevel(), 0.0f);
        EXPECT_EQ (part.lampLevel(), 0.0f);
        EXPECT_TRUE (window.requested().containsRectangle (smokeWas));
        EXPECT_TRUE (window.requested().containsRectangle (sparksWere));
        EXPECT_TRUE (window.requested().containsRectangle (lone.canvas.onScreen (part.smokeRect())));
        EXPECT_TRUE (window.requested().containsRectangle (lone.canvas.onScreen (part.sparksRect())));
        EXPECT_FALSE (lone.draws ("s3Sparks"));
        EXPECT_FALSE (lone.draws ("s3Smoke"));

        // Off, it stays dark and asks for nothing.
        window.forget();
        lone.tick (0.016f, false);
        EXPECT_TRUE (window.requested().isEmpty());
    }
}

// The smoke and the sparks stand where the Drive plate stands: the sparks burst from the knob's
// rim and the smoke rises from its root, moved by the plate's offset.
TEST (StageThree, SmokeAndSparksGoWithTheDrivePlate)
{
    Face face;
    LoneStageThree lone (face.editor->artBundle, 1234);
    auto& part = lone.stageThree;
    auto& design = lone.canvas.design;
    const auto centre = design.artRect ("s3SparksCentre").getPosition();
    const auto sparks = design.artRect ("s3Sparks");
    const auto root = design.artRect ("s3SmokeRoot").getPosition();
    const auto smoke = design.artRect ("s3Smoke");

    for (const float dy : { 0.0f, 37.25f, 212.0f })
    {
        SCOPED_TRACE (dy);
        lone.offset = dy;

        for (int i = 0; i < 200 && part.sparkLevel() <= 0.0f; ++i)
            lone.tick (0.004f, true);

        ASSERT_GT (part.sparkLevel(), 0.0f);
        const auto imagePoint =
            [] (const facetest::RecordingRenderer::ImageDraw& draw, juce::Rectangle<float> art, juce::Point<float> p)
        {
            const auto w = static_cast<float> (draw.image.getWidth());
            const auto h = static_cast<float> (draw.image.getHeight());
            return juce::Point<float> ((p.x - art.getX()) * w / art.getWidth(),
                                       (p.y - art.getY()) * h / art.getHeight())
                .transformedBy (draw.transform);
        };

        lone.recordOverlay (
            [&] (const facetest::RecordingRenderer& r)
            {
                const auto sparkDraws = drawsOf (r, design, "s3Sparks");
                ASSERT_EQ (sparkDraws.size(), 1u);
                const auto at = imagePoint (sparkDraws[0], sparks, centre);
                EXPECT_NEAR (at.x, centre.x, 1e-3);
                EXPECT_NEAR (at.y, centre.y + dy, 1e-3);

                // Each puff leans and grows about its root and rises at most 3 pixels from it.
                for (const auto& puff : drawsOf (r, design, "s3Smoke"))
                {
                    const auto foot = imagePoint (puff, smoke, root);
                    EXPECT_NEAR (foot.x, root.x, 1e-3);
                    EXPECT_LE (foot.y, root.y + dy + 1e-3f);
                    EXPECT_GE (foot.y, root.y + dy - 3.0f - 1e-3f);
                }
            });

        EXPECT_FLOAT_EQ (part.smokeRect().getY(), smoke.getY() + dy - 28.0f);
        EXPECT_FLOAT_EQ (part.sparksRect().getCentre().y, centre.y + dy);
    }
}

// Over a minute the bursts last 50 to 140 ms and pause 80 to 630 ms, and the lamp stays within
// its flicker's range.
TEST (StageThree, BurstsAndFlickerKeepTheirRanges)
{
    Face face;
    LoneStageThree lone (face.editor->artBundle, 1234);
    auto& part = lone.stageThree;

    int run = 0;
    bool counting = false;
    bool sparking = false;
    int bursts = 0;
    float dimmest = 1.0f;

    for (int ms = 0; ms < 60000; ++ms)
    {
        lone.tick (0.001f, true);
        const bool now = part.sparkLevel() > 0.0f;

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

        if (now)
        {
            ASSERT_GE (part.sparkLevel(), 0.65f) << ms;
            ASSERT_LE (part.sparkLevel(), 1.0f) << ms;
        }

        if (ms > 400)
        {
            dimmest = std::min (dimmest, part.lampLevel());
            ASSERT_LE (part.lampLevel(), 1.0f);
            ASSERT_GE (part.lampLevel(), 0.25f - 1e-4f);
        }
    }

    EXPECT_GT (bursts, 60);
    EXPECT_LT (dimmest, 0.5f);
}

//==============================================================================
// The face as a whole: stage 3 follows the parameters, and what it draws follows the Drive knob.
void setStageThree (Face& face)
{
    face.setParameter ("drive_in", 1.0f);
    face.setParameter ("drive_stage", 2.0f);
}

// The component of that title in the face, searched depth first.
juce::Component* findTitled (juce::Component& parent, const juce::String& title)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getTitle() == title)
            return child;

        if (auto* found = findTitled (*child, title))
            return found;
    }

    return nullptr;
}

// The device bounds of every draw of the art pieces in a paint of the whole face.
std::map<juce::String, juce::Rectangle<float>> drawnBounds (TarnwickEditor& editor, const DesignSpace& art,
                                                            const juce::StringArray& names)
{
    std::map<juce::String, juce::Rectangle<float>> bounds;

    facetest::recordPaint (editor,
                           [&] (const facetest::RecordingRenderer& r)
                           {
                               for (const auto& name : names)
                                   for (const auto& draw : drawsOf (r, art, name))
                                   {
                                       const auto b = draw.image.getBounds().toFloat().transformedBy (draw.transform);
                                       bounds[name] = bounds.count (name) != 0 ? bounds[name].getUnion (b) : b;
                                   }
                           });

    return bounds;
}

// Stage 3 ends mid-burst when the stage changes or the drive section goes out: at the next tick
// sparks, smoke, scorch and lamp are gone from the face and wiped where they were drawn.
TEST (StageThree, EndsOnTheFaceWithTheStageOrTheDriveIn)
{
    const struct
    {
        const char* parameter;
        float value;
    } endings[] = { { "drive_stage", 1.0f }, { "drive_in", 0.0f } };
    const juce::StringArray pieces { "s3Sparks", "s3Smoke", "s3Scorch", "s3Lamp" };

    for (const auto& ending : endings)
    {
        SCOPED_TRACE (ending.parameter);
        Face face;
        face.show();
        auto& editor = *face.editor;
        const DesignSpace art (editor, editor.artBundle);
        setStageThree (face);

        std::map<juce::String, juce::Rectangle<float>> drawn;

        for (int i = 0; i < 200 && (drawn.size() < 4 || i < 32); ++i)
        {
            face.tick (16.0);
            drawn = drawnBounds (editor, art, pieces);
        }

        ASSERT_EQ (drawn.size(), 4u) << "sparks, smoke, scorch and lamp all on show";

        facetest::WindowImage window (editor);
        window.forget();
        face.setParameter (ending.parameter, ending.value);
        face.tick (16.0);

        EXPECT_TRUE (drawnBounds (editor, art, pieces).empty());

        for (const auto& [name, bounds] : drawn)
            EXPECT_TRUE (window.requested().containsRectangle (bounds.getSmallestIntegerContainer())) << name;
    }
}

// While the Drive plate glides down the strip, the sparks burst from the Drive knob where it is now.
TEST (StageThree, SparksFollowTheDriveKnobOnTheFace)
{
    Face face;
    face.show();
    setStageThree (face);
    auto& editor = *face.editor;
    const DesignSpace art (editor, editor.artBundle);
    auto* knob = findTitled (editor, "Drive");
    ASSERT_NE (knob, nullptr);
    face.tick (16.0);

    const auto knobAtStart = face.centreOf (*knob);
    face.setParameter ("order", 33.0f); // Drive to the bottom

    const auto centre = art.artRect ("s3SparksCentre").getPosition();
    const auto sparks = art.artRect ("s3Sparks");
    int burstsSeen = 0;
    float lowest = 0.0f;

    for (int i = 0; i < 400 && burstsSeen < 3; ++i)
    {
        face.tick (4.0);
        const float dy = face.centreOf (*knob).y - knobAtStart.y;

        facetest::recordPaint (editor,
                               [&] (const facetest::RecordingRenderer& r)
                               {
                                   for (const auto& draw : drawsOf (r, art, "s3Sparks"))
                                   {
                                       if (dy == 0.0f)
                                           continue;

                                       ++burstsSeen;
                                       lowest = std::max (lowest, dy);
                                       const auto w = static_cast<float> (draw.image.getWidth());
                                       const auto h = static_cast<float> (draw.image.getHeight());
                                       const auto at =
                                           juce::Point<float> ((centre.x - sparks.getX()) * w / sparks.getWidth(),
                                                               (centre.y - sparks.getY()) * h / sparks.getHeight())
                                               .transformedBy (draw.transform);
                                       EXPECT_NEAR (at.x, centre.x, 1e-3);
                                       EXPECT_NEAR (at.y, centre.y + dy, 1.0) << "within the knob's whole pixel";
                                   }
                               });
    }

    EXPECT_GE (burstsSeen, 1);
    EXPECT_GT (lowest, 0.0f);
}
} // namespace
