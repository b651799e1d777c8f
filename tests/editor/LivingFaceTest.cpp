#include "FaceFixture.h"
#include "WindowImage.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>

namespace
{
using facetest::Face;

void startToy (Face& face, int section)
{
    auto& plate = face.plate (section);
    facetest::pressAt (plate, plate.toy()->toyHit().getCentre());
    ASSERT_TRUE (plate.toy()->isPlaying()) << "section " << section;
}

void setStageThree (Face& face, bool on)
{
    face.setParameter ("drive_in", on ? 1.0f : 0.0f);
    face.setParameter ("drive_stage", on ? 2.0f : 0.0f);
}

// Every toy, a blink, a glance and stage 3 run while the plates glide back and forth; after every
// tick the face as a window holds it (only the requested areas redrawn) must be the face painted
// whole. Anything the animation leaves unrepainted shows as a difference.
TEST (LivingFace, LeavesNoTrailsAnywhere)
{
    const int sizes[][2] = { { 634, 840 }, { 951, 1260 } };

    for (const auto& size : sizes)
    {
        Face face;
        face.show();
        face.editor->setSize (size[0], size[1]);
        setStageThree (face, true);
        face.editor->blinkIn = 0.3f;
        face.editor->glanceIn = 1.2f;
        face.tick (16.0);

        facetest::WindowImage window (*face.editor);

        for (int s = 0; s < 5; ++s)
            startToy (face, s);

        // Where the order changes from outside, in ms from the start: the Drive plate goes down,
        // back up, and to the bottom.
        const struct
        {
            int atMs, order;
        } orderChanges[] = { { 100, 33 }, { 700, 0 }, { 1300, 119 }, { 1900, 5 } };

        bool sawSparks = false, sawBlink = false, sawGlance = false;

        for (int ms = 16; ms <= 2560; ms += 16)
        {
            for (const auto& change : orderChanges)
                if (ms == change.atMs / 16 * 16)
                    face.setParameter ("order", static_cast<float> (change.order));

            if (ms == 2304)
                setStageThree (face, false);

            face.tick (16.0);
            const auto whole = window.fullPaint();
            window.paintRequested (&whole);

            const auto& editor = *face.editor;
            sawSparks = sawSparks || editor.sparkLevel > 0.0f;
            sawBlink = sawBlink || (editor.shownFrame > 0 && editor.shownFrame < editor.glanceBase);
            sawGlance = sawGlance || editor.shownFrame >= editor.glanceBase;

            const auto trails = facetest::differenceOf (window.composed, whole);
            const auto painted = facetest::differenceOf (window.picture, whole, 2);

            if (trails.pixels != 0 || painted.pixels != 0)
            {
                savePicture (window.picture, "trails-window.png");
                savePicture (whole, "trails-whole.png");
            }

            ASSERT_EQ (trails.pixels, 0) << size[0] << " x " << size[1] << " at " << ms << " ms, within "
                                         << trails.bounds.toString();
            ASSERT_EQ (painted.pixels, 0) << size[0] << " x " << size[1] << " at " << ms << " ms, within "
                                          << painted.bounds.toString() << ", by up to " << painted.largest;
        }

        EXPECT_TRUE (sawSparks);
        EXPECT_TRUE (sawBlink);
        EXPECT_TRUE (sawGlance);
        for (int section = 0; section < 5; ++section)
            EXPECT_FALSE (face.plate (section).toy()->isPlaying()) << section;
    }
}

// The living face as a person sees it, at the design size.
TEST (LivingFacePictures, StageThreeToysAndBlink)
{
    {
        Face face;
        face.show();
        setStageThree (face, true);

        // Into a spark burst, with the smoke well up.
        for (int i = 0; i < 200 && ! (face.editor->sparkLevel > 0.0f && face.editor->clock > 0.8); ++i)
            face.tick (16.0);

        ASSERT_GT (face.editor->sparkLevel, 0.0f);
        savePicture (face.snapshot(), "living-stage3.png");
    }

    const struct
    {
        int section;
        double atSeconds;
        const char* name;
    } toys[] = {
        { 0, 0.45, "living-toy-hotpot.png" }, { 1, 0.12, "living-toy-sieve.png" }, { 2, 0.45, "living-toy-toll.png" },
        { 3, 0.9, "living-toy-tilt.png" },    { 4, 0.3, "living-toy-vice.png" },
    };

    for (const auto& toy : toys)
    {
        Face face;
        face.show();
        face.tick (16.0);
        startToy (face, toy.section);
        face.tick (toy.atSeconds * 1000.0);
        savePicture (face.snapshot(), toy.name);
    }

    {
        Face face;
        face.show();
        face.editor->blinkIn = 0.01f;

        for (int i = 0; i < 100 && face.editor->shownFrame != face.editor->blinkFrameCount; ++i)
            face.tick (4.0);

        ASSERT_EQ (face.editor->shownFrame, face.editor->blinkFrameCount);
        savePicture (face.snapshot(), "living-blink.png");
    }
}
} // namespace
