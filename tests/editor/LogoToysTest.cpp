#include "FaceFixture.h"
#include "RecordingRenderer.h"
#include "WindowImage.h"
#include "editor/LogoToy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using facetest::Face;
using facetest::RecordingRenderer;

constexpr double pi = juce::MathConstants<double>::pi;

// Each toy as the face has it: the kind, its hit rectangle and its pieces.
struct ToyKind
{
    LogoToy::ToyType type;
    const char* hit;
    std::vector<const char*> pieces;
};

const ToyKind& kindOf (LogoToy::ToyType type)
{
    static const std::vector<ToyKind> kinds = {
        { LogoToy::hotpotLid, "logoHotpotHit", { "logoHotpotLid" } },
        { LogoToy::sieve, "logoSieveHit", { "logoSieve" } },
        { LogoToy::tollArm, "logoTollHit", { "logoTollArm" } },
        { LogoToy::tiltFigure, "logoTiltHit", { "logoTiltFigure" } },
        { LogoToy::vice, "logoViceHit", { "logoViceBody", "logoViceHandle", "logoViceKnob", "logoViceHub" } },
    };

    for (const auto& kind : kinds)
        if (kind.type == type)
            return kind;

    return kinds.front();
}

// A toy alone over the face's art: a design space on a bare canvas at the design size and the
// test clock. It is pressed at `start` ms; `at` puts it that many seconds into its play.
struct Toy
{
    explicit Toy (LogoToy::ToyType type)
    {
        canvas.setSize (634, 840);
        design.place ({ 0, 0, 634, 840 }, 1.0f);

        juce::StringArray pieces;
        for (const auto* piece : kindOf (type).pieces)
            pieces.add (piece);

        toy = std::make_unique<LogoToy> (design, face.clock, type, kindOf (type).hit, pieces);
    }

    void play()
    {
        face.clock.now = start;
        EXPECT_TRUE (toy->pressAt (toy->toyHit().getCentre()));
    }

    void at (double seconds) { face.clock.now = start + seconds * 1000.0; }

    // What the toy draws in design pixels, shifted by an offset.
    template <typename Inspect>
    void record (Inspect&& inspect, juce::Point<float> offset = {}, juce::Rectangle<int> size = { 634, 840 }) const
    {
        juce::Image target (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        RecordingRenderer renderer (target);
        {
            juce::Graphics g (renderer);
            toy->drawToy (g, { [offset] (juce::Rectangle<float> r) { return r + offset; },
                               juce::AffineTransform::translation (offset), 1.0f });
        }
        inspect (renderer, target);
    }

    bool isArt (const juce::Image& image, const juce::String& name) const
    {
        if (auto* entry = design.artPiece (name))
            for (int k = 1; k <= 3; ++k)
                if (entry->imageAt (k).isValid() && image == entry->imageAt (k))
                    return true;

        return false;
    }

    std::vector<RecordingRenderer::ImageDraw> drawsOf (const RecordingRenderer& r, const juce::String& name) const
    {
        std::vector<RecordingRenderer::ImageDraw> found;
        for (const auto& draw : r.images)
            if (isArt (draw.image, name))
                found.push_back (draw);
        return found;
    }

    // The droplets drawn: their centres in design pixels.
    std::vector<juce::Point<float>> dropletsDrawn() const
    {
        std::vector<juce::Point<float>> centres;
        record (
            [&centres] (const RecordingRenderer& r, const juce::Image&)
            {
                for (const auto& shape : r.shapes)
                    if ((shape.colour.getARGB() & 0xffffff) == 0xf4ecd6)
                        centres.push_back (shape.bounds.getCentre());
            });
        return centres;
    }

    Face face; // for its art and its clock
    juce::Component canvas;
    DesignSpace design { canvas, face.editor->artBundle };
    std::unique_ptr<LogoToy> toy;
    double start = 100000.0;
};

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

//==============================================================================
TEST (LogoToy, StartsOnAPressOnItsLogoOnlyWhileAtRest)
{
    Toy toy (LogoToy::hotpotLid);
    const auto hit = toy.toy->toyHit();
    ASSERT_FALSE (hit.isEmpty());

    const struct
    {
        const char* what;
        juce::Point<float> at;
        bool starts;
    } cases[] = {
        { "the top-left corner", hit.getTopLeft(), true },
        { "just inside the bottom-right corner", hit.getBottomRight() - juce::Point<float> (0.01f, 0.01f), true },
        { "the right edge", { hit.getRight(), hit.getCentreY() }, false },
        { "the bottom edge", { hit.getCentreX(), hit.getBottom() }, false },
        { "just left of the zone", { hit.getX() - 0.5f, hit.getCentreY() }, false },
    };

    for (const auto& c : cases)
    {
        Toy fresh (LogoToy::hotpotLid);
        EXPECT_EQ (fresh.toy->pressAt (c.at), c.starts) << c.what;
        EXPECT_EQ (fresh.toy->isPlaying(), c.starts) << c.what;
    }

    // A press while it plays changes nothing: the play ends when the first one's time is up.
    toy.play();
    const double duration = toy.toy->toyDuration();
    toy.at (0.5);
    EXPECT_FALSE (toy.toy->pressAt (hit.getCentre()));
    EXPECT_TRUE (toy.toy->advanceToy (toy.start * 0.001 + duration - 0.001));
    EXPECT_FALSE (toy.toy->advanceToy (toy.start * 0.001 + duration + 0.001));
    EXPECT_FALSE (toy.toy->isPlaying());
    EXPECT_FALSE (toy.toy->advanceToy (toy.start * 0.001 + duration + 0.002)) << "over: nothing to repaint";
    EXPECT_TRUE (toy.toy->pressAt (hit.getCentre()));
}

TEST (LogoToys, APlateStartsItsToyOnlyOnALeftPressOnTheLogo)
{
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    const struct
    {
        const char* what;
        bool onTheLogo;
        juce::ModifierKeys buttons;
        bool starts;
    } cases[] = {
        { "left press on the logo", true, left, true },
        { "left press beside the logo", false, left, false },
        { "right press on the logo", true, juce::ModifierKeys::rightButtonModifier, false },
        { "middle press on the logo", true, juce::ModifierKeys::middleButtonModifier, false },
    };

    for (const auto& c : cases)
    {
        Face face;
        face.show();
        face.tick (16.0);
        auto& plate = face.plate (0);
        const auto hit = plate.toy()->toyHit();

        facetest::pressAt (plate, c.onTheLogo ? hit.getCentre() : hit.getTopLeft() - juce::Point<float> (0.5f, 0.5f),
                           c.buttons);

        EXPECT_EQ (plate.toy()->isPlaying(), c.starts) << c.what;
        EXPECT_EQ (face.editor->animationInterval() == 16, c.starts) << c.what << ": 60 Hz while it plays";
    }
}

// Each toy plays its time on the face's ticks, refusing presses, and ends on the first tick past
// it; then a press plays it again.
TEST (LogoToys, EachToyPlaysItsTimeAndStartsAgainOnlyAfterATickFoundItOver)
{
    const struct
    {
        int section;
        double seconds;
    } cases[] = { { 0, 1.29 }, { 1, 0.75 }, { 2, 1.4 }, { 3, 2.3 }, { 4, 1.25 } };

    for (const auto& c : cases)
    {
        Face face;
        face.show();
        face.tick (16.0);
        auto& plate = face.plate (c.section);
        const auto logo = plate.toy()->toyHit().getCentre();

        facetest::pressAt (plate, logo);
        ASSERT_TRUE (plate.toy()->isPlaying()) << c.section;
        EXPECT_DOUBLE_EQ (plate.toy()->toyDuration(), c.seconds) << c.section;

        // 16 ms ticks never land on the end itself.
        int ms = 0;
        while (ms + 16 < c.seconds * 1000.0)
        {
            ms += 16;
            face.tick (16.0);
            facetest::pressAt (plate, logo);
            ASSERT_TRUE (plate.toy()->isPlaying()) << c.section << " at " << ms << " ms";
        }

        face.tick (16.0);
        EXPECT_FALSE (plate.toy()->isPlaying()) << c.section << " at " << ms + 16 << " ms";

        facetest::pressAt (plate, logo);
        EXPECT_TRUE (plate.toy()->isPlaying()) << c.section;
    }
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

        facetest::pressAt (plate, plate.toy()->toyHit().getCentre());
        int ticks = 0;
        while (plate.toy()->isPlaying() && ticks++ < 400)
        {
            window.forget();
            face.tick (16.0);
        }

        ASSERT_FALSE (plate.toy()->isPlaying()) << section;
        const auto area = (plate.toLocal (plate.toy()->toyArea()).getSmallestIntegerContainer() + plate.getPosition())
                              .getIntersection (plate.getBounds());
        EXPECT_TRUE (window.requested().containsRectangle (area)) << section;

        const auto after = face.snapshot().getClippedImage (plate.getBounds()).createCopy();
        EXPECT_EQ (facetest::differenceOf (before, after).pixels, 0) << section;
    }
}

// The lid's droplets leave the rim 70 ms apart from 80 ms on and fly 0.65 s: the last of the nine
// lands at 1.29 s, and the lid plays until then, though its own chatter ends at 1.1 s.
TEST (LogoToys, TheLidPlaysUntilItsLastDropletHasLanded)
{
    Face face;
    face.show();
    face.tick (16.0);
    auto& plate = face.plate (0);
    facetest::pressAt (plate, plate.toy()->toyHit().getCentre());

    for (int ms = 16; ms <= 1200; ms += 16)
        face.tick (16.0);

    ASSERT_TRUE (plate.toy()->isPlaying()) << "at 1.2 s";

    int inTheAir = 0;
    facetest::recordPaint (plate,
                           [&inTheAir] (const RecordingRenderer& r)
                           {
                               for (const auto& shape : r.shapes)
                                   if ((shape.colour.getARGB() & 0xffffff) == 0xf4ecd6)
                                       ++inTheAir;
                           });
    EXPECT_EQ (inTheAir, 2) << "the eighth and ninth droplets at 1.2 s";

    Toy lid (LogoToy::hotpotLid);
    std::array<LogoToy::Droplet, LogoToy::dropletCount> droplets;
    EXPECT_NEAR (lid.toy->toyDuration(), 1.29, 1e-9);
    EXPECT_EQ (lid.toy->hotpotDroplets (1.289, droplets), 1);
    EXPECT_GT (droplets[0].u, 0.99f);
    EXPECT_EQ (lid.toy->hotpotDroplets (1.291, droplets), 0);
}

//==============================================================================
// Every pixel a toy draws over its play lies in the area the plate repaints for it.
TEST (LogoToy, DrawsOnlyWithinItsArea)
{
    for (const auto type : { LogoToy::hotpotLid, LogoToy::sieve, LogoToy::tollArm, LogoToy::tiltFigure, LogoToy::vice })
    {
        Toy toy (type);
        const auto area = toy.toy->toyArea().getSmallestIntegerContainer();
        const auto frame = area.expanded (40);
        const auto offset = -frame.getPosition().toFloat();
        toy.play();

        for (int ms = 0; ms <= juce::roundToInt (toy.toy->toyDuration() * 1000.0) + 100; ms += 5)
        {
            toy.at (ms * 0.001);
            toy.record (
                [&] (const RecordingRenderer&, const juce::Image& image)
                {
                    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
                    const auto inside = area - frame.getPosition();

                    for (int y = 0; y < image.getHeight(); ++y)
                        for (int x = 0; x < image.getWidth(); ++x)
                        {
                            if (! inside.contains (x, y))
                            {
                                ASSERT_EQ (pixels.getPixelColour (x, y).getAlpha(), 0)
                                    << type << " at " << ms << " ms, pixel " << x + frame.getX() << ", "
                                    << y + frame.getY() << " outside " << area.toString();
                            }
                        }
                },
                offset, frame.withZeroOrigin());
        }
    }
}

// A toy's area is known once for a layout; a toy over another layout has the area of that one.
TEST (LogoToy, AreaFollowsTheLayout)
{
    // A sieve over the compiled-in layout, and over a document that moves it 50 pixels right.
    const auto sieveArea = [] (const char* document)
    {
        juce::Component canvas;
        ostrel::ArtBundle bundle;
        if (document != nullptr)
            bundle.config.addDocument (document, static_cast<int> (std::strlen (document)));
        DesignSpace design (canvas, bundle);
        facetest::TestClock clock;
        return LogoToy (design, clock, LogoToy::sieve, "logoSieveHit", { "logoSieve" }).toyArea();
    };

    const auto home = sieveArea (nullptr);
    const auto moved = sieveArea (R"({ "layout": { "logoSieve": [ 383, 300, 71, 35 ],
                                                  "logoSieveUnder": [ 383, 300, 71, 35 ],
                                                  "logoSievePivot": [ 402, 323.6, 0, 0 ] } })");

    EXPECT_FALSE (home.isEmpty());
    EXPECT_EQ (sieveArea (nullptr), home);
    EXPECT_NEAR (moved.getX(), home.getX() + 50.0f, 1e-3f);
    EXPECT_NEAR (moved.getY(), home.getY(), 1e-3f);
    EXPECT_NEAR (moved.getWidth(), home.getWidth(), 1e-3f);
    EXPECT_NEAR (moved.getHeight(), home.getHeight(), 1e-3f);
}

// Pieces turned about a pivot t seconds into the play: the angle (degrees), where the pivot
// goes, and the vertical scale; the tilting figure's pose (its art, angle, and its point from
// the figure's pivot).
TEST (LogoToy, PosesOverThePlay)
{
    const juce::Point<float> pivot (100.0f, 200.0f);
    const auto handlePivot = juce::Point<float> (232.39f, 633.1f + 20.0f); // 20 below the handle's axis

    const struct
    {
        LogoToy::ToyType type;
        int piece;
        double t;
        const char* pose; // the tilting figure's pose piece
        double angle, dx, dy, scale;
    } cases[] = {
        // The lid chatters, jiggles and lifts.
        { LogoToy::hotpotLid, 0, 0.25, nullptr, 3.1028, -0.1452, -1.1635, 1.0 },
        { LogoToy::hotpotLid, 0, 0.6, nullptr, 3.7809, 0.0302, -1.2143, 1.0 },
        { LogoToy::hotpotLid, 0, 1.2, nullptr, 0.0, 0.0, 0.0, 1.0 }, // still while the last droplets fall
        // The toll arm swings out, dips, holds, comes back and overshoots.
        { LogoToy::tollArm, 0, 0.15, nullptr, 4.125, 0.0, 0.0, 1.0 },
        { LogoToy::tollArm, 0, 0.4, nullptr, 14.0, 0.0, 0.0, 1.0 },
        { LogoToy::tollArm, 0, 0.6, nullptr, 16.5, 0.0, 0.0, 1.0 },
        { LogoToy::tollArm, 0, 1.0, nullptr, 6.4942, 0.0, 0.0, 1.0 },
        { LogoToy::tollArm, 0, 1.275, nullptr, -1.8, 0.0, 0.0, 1.0 },
        // The sieve shakes and dies away.
        { LogoToy::sieve, 0, 0.1, nullptr, -0.6453, -1.4744, 0.0, 1.0 },
        { LogoToy::sieve, 0, 0.3, nullptr, 0.0149, 0.4525, 0.0, 1.0 },
        // The vice's handle foreshortens as it turns (10, 39.9 and 20 degrees); the knob stays on its end.
        { LogoToy::vice, 1, 0.06, nullptr, 0.0, 0.0, -0.3038, 0.9848 },
        { LogoToy::vice, 1, 0.3, nullptr, 0.0, 0.0, -4.6715, 0.7664 },
        { LogoToy::vice, 1, 0.75, nullptr, 0.0, 0.0, -1.2061, 0.9397 },
        { LogoToy::vice, 2, 0.06, nullptr, 0.0, 0.0, -0.3038, 1.0 },
        { LogoToy::vice, 2, 0.75, nullptr, 0.0, 0.0, -1.2061, 1.0 },
        // The figure hops aside, wobbles on landing, slides, and rocks back on its perch.
        { LogoToy::tiltFigure, 0, 0.6, "logoTiltPoseC", 19.2593, 17.8642, -16.1795, 1.0 },
        { LogoToy::tiltFigure, 0, 1.0, "logoTiltPoseD", 0.7216, 28.0, -14.03, 1.0 },
        { LogoToy::tiltFigure, 0, 1.5, "logoTiltPoseE", 0.0, 26.1852, -14.03, 1.0 },
        { LogoToy::tiltFigure, 0, 2.0, "logoTiltPoseF", 2.2916, 0.0, 0.0, 1.0 },
        { LogoToy::tiltFigure, 0, 2.2, "logoTiltPoseF", 0.4266, 0.0, 0.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        Toy toy (c.type);
        const auto at = juce::String (c.type) + "/" + juce::String (c.piece) + " at " + juce::String (c.t);

        if (c.pose != nullptr)
        {
            std::array<std::pair<LogoToy::TiltPose, float>, 2> poses;
            ASSERT_EQ (toy.toy->tiltPosesAt (c.t, poses), 1) << at;
            const auto& pose = poses[0].first;
            const auto figure = toy.design.artRect ("logoTiltFigurePivot").getPosition();
            EXPECT_EQ (pose.art, c.pose) << at;
            EXPECT_NEAR (pose.angle, c.angle, 1e-3) << at;
            EXPECT_NEAR (pose.x - figure.x, c.dx, 1e-3) << at;
            EXPECT_NEAR (pose.y - figure.y, c.dy, 1e-3) << at;
            EXPECT_FLOAT_EQ (poses[0].second, 1.0f) << at;
            continue;
        }

        const auto p = c.type == LogoToy::vice ? handlePivot : pivot;
        const auto pose = toy.toy->toyPose (c.piece, c.t, p);
        const auto moved = p.transformedBy (pose);
        EXPECT_NEAR (std::atan2 (pose.mat10, pose.mat00) * 180.0 / pi, c.angle, 1e-3) << at;
        EXPECT_NEAR (moved.x - p.x, c.dx, 1e-3) << at;
        EXPECT_NEAR (moved.y - p.y, c.dy, 1e-3) << at;
        EXPECT_NEAR (std::hypot (pose.mat01, pose.mat11), c.scale, 1e-4) << at;
    }
}

TEST (LogoToy, TollArmRestsOverItsBaseShiftedByItsRestOffset)
{
    Toy toy (LogoToy::tollArm);

    toy.record (
        [&toy] (const RecordingRenderer& r, const juce::Image&)
        {
            const auto arm = toy.drawsOf (r, "logoTollArm");
            ASSERT_EQ (arm.size(), 1u);
            const auto armRect = toy.design.artRect ("logoTollArm");
            const auto rest = toy.design.artRect ("logoTollArmRest").getPosition();
            const auto topLeft = landing (arm[0], armRect, armRect.getTopLeft());
            const auto bottomRight = landing (arm[0], armRect, armRect.getBottomRight());
            EXPECT_NEAR (topLeft.x, armRect.getX() + rest.x, 1e-3);
            EXPECT_NEAR (topLeft.y, armRect.getY() + rest.y, 1e-3);
            EXPECT_NEAR (bottomRight.x, armRect.getRight() + rest.x, 1e-3);
            EXPECT_NEAR (bottomRight.y, armRect.getBottom() + rest.y, 1e-3);
            EXPECT_NEAR (arm[0].transform.mat01, 0.0f, 1e-6);
            EXPECT_NEAR (arm[0].transform.mat10, 0.0f, 1e-6);

            const auto base = toy.drawsOf (r, "logoTollArmBase");
            ASSERT_EQ (base.size(), 1u);
            const auto baseRect = toy.design.artRect ("logoTollArmBase");
            EXPECT_NEAR (landing (base[0], baseRect, baseRect.getTopLeft()).y, baseRect.getY(), 1e-3);

            EXPECT_TRUE (toy.drawsOf (r, "logoTollArmUnder").empty());
        });
}

TEST (LogoToy, ViceFadesOverItsLastThreeTenths)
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

    Toy toy (LogoToy::vice);
    toy.play();

    for (const auto& c : cases)
    {
        toy.at (c.t);
        toy.record (
            [&] (const RecordingRenderer& r, const juce::Image&)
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

                EXPECT_EQ (toy.drawsOf (r, "logoViceBody").size(), c.bodyDraws) << c.t;
                EXPECT_EQ (toy.drawsOf (r, "logoViceHandle").size(), c.bodyDraws > 0 ? 1u : 0u) << c.t;
            });
    }
}

TEST (LogoToy, TiltFigureCrossfadesFromItsTippedPose)
{
    Toy toy (LogoToy::tiltFigure);
    toy.play();
    toy.at (0.4);
    const auto pivot = toy.design.artRect ("logoTiltFigurePivot").getPosition();

    toy.record (
        [&] (const RecordingRenderer& r, const juce::Image&)
        {
            const auto tipped = toy.drawsOf (r, "logoTiltPoseB");
            const auto hop = toy.drawsOf (r, "logoTiltPoseC");
            ASSERT_EQ (tipped.size(), 1u);
            ASSERT_EQ (hop.size(), 1u);
            // The renderer keeps an opacity in 8 bits.
            EXPECT_NEAR (tipped[0].opacity, 4.0f / 9.0f, 1.0f / 255.0f);
            EXPECT_NEAR (hop[0].opacity, 5.0f / 9.0f, 1.0f / 255.0f);

            // The tipped pose at its end: its anchor 4 to the right of the pivot, turned 14 degrees.
            const auto anchor = landing (tipped[0], toy.design.artRect ("logoTiltPoseB"),
                                         toy.design.artRect ("logoTiltPoseBAnchor").getPosition());
            EXPECT_NEAR (anchor.x, pivot.x + 4.0f, 1e-3);
            EXPECT_NEAR (anchor.y, pivot.y, 1e-3);
            EXPECT_NEAR (std::atan2 (tipped[0].transform.mat10, tipped[0].transform.mat00) * 180.0 / pi, 14.0, 1e-3);
        });
}

// Each droplet keeps its own path from the rim until it lands, whatever the others do, and every
// play throws them the same way.
TEST (LogoToy, DropletsKeepTheirPathsAndRepeatOnEveryPlay)
{
    Toy toy (LogoToy::hotpotLid);
    toy.play();
    const auto lid = toy.design.artRect ("logoHotpotLid");
    const float rimY = lid.getBottom() - 0.6f;
    const int end = juce::roundToInt (toy.toy->toyDuration() * 1000.0);

    std::vector<std::vector<juce::Point<float>>> firstPlay;
    int most = 0;

    for (int ms = 0; ms <= end; ms += 2)
    {
        toy.at (ms * 0.001);
        auto now = toy.dropletsDrawn();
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

    Toy again (LogoToy::hotpotLid);
    again.play();

    for (int ms = 0; ms <= end; ms += 2)
    {
        again.at (ms * 0.001);
        ASSERT_EQ (again.dropletsDrawn(), firstPlay[static_cast<size_t> (ms / 2)]) << ms;
    }
}
} // namespace
