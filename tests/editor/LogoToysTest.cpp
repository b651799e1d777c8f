#include "FaceFixture.h"
#include "RecordingRenderer.h"
#include "WindowImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using facetest::Face;
using facetest::RecordingRenderer;

bool isArt (TarnwickEditor& editor, const juce::Image& image, const juce::String& name)
{
    if (auto* entry = editor.design.artPiece (name))
        for (int k = 1; k <= 3; ++k)
            if (entry->imageAt (k).isValid() && image == entry->imageAt (k))
                return true;

    return false;
}

std::vector<RecordingRenderer::ImageDraw> drawsOf (TarnwickEditor& editor, const RecordingRenderer& r,
                                                   const juce::String& name)
{
    std::vector<RecordingRenderer::ImageDraw> found;
    for (const auto& draw : r.images)
        if (isArt (editor, draw.image, name))
            found.push_back (draw);
    return found;
}

// Where a design point of an art piece's rectangle lands on the device, through a recorded draw.
juce::Point<float> landing (const RecordingRenderer::ImageDraw& draw, juce::Rectangle<float> artRect,
                            juce::Point<float> designPoint)
{
    const auto w = static_cast<float> (draw.image.getWidth());
    const auto h = static_cast<float> (draw.image.getHeight());
    return juce::Point<float> ((designPoint.x - artRect.getX()) * w / artRect.getWidth(),
                               (designPoint.y - artRect.getY()) * h / artRect.getHeight())
        .transformedBy (draw.transform);
}

// Puts a toy t seconds into its play, as if clicked that long ago.
void playAt (Face& face, SectionPlate& plate, double t)
{
    face.clock.now = std::max (face.clock.now, 100000.0);
    plate.toyStart = face.clock.now * 0.001 - t;
}

TEST (LogoToys, StartOnlyFromALeftClickInsideTheZone)
{
    Face face;
    face.show();
    auto& plate = face.plate (0);
    const auto hit = plate.toyHit;
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    const struct
    {
        const char* what;
        juce::Point<float> at;
        juce::ModifierKeys buttons;
        bool starts;
    } cases[] = {
        { "left click on the top-left corner", hit.getTopLeft(), left, true },
        { "left click just inside the bottom-right corner", hit.getBottomRight() - juce::Point<float> (0.01f, 0.01f),
          left, true },
        { "left click on the right edge", { hit.getRight(), hit.getCentreY() }, left, false },
        { "left click on the bottom edge", { hit.getCentreX(), hit.getBottom() }, left, false },
        { "left click just left of the zone", { hit.getX() - 0.5f, hit.getCentreY() }, left, false },
        { "right click in the middle", hit.getCentre(), juce::ModifierKeys::rightButtonModifier, false },
        { "middle click in the middle", hit.getCentre(), juce::ModifierKeys::middleButtonModifier, false },
    };

    for (const auto& c : cases)
    {
        plate.toyStart = -1.0;
        face.editor->toysRunning = false;

        facetest::pressAt (plate, c.at, c.buttons);

        EXPECT_EQ (plate.toyStart >= 0.0, c.starts) << c.what;
        EXPECT_EQ (face.editor->toysRunning, c.starts) << c.what;
    }
}

TEST (LogoToys, LidStartsAgainOnlyAfterATickHasFoundItOver)
{
    Face face;
    face.show();
    face.tick (16.0);
    auto& plate = face.plate (0);

    facetest::pressAt (plate, plate.toyHit.getCentre());
    const double started = face.clock.now * 0.001;
    EXPECT_EQ (plate.toyStart, started);
    EXPECT_EQ (face.editor->animator.getTimerInterval(), 16);

    // Clicks while it plays change nothing, up to the last tick within its 1.1 s.
    for (int ms = 40; ms <= 1080; ms += 40)
    {
        face.tick (40.0);
        facetest::pressAt (plate, plate.toyHit.getCentre());
        ASSERT_EQ (plate.toyStart, started) << ms;
        ASSERT_TRUE (face.editor->toysRunning) << ms;
    }

    face.tick (30.0);
    EXPECT_EQ (plate.toyStart, -1.0);
    EXPECT_FALSE (face.editor->toysRunning);

    facetest::pressAt (plate, plate.toyHit.getCentre());
    EXPECT_EQ (plate.toyStart, face.clock.now * 0.001);
}

// The tick after its time repaints every toy once more, and the plate is as before the click.
TEST (LogoToys, LastTickRepaintsTheToyAtRest)
{
    Face face;
    face.show();
    face.tick (16.0);

    for (int section = 0; section < 5; ++section)
    {
        auto& plate = face.plate (section);
        const auto before = face.snapshot().getClippedImage (plate.getBounds()).createCopy();
        facetest::WindowImage window (*face.editor);

        facetest::pressAt (plate, plate.toyHit.getCentre());
        int ticks = 0;
        while (face.editor->toysRunning && ticks++ < 400)
        {
            window.forget();
            face.tick (16.0);
        }

        ASSERT_FALSE (face.editor->toysRunning) << section;
        const auto area = (plate.toLocal (plate.toyArea).getSmallestIntegerContainer() + plate.getPosition())
                              .getIntersection (plate.getBounds());
        EXPECT_TRUE (window.requested().containsRectangle (area)) << section;

        const auto after = face.snapshot().getClippedImage (plate.getBounds()).createCopy();
        EXPECT_EQ (facetest::differenceOf (before, after).pixels, 0) << section;
    }
}

TEST (LogoToys, TollArmRestsOverItsBaseShiftedByItsRestOffset)
{
    Face face;
    auto& editor = *face.editor;

    facetest::recordPaint (editor,
                           [&editor] (const RecordingRenderer& r)
                           {
                               const auto arm = drawsOf (editor, r, "logoTollArm");
                               ASSERT_EQ (arm.size(), 1u);
                               const auto armRect = editor.design.artRect ("logoTollArm");
                               const auto rest = editor.design.artRect ("logoTollArmRest").getPosition();
                               const auto topLeft = landing (arm[0], armRect, armRect.getTopLeft());
                               const auto bottomRight = landing (arm[0], armRect, armRect.getBottomRight());
                               EXPECT_NEAR (topLeft.x, armRect.getX() + rest.x, 1e-3);
                               EXPECT_NEAR (topLeft.y, armRect.getY() + rest.y, 1e-3);
                               EXPECT_NEAR (bottomRight.x, armRect.getRight() + rest.x, 1e-3);
                               EXPECT_NEAR (bottomRight.y, armRect.getBottom() + rest.y, 1e-3);
                               EXPECT_NEAR (arm[0].transform.mat01, 0.0f, 1e-6);
                               EXPECT_NEAR (arm[0].transform.mat10, 0.0f, 1e-6);

                               const auto base = drawsOf (editor, r, "logoTollArmBase");
                               ASSERT_EQ (base.size(), 1u);
                               const auto baseRect = editor.design.artRect ("logoTollArmBase");
                               EXPECT_NEAR (landing (base[0], baseRect, baseRect.getTopLeft()).y, baseRect.getY(),
                                            1e-3);

                               EXPECT_TRUE (drawsOf (editor, r, "logoTollArmUnder").empty());
                           });
}

TEST (LogoToys, ViceFadesOverItsLastThreeTenths)
{
    const struct
    {
        double t;
        float layer; // the transparency layer's opacity; 0 when none
        size_t bodyDraws;
    } cases[] = {
        { 0.5, 0.0f, 48 },
        { 1.1, 0.5f, 48 }, // 1 - smoothstep (0.5)
        { 1.25, 0.0f, 0 },
        { 1.3, 0.0f, 0 },
    };

    Face face;
    auto& editor = *face.editor;
    auto& plate = facetest::plateOf (editor, 4);

    for (const auto& c : cases)
    {
        playAt (face, plate, c.t);

        facetest::recordPaint (plate,
                               [&] (const RecordingRenderer& r)
                               {
                                   if (c.layer > 0.0f)
                                   {
                                       ASSERT_EQ (r.layers.size(), 1u) << c.t;
                                       EXPECT_NEAR (r.layers[0], c.layer, 1e-6) << c.t;
                                   }
                                   else
                                   {
                                       EXPECT_TRUE (r.layers.empty()) << c.t;
                                   }

                                   EXPECT_EQ (drawsOf (editor, r, "logoViceBody").size(), c.bodyDraws) << c.t;
                                   EXPECT_EQ (drawsOf (editor, r, "logoViceHandle").size(), c.bodyDraws > 0 ? 1u : 0u)
                                       << c.t;
                               });
    }
}

TEST (LogoToys, TiltFigureCrossfadesFromItsTippedPose)
{
    Face face;
    auto& editor = *face.editor;
    auto& plate = facetest::plateOf (editor, 3);
    playAt (face, plate, 0.4);

    const auto pivot = editor.design.artRect ("logoTiltFigurePivot").getPosition();
    const auto plateOrigin = plate.getPosition().toFloat();

    facetest::recordPaint (plate,
                           [&] (const RecordingRenderer& r)
                           {
                               const auto tipped = drawsOf (editor, r, "logoTiltPoseB");
                               const auto hop = drawsOf (editor, r, "logoTiltPoseC");
                               ASSERT_EQ (tipped.size(), 1u);
                               ASSERT_EQ (hop.size(), 1u);
                               // The renderer keeps an opacity in 8 bits.
                               EXPECT_NEAR (tipped[0].opacity, 4.0f / 9.0f, 1.0f / 255.0f);
                               EXPECT_NEAR (hop[0].opacity, 5.0f / 9.0f, 1.0f / 255.0f);

                               // The tipped pose at its end: its anchor 4 to the right of the pivot, turned 14 degrees.
                               const auto anchor =
                                   landing (tipped[0], editor.design.artRect ("logoTiltPoseB"),
                                            editor.design.artRect ("logoTiltPoseBAnchor").getPosition());
                               EXPECT_NEAR (anchor.x + plateOrigin.x, pivot.x + 4.0f, 1e-3);
                               EXPECT_NEAR (anchor.y + plateOrigin.y, pivot.y, 1e-3);
                               EXPECT_NEAR (std::atan2 (tipped[0].transform.mat10, tipped[0].transform.mat00) * 180.0
                                                / juce::MathConstants<double>::pi,
                                            14.0, 1e-3);
                           });
}

// The droplets drawn t seconds into the lid's play: centres in plate pixels.
std::vector<juce::Point<float>> dropletsAt (Face& face, double t)
{
    auto& plate = face.plate (0);
    playAt (face, plate, t);
    std::vector<juce::Point<float>> centres;

    facetest::recordPaint (plate,
                           [&centres] (const RecordingRenderer& r)
                           {
                               for (const auto& shape : r.shapes)
                                   if ((shape.colour.getARGB() & 0xffffff) == 0xf4ecd6)
                                       centres.push_back (shape.bounds.getCentre());
                           });

    return centres;
}

// Each droplet keeps its own path from the rim until it lands, whatever the others do, and every
// play throws them the same way.
TEST (LogoToys, DropletsKeepTheirPathsAndRepeatOnEveryPlay)
{
    Face face;
    auto& plate = face.plate (0);
    const auto lid = face.editor->design.artRect ("logoHotpotLid");
    const float rimY = plate.toLocal ({ 0.0f, lid.getBottom() - 0.6f, 0.0f, 0.0f }).getY();

    std::vector<std::vector<juce::Point<float>>> firstPlay;
    int most = 0;

    for (int ms = 0; ms <= 1100; ms += 2)
    {
        auto now = dropletsAt (face, ms * 0.001);
        most = std::max (most, static_cast<int> (now.size()));

        if (! firstPlay.empty())
            for (const auto& d : now)
            {
                const bool fromRim = std::abs (d.y - rimY) < 0.1f;
                const bool wasThere = std::any_of (firstPlay.back().begin(), firstPlay.back().end(),
                                                   [d] (juce::Point<float> e)
                                                   { return d.getDistanceFrom (e) < 0.15f; });
                ASSERT_TRUE (fromRim || wasThere) << "a droplet jumped to " << d.toString() << " at " << ms << " ms";
            }

        firstPlay.push_back (std::move (now));
    }

    EXPECT_GE (most, 8);

    for (int ms = 0; ms <= 1100; ms += 2)
        ASSERT_EQ (dropletsAt (face, ms * 0.001), firstPlay[static_cast<size_t> (ms / 2)]) << ms;
}
} // namespace
