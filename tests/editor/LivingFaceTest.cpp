#include "FaceFixture.h"
#include "RecordingRenderer.h"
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

// Which of the creature's frames and the stage-3 sparks a paint of the face drew.
struct SeenOnTheFace
{
    explicit SeenOnTheFace (TarnwickEditor& editor) : art (editor, editor.artBundle)
    {
        for (int n = 1; art.artPiece ("alienBlink" + juce::String (n)) != nullptr; ++n)
            closedEyes = n;
    }

    void look (const facetest::RecordingRenderer& r)
    {
        const auto drew = [this, &r] (const juce::String& name)
        {
            auto* entry = art.artPiece (name);

            for (const auto& draw : r.images)
                for (int k = 1; k <= 3; ++k)
                    if (entry != nullptr && entry->imageAt (k).isValid() && draw.image == entry->imageAt (k))
                        return true;

            return false;
        };

        sparks = drew ("s3Sparks");
        closed = drew ("alienBlink" + juce::String (closedEyes));
        blink = false;
        for (int n = 1; n <= closedEyes; ++n)
            blink = blink || drew ("alienBlink" + juce::String (n));
        glance = drew ("alienGlanceLeft") || drew ("alienGlanceRight");

        sawSparks = sawSparks || sparks;
        sawBlink = sawBlink || blink;
        sawGlance = sawGlance || glance;
    }

    // A paint of the face limited to an area, looked at.
    void lookAt (TarnwickEditor& editor, juce::Rectangle<int> area)
    {
        juce::Image target (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        facetest::RecordingRenderer renderer (target);
        {
            juce::Graphics g (renderer);
            g.reduceClipRegion (area);
            editor.paintEntireComponent (g, true);
        }
        look (renderer);
    }

    const DesignSpace art;
    int closedEyes = 0;
    bool sparks = false, closed = false, blink = false, glance = false;
    bool sawSparks = false, sawBlink = false, sawGlance = false;
};

// Every toy and stage 3 run while the plates glide back and forth, then the face idles on until
// the creature has blinked and glanced; after every tick the face as a window holds it (only the
// requested areas redrawn) must be the face painted whole. Anything the animation leaves
// unrepainted shows as a difference. At the design size, a size between whole multiples, and
// letterboxed.
TEST (LivingFace, LeavesNoTrailsAnywhere)
{
    const int sizes[][2] = { { 634, 840 }, { 951, 1260 }, { 1000, 840 } };

    for (const auto& size : sizes)
    {
        Face face;
        face.show();
        face.editor->setSize (size[0], size[1]);
        setStageThree (face, true);
        face.tick (16.0);
        SeenOnTheFace seen (*face.editor);

        facetest::WindowImage window (*face.editor);

        for (int s = 0; s < 5; ++s)
            startToy (face, s);

        // Where the order changes from outside, in ms from the start: the Drive plate goes down,
        // back up, and to the bottom.
        const struct
        {
            int atMs, order;
        } orderChanges[] = { { 100, 33 }, { 700, 0 }, { 1300, 119 }, { 1900, 5 } };

        for (int ms = 16; ms <= 2560 || ! (seen.sawBlink && seen.sawGlance); ms += 16)
        {
            for (const auto& change : orderChanges)
                if (ms == change.atMs / 16 * 16)
                    face.setParameter ("order", static_cast<float> (change.order));

            if (ms == 2304)
                setStageThree (face, false);

            ASSERT_LT (ms, 12000) << "the creature blinks and glances within 12 s";
            face.tick (16.0);

            // The face painted whole, as the window would paint it, noting what it drew.
            juce::Image whole (juce::Image::ARGB, face.editor->getWidth(), face.editor->getHeight(), true);
            {
                facetest::RecordingRenderer renderer (whole);
                {
                    juce::Graphics g (renderer);
                    face.editor->paintEntireComponent (g, true);
                }
                seen.look (renderer);
            }
            window.paintRequested (&whole);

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

        EXPECT_TRUE (seen.sawSparks);
        EXPECT_TRUE (seen.sawBlink);
        EXPECT_TRUE (seen.sawGlance);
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
        SeenOnTheFace seen (*face.editor);
        const auto sparks = seen.art.artRect ("s3Sparks").getSmallestIntegerContainer();

        for (int i = 0; i < 200 && ! (seen.sparks && i > 50); ++i)
        {
            face.tick (16.0);
            seen.lookAt (*face.editor, sparks);
        }

        ASSERT_TRUE (seen.sparks);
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
        SeenOnTheFace seen (*face.editor);
        const auto creature = seen.art.artRect ("alienRest").getSmallestIntegerContainer();

        // The eyes closed, in the first blink.
        for (int i = 0; i < 500 && ! seen.closed; ++i)
        {
            face.tick (16.0);
            seen.lookAt (*face.editor, creature);
        }

        ASSERT_TRUE (seen.closed);
        savePicture (face.snapshot(), "living-blink.png");
    }
}
} // namespace
