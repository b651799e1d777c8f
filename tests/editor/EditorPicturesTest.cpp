#include "FaceFixture.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace
{
using facetest::Face;

// The whole face as a person sees it, at the design size, at twice it and letterboxed.
TEST (EditorPictures, TheFaceAtItsSizes)
{
    Face face;
    face.setParameter ("drive_in", 1.0f);
    face.setParameter ("eq_in", 1.0f);
    face.setParameter ("eq_lf_bell", 1.0f);
    face.setParameter ("comp_in", 1.0f);
    face.setParameter ("comp_auto", 1.0f);
    face.show();
    face.tick (0);

    const struct
    {
        int width, height;
        const char* name;
    } sizes[] = {
        { 634, 840, "face-634x840.png" },
        { 1268, 1680, "face-1268x1680.png" },
        { 1000, 840, "face-1000x840.png" },
    };

    for (const auto& size : sizes)
    {
        face.editor->setSize (size.width, size.height);
        const auto picture = face.snapshot();
        ASSERT_EQ (picture.getWidth(), size.width);
        savePicture (picture, size.name);
    }
}
// Pictures stacked top to bottom on the face's background colour.
juce::Image stacked (const std::vector<juce::Image>& pictures)
{
    int width = 0, height = 0;
    for (const auto& p : pictures)
    {
        width = std::max (width, p.getWidth());
        height += p.getHeight() + 4;
    }

    juce::Image sheet (juce::Image::ARGB, width, height, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff1f1d1b));

    int y = 0;
    for (const auto& p : pictures)
    {
        g.drawImageAt (p, 0, y);
        y += p.getHeight() + 4;
    }

    return sheet;
}

// A design rectangle of the face as painted, at 1x or 2x.
juce::Image designArea (Face& face, juce::Rectangle<float> area, float scale)
{
    face.editor->setSize (634, 840);
    return face.editor->createComponentSnapshot (area.getSmallestIntegerContainer(), true, scale);
}

// The meter bridge resting, then with the processor's meters loud, the gate shut hard and the
// fader pushed up; the whole face loud as well, to see the cap and the LED in place.
TEST (EditorPictures, MeterBridgeAtRestAndLoud)
{
    Face face;
    face.show();
    face.setParameter ("comp_in", 1.0f);
    face.setParameter ("gate_in", 1.0f);
    const juce::Rectangle<float> bridge (236.0f, 88.0f, 280.0f, 62.0f);

    const auto run = [&face] (double milliseconds)
    {
        for (double t = 0.0; t < milliseconds; t += 1000.0 / 30.0)
        {
            face.processor.blockCounter.fetch_add (1);
            face.tick (1000.0 / 30.0);
        }
    };

    run (1000.0);
    const auto rest1x = designArea (face, bridge, 1.0f);
    const auto rest2x = designArea (face, bridge, 2.0f);

    face.processor.compGainReductionDb.store (-8.0f);
    face.processor.gateGainReductionDb.store (-12.0f);
    face.processor.outputMeanSquare.store (0.0251f); // +2 VU
    face.setParameter ("fader", 0.9f);
    run (1000.0);

    savePicture (stacked ({ rest1x, designArea (face, bridge, 1.0f) }), "meters-1x.png");
    savePicture (stacked ({ rest2x, designArea (face, bridge, 2.0f) }), "meters-2x.png");
    savePicture (face.snapshot(), "face-meters-loud.png");
}

// The LCD lit on a few controls, then dark on the fader, at 1x and 2x; and its cracked glass.
TEST (EditorPictures, LcdLitAndDark)
{
    Face face;
    face.show();
    auto& editor = *face.editor;
    const auto lcd = facetest::designRect ("lcd").expanded (3.0f);

    const auto touch = [&face, &editor] (juce::Component& component)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &component, &component, now, {}, now, 1, false);
        editor.mouseWheelMove (e, {});
        face.tick (10.0);
    };

    face.setParameter ("hpf", 120.0f);
    face.setParameter ("comp_ratio", 4.0f);
    face.setParameter ("eq_hmf_gain", -3.5f);
    face.setParameter ("drive_stage", 1.0f);

    std::vector<juce::Image> at1x, at2x;
    const auto shoot = [&]
    {
        at1x.push_back (designArea (face, lcd, 1.0f));
        at2x.push_back (designArea (face, lcd, 2.0f));
    };

    for (const auto* title : { "High-pass", "Comp ratio", "High-mid gain", "Stage 2", "Gate threshold" })
    {
        touch (face.control (title));
        shoot();
    }

    face.tick (2100.0);
    shoot();

    savePicture (stacked (at1x), "lcd-1x.png");
    savePicture (stacked (at2x), "lcd-2x.png");

    // The glass drawn by code, lit and dark, in place of the frame art.
    const auto glass = [&editor] (juce::Colour backlight, bool lit)
    {
        const auto area = facetest::designRect ("lcd").expanded (3.0f);
        juce::Image image (juce::Image::ARGB, juce::roundToInt (area.getWidth() * 4.0f),
                           juce::roundToInt (area.getHeight() * 4.0f), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (4.0f));
        LcdReadout::drawCrackedGlass (g, facetest::designRect ("lcd"), backlight);
        LcdReadout::drawLcdText (g, facetest::designRect ("lcdText"), "-12.5 dB", lit, nullptr);
        return image;
    };

    savePicture (stacked ({ glass (juce::Colour (0xffa8b878), true), glass (juce::Colour (0xff66705a), false) }),
                 "lcd-cracked-glass-4x.png");
}

// Drive dragged down past Filters and Gate: its shadow under it, the two plates gliding up to
// make room; then, after the drop, the strip settled in its new order.
TEST (EditorPictures, TheStripMidDragAndAfterTheDrop)
{
    Face face;
    face.setParameter ("drive_in", 1.0f);
    face.setParameter ("comp_in", 1.0f);
    face.show();
    face.tick (0);

    const auto grip = face.editor->getLocalPoint (&face.grip (0), juce::Point<int> (10, 30)).toFloat();
    face.press (grip);
    face.pointer (grip.translated (0, 140), juce::ModifierKeys::leftButtonModifier);
    face.tick (16.0);
    face.tick (16.0);

    const auto& filters = face.plate (1);
    ASSERT_LT (filters.shownY(), filters.homeRect().getY()) << "the Filters plate makes room";
    ASSERT_GT (filters.shownY(), face.plate (0).homeRect().getY()) << "and is still on its way";
    const auto during = face.snapshot();
    ASSERT_EQ (during.getWidth(), 634);
    savePicture (during, "reorder-mid-drag-634x840.png");

    face.release (grip.translated (0, 140));
    for (int i = 0; i < 60; ++i)
        face.tick (16.0);

    ASSERT_EQ (juce::roundToInt (face.parameterValue ("order")), 30) << "Filters, Gate, Drive, EQ, Compressor";
    savePicture (face.snapshot(), "reorder-after-drop-634x840.png");
}
} // namespace
