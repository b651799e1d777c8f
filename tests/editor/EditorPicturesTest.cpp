#include "FaceFixture.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{
using facetest::Face;

// The mean difference of a colour channel (0..255) between a picture and another drawn at a
// whole multiple of its size, where the larger picture's blocks are each averaged to one pixel.
double meanDifference (const juce::Image& larger, const juce::Image& design)
{
    const int scale = larger.getWidth() / design.getWidth();
    double sum = 0.0;

    for (int y = 0; y < design.getHeight(); ++y)
        for (int x = 0; x < design.getWidth(); ++x)
        {
            float r = 0.0f, g = 0.0f, b = 0.0f;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                {
                    const auto c = larger.getPixelAt (x * scale + dx, y * scale + dy);
                    r += c.getFloatRed();
                    g += c.getFloatGreen();
                    b += c.getFloatBlue();
                }

            const auto d = design.getPixelAt (x, y);
            const float n = static_cast<float> (scale * scale);
            sum += std::abs (r / n - d.getFloatRed()) + std::abs (g / n - d.getFloatGreen())
                   + std::abs (b / n - d.getFloatBlue());
        }

    return 255.0 * sum / (3.0 * design.getWidth() * design.getHeight());
}

// Whether a picture is painted art rather than a blank or a plain one: opaque everywhere and in
// many colours over a grid of some 160 points across (a plain face has a handful).
testing::AssertionResult paintedInFull (const juce::Image& picture)
{
    std::set<juce::uint32> colours;
    int points = 0;
    const int step = std::max (4, picture.getWidth() / 160);
    for (int y = 0; y < picture.getHeight(); y += step)
        for (int x = 0; x < picture.getWidth(); x += step, ++points)
        {
            const auto c = picture.getPixelAt (x, y);
            if (c.getAlpha() != 255)
                return testing::AssertionFailure() << "not opaque at " << x << ", " << y;
            colours.insert (c.getARGB());
        }

    if (colours.size() * 8 < static_cast<size_t> (points))
        return testing::AssertionFailure() << "only " << colours.size() << " colours at " << points << " points";
    return testing::AssertionSuccess();
}

// How much a picture's brightness varies: its standard deviation, 0..0.5.
float spreadOf (const juce::Image& picture)
{
    double sum = 0.0, squares = 0.0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const double b = picture.getPixelAt (x, y).getPerceivedBrightness();
            sum += b;
            squares += b * b;
        }
    const double n = static_cast<double> (picture.getWidth() * picture.getHeight());
    return static_cast<float> (std::sqrt (std::max (0.0, squares / n - (sum / n) * (sum / n))));
}

// The mean brightness of a picture, 0..1.
float brightnessOf (const juce::Image& picture)
{
    double sum = 0.0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            sum += picture.getPixelAt (x, y).getPerceivedBrightness();
    return static_cast<float> (sum / (picture.getWidth() * picture.getHeight()));
}

// The whole face as a person sees it, at the design size, at twice it and letterboxed: the same
// face each time, drawn finer at twice its size and with bars beside it when letterboxed.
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

    juce::Image atDesignSize;

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size.name);
        face.editor->setSize (size.width, size.height);
        const auto picture = face.snapshot();
        ASSERT_EQ (picture.getWidth(), size.width);
        savePicture (picture, size.name);
        EXPECT_TRUE (paintedInFull (picture));

        const auto box = face.editor->letterbox();
        const auto faceArea = picture.getClippedImage (box);

        if (atDesignSize.isNull())
        {
            ASSERT_EQ (box, juce::Rectangle<int> (0, 0, 634, 840));
            atDesignSize = picture.createCopy();
            continue;
        }

        ASSERT_EQ (box.getWidth() % 634, 0) << box.toString();
        EXPECT_EQ (box.getHeight() * 634, box.getWidth() * 840) << box.toString();
        EXPECT_LT (meanDifference (faceArea, atDesignSize), box.getWidth() == 634 ? 0.5 : 6.0);

        // The bars beside a letterboxed face are a plain dark, not more of the face.
        if (box.getWidth() < size.width)
        {
            const auto bar = picture.getClippedImage ({ 0, 0, box.getX(), size.height });
            EXPECT_LT (spreadOf (bar), 0.25f * spreadOf (faceArea));
            EXPECT_LT (brightnessOf (bar), brightnessOf (faceArea));
        }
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

    const auto loud1x = designArea (face, bridge, 1.0f);
    const auto loud2x = designArea (face, bridge, 2.0f);
    savePicture (stacked ({ rest1x, loud1x }), "meters-1x.png");
    savePicture (stacked ({ rest2x, loud2x }), "meters-2x.png");
    savePicture (face.snapshot(), "face-meters-loud.png");

    // The needles and the LED moved; at twice the size the bridge is the same, drawn finer.
    EXPECT_TRUE (paintedInFull (rest1x));
    EXPECT_GT (meanDifference (loud1x, rest1x), 1.0);
    EXPECT_LT (meanDifference (rest2x, rest1x), 6.0);
    EXPECT_LT (meanDifference (loud2x, loud1x), 6.0);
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

    // Every control shows its own text; 2 s after the last touch the LCD is dark.
    const auto dark = brightnessOf (at1x.back());
    for (size_t i = 0; i + 1 < at1x.size(); ++i)
    {
        SCOPED_TRACE (i);
        if (i > 0)
        {
            EXPECT_GT (meanDifference (at1x[i], at1x[i - 1]), 0.5) << "the same text as the control before";
        }
        EXPECT_GT (brightnessOf (at1x[i]), dark + 0.02f);
        EXPECT_LT (meanDifference (at2x[i], at1x[i]), 10.0);
    }

    // The glass drawn by code, lit and dark, in place of the frame art.
    const auto glass = [] (juce::Colour backlight, bool lit)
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

    const auto litGlass = glass (juce::Colour (0xffa8b878), true);
    const auto darkGlass = glass (juce::Colour (0xff66705a), false);
    savePicture (stacked ({ litGlass, darkGlass }), "lcd-cracked-glass-4x.png");
    EXPECT_GT (brightnessOf (litGlass), brightnessOf (darkGlass) + 0.05f);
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
