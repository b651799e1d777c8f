/*
 * Tests drawing art entries and glyph text onto fresh transparent canvases, judged by sampled
 * pixel colours and by each call's return value. Entries are built from PNG bytes directly,
 * through OnePiece, or through a FakeArt table read by an ArtStore and wrapped in an ArtBundle.
 * Most tests scope the juce::Graphics in a block and read pixels after it closes. The cases cover
 * stretched placement, filmstrip frame choice, rotation about the area centre, glyph-strip layout
 * and justification, the plain-font fallback and the kit font helpers.
 */
#include "FakeArt.h"
#include "kit/ArtDrawing.h"

#include <gtest/gtest.h>

namespace
{
using kittest::FakeArt;
using kittest::near;
using kittest::solidImage;

// The last argument clears the image, so every pixel starts with alpha 0 until something is drawn
// on it.
juce::Image canvas (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true);
}

// A pixel still counts as clear only while its alpha is 0, which works because canvas starts fully
// transparent.
bool isClear (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha() == 0;
}

// An entry holding one picture at 1x, kept with its bytes.
struct OnePiece
{
    // bytes is declared before entry, so it is built before the constructor body passes its data
    // to entry, and it lives exactly as long as entry does.
    explicit OnePiece (const juce::Image& image) : bytes (kittest::pngBytes (image))
    {
        entry.addScale (1, bytes.getData(), static_cast<int> (bytes.getSize()));
    }

    juce::MemoryBlock bytes;
    ostrel::ArtEntry entry;
};

// The 1x art is a 10 x 10 red square and the 2x art a 20 x 20 lime square, so the colour found in
// each area shows which scale was drawn.
TEST (ArtDrawing, ArtIsStretchedIntoItsAreaAtTheScaleDrawn)
{
    const auto b1 = kittest::pngBytes (solidImage (10, 10, juce::Colours::red));
    const auto b2 = kittest::pngBytes (solidImage (20, 20, juce::Colours::lime));
    ostrel::ArtEntry entry;
    entry.addScale (1, b1.getData(), static_cast<int> (b1.getSize()));
    entry.addScale (2, b2.getData(), static_cast<int> (b2.getSize()));

    auto image = canvas (40, 40);
    {
        juce::Graphics g (image);
        // stretchToFit ignores aspect ratio: the square fills all 30 x 10, so points near opposite
        // corners, (6, 6) and (33, 13), are both red.
        EXPECT_TRUE (entry.drawArt (g, { 5, 5, 30, 10 }, 1.0f, juce::RectanglePlacement::stretchToFit));
        EXPECT_TRUE (entry.drawArt (g, { 5, 20, 30, 10 }, 2.0f, juce::RectanglePlacement::stretchToFit));
        // An area with zero width or zero height draws nothing and returns false.
        EXPECT_FALSE (entry.drawArt (g, { 5, 35, 0, 10 }, 1.0f, juce::RectanglePlacement::stretchToFit));
        EXPECT_FALSE (entry.drawArt (g, { 5, 35, 10, 0 }, 1.0f, juce::RectanglePlacement::stretchToFit));
    }

    EXPECT_TRUE (near (image.getPixelAt (6, 6), juce::Colours::red));
    EXPECT_TRUE (near (image.getPixelAt (33, 13), juce::Colours::red));
    EXPECT_TRUE (near (image.getPixelAt (20, 25), juce::Colours::lime)) << "2x art at scale 2";
    // The clear points lie just outside the drawn areas: x 3 is left of 5, y 17 falls in the gap
    // between 15 and 20, and x 37 is past 35.
    EXPECT_TRUE (isClear (image, 3, 10));
    EXPECT_TRUE (isClear (image, 20, 17));
    EXPECT_TRUE (isClear (image, 37, 10));
}

TEST (ArtDrawing, FilmstripFrames)
{
    // Three frames 33 wide in a strip 100 wide; the last column belongs to no frame.
    auto strip = canvas (100, 10);
    strip.clear ({ 0, 0, 33, 10 }, juce::Colours::red);
    strip.clear ({ 33, 0, 33, 10 }, juce::Colours::lime);
    strip.clear ({ 66, 0, 33, 10 }, juce::Colours::blue);
    strip.clear ({ 99, 0, 1, 10 }, juce::Colours::white);
    OnePiece piece (strip);

    // Indices below the range give the first frame and indices above it give the last; with three
    // frames, -1 gives red and 7 gives blue.
    const std::pair<int, juce::Colour> cases[] = { { 0, juce::Colours::red },
                                                   { 1, juce::Colours::lime },
                                                   { 2, juce::Colours::blue },
                                                   { -1, juce::Colours::red },
                                                   { 7, juce::Colours::blue } };

    for (const auto& [index, colour] : cases)
    {
        auto image = canvas (20, 20);
        {
            juce::Graphics g (image);
            EXPECT_TRUE (piece.entry.drawFrame (g, { 0, 0, 20, 20 }, 1.0f, index, 3));
        }

        // 400 is 20 x 20, so every pixel must be the frame's colour, with nothing leaking in from
        // a neighbouring frame or the white column.
        EXPECT_EQ (kittest::countPixels (image, colour), 400) << "frame index " << index;
    }

    auto image = canvas (20, 20);
    juce::Graphics g (image);
    // A frame count of zero returns false.
    EXPECT_FALSE (piece.entry.drawFrame (g, { 0, 0, 20, 20 }, 1.0f, 0, 0));
    // 101 frames in a 100-pixel strip gives each frame a width below one pixel.
    EXPECT_FALSE (piece.entry.drawFrame (g, { 0, 0, 20, 20 }, 1.0f, 0, 101)) << "frames narrower than a pixel";
    EXPECT_FALSE (piece.entry.drawFrame (g, { 0, 0, 0, 20 }, 1.0f, 0, 3));
}

TEST (ArtDrawing, RotationIsAboutTheAreaCentre)
{
    // Red above, blue below.
    auto picture = canvas (20, 20);
    picture.clear ({ 0, 0, 20, 10 }, juce::Colours::red);
    picture.clear ({ 0, 10, 20, 10 }, juce::Colours::blue);
    OnePiece piece (picture);

    // Each call draws onto its own fresh 60 x 60 canvas, so the angles cannot affect one another;
    // the area's centre is (30, 30).
    auto turned = [&] (float angle)
    {
        auto image = canvas (60, 60);
        juce::Graphics g (image);
        EXPECT_TRUE (piece.entry.drawRotated (g, { 10, 10, 40, 40 }, 1.0f, angle));
        return image;
    };

    const auto upright = turned (0.0f);
    EXPECT_TRUE (near (upright.getPixelAt (30, 15), juce::Colours::red));
    EXPECT_TRUE (near (upright.getPixelAt (30, 45), juce::Colours::blue));
    EXPECT_TRUE (isClear (upright, 5, 30));

    const auto quarter = turned (juce::MathConstants<float>::halfPi);
    // A quarter turn moves the red top half to the right of the centre, so positive angles turn
    // clockwise in screen coordinates, where y grows downwards.
    EXPECT_TRUE (near (quarter.getPixelAt (45, 30), juce::Colours::red)) << "positive angles turn clockwise";
    EXPECT_TRUE (near (quarter.getPixelAt (15, 30), juce::Colours::blue));

    // A half turn swaps the halves: blue above the centre, red below it.
    const auto half = turned (juce::MathConstants<float>::pi);
    EXPECT_TRUE (near (half.getPixelAt (30, 15), juce::Colours::blue));
    EXPECT_TRUE (near (half.getPixelAt (30, 45), juce::Colours::red));

    // A wide area scales the square to its width, about its centre: it overflows the height.
    auto wide = canvas (80, 80);
    {
        juce::Graphics g (wide);
        EXPECT_TRUE (piece.entry.drawRotated (g, { 10, 25, 60, 30 }, 1.0f, 0.0f));
        EXPECT_FALSE (piece.entry.drawRotated (g, { 10, 25, 0, 30 }, 1.0f, 0.0f));
    }
    // The wide area's centre is (40, 40), and the square is scaled to the area's width of 60, so
    // it spans y 10 to 70. (40, 15) lies above the area's top at 25, and (40, 65) lies below its
    // bottom at 55.
    EXPECT_TRUE (near (wide.getPixelAt (40, 15), juce::Colours::red));
    EXPECT_TRUE (near (wide.getPixelAt (40, 65), juce::Colours::blue));
}

//==============================================================================
// A glyph strip for the order "AB ": red A, lime B, blue space, cells 4 x 8.
struct GlyphFace
{
    GlyphFace()
    {
        auto strip = canvas (12, 8);
        strip.clear ({ 0, 0, 4, 8 }, juce::Colours::red);
        strip.clear ({ 4, 0, 4, 8 }, juce::Colours::lime);
        strip.clear ({ 8, 0, 4, 8 }, juce::Colours::blue);
        // The name parses as piece "glyphs" at scale 1, type png, which is the piece the bundle
        // uses for glyph text.
        art.addPng ("glyphs1x_png", strip);
        // The order string gives each character its cell: 'A' is cell 0, 'B' cell 1 and ' ' cell
        // 2.
        art.addText ("common_json", R"({ "glyphs": { "order": "AB " } })");
    }

    FakeArt art;
};

TEST (ArtDrawing, GlyphTextDrawsCellsInTheOrderOfTheConfiguration)
{
    GlyphFace face;
    ostrel::ArtStore store (face.art.source());
    const ostrel::ArtBundle bundle (store);

    // Area height 16: each glyph is 8 wide. "b" is drawn as "B", "?" leaves a blank cell.
    auto image = canvas (60, 20);
    float width = 0.0f;
    {
        juce::Graphics g (image);
        // Starting at x 10, the cells are each 8 wide: B (lime) covers 10 to 18, A (red) 18 to 26,
        // the blank 26 to 34 and the space (blue) 34 to 42. The samples at 14, 22, 30, 38 and 46
        // fall in the middle of each cell, and the last one falls past the end.
        width = ostrel::drawGlyphText (g, bundle, "bA? ", { 10, 2, 40, 16 }, juce::Justification::left, 1.0f,
                                       juce::Colours::white);
    }

    EXPECT_FLOAT_EQ (width, 32.0f) << "four characters, the blank included";
    EXPECT_TRUE (near (image.getPixelAt (14, 10), juce::Colours::lime));
    EXPECT_TRUE (near (image.getPixelAt (22, 10), juce::Colours::red));
    EXPECT_TRUE (isClear (image, 30, 10));
    EXPECT_TRUE (near (image.getPixelAt (38, 10), juce::Colours::blue));
    EXPECT_TRUE (isClear (image, 46, 10));

    // Centred and right-justified; text wider than its area starts left of it.
    auto placed = [&] (juce::Justification justification, juce::Rectangle<float> area)
    {
        auto out = canvas (60, 20);
        juce::Graphics g (out);
        ostrel::drawGlyphText (g, bundle, "AA", area, justification, 1.0f, juce::Colours::white);
        return out;
    };

    // The area spans x 10 to 50, so centred text 16 wide covers 22 to 38; the samples at 21 and 39
    // fall just outside it.
    const auto centred = placed (juce::Justification::centred, { 10, 2, 40, 16 });
    EXPECT_TRUE (isClear (centred, 21, 10));
    EXPECT_TRUE (near (centred.getPixelAt (23, 10), juce::Colours::red));
    EXPECT_TRUE (near (centred.getPixelAt (37, 10), juce::Colours::red));
    EXPECT_TRUE (isClear (centred, 39, 10));

    // The area ends at x 38, so right-justified text 16 wide starts at 22, which is 8 left of the
    // area's own left edge at 30.
    const auto right = placed (juce::Justification::right, { 30, 2, 8, 16 });
    EXPECT_TRUE (near (right.getPixelAt (23, 10), juce::Colours::red));
    EXPECT_TRUE (isClear (right, 21, 10));
}

TEST (ArtDrawing, GlyphTextFallsBackToThePlainFont)
{
    // A default bundle has no store and finds no art, so there is no glyph piece to draw with.
    const ostrel::ArtBundle noArt;
    auto image = solidImage (200, 40, juce::Colours::black);
    float width = 0.0f;
    {
        juce::Graphics g (image);
        width = ostrel::drawGlyphText (g, noArt, "TARNWICK 0.1", { 10, 5, 180, 30 }, juce::Justification::centred, 1.0f,
                                       juce::Colours::white);
    }

    // On the font fallback the returned width is the area's width of 180, not a measured text
    // width.
    EXPECT_FLOAT_EQ (width, 180.0f);
    // More than 50 pixels counted as white on the black image show that real text was rendered.
    EXPECT_GT (kittest::countPixels (image, juce::Colours::white, 60), 50) << "text needs a font (fonts-dejavu-core)";

    // Empty text draws nothing but still answers with the area's width.
    GlyphFace face;
    ostrel::ArtStore store (face.art.source());
    auto empty = canvas (20, 20);
    juce::Graphics g (empty);
    // Even with glyph art present, empty text returns the area's width of 20.
    EXPECT_FLOAT_EQ (ostrel::drawGlyphText (g, ostrel::ArtBundle (store), "", { 0, 0, 20, 20 },
                                            juce::Justification::left, 1.0f, juce::Colours::white),
                     20.0f);
}

TEST (ArtDrawing, TheKitFonts)
{
    // boldFont and plainFont return fonts at exactly the height passed in, and only boldFont's is
    // bold.
    EXPECT_TRUE (ostrel::boldFont (16.0f).isBold());
    EXPECT_FLOAT_EQ (ostrel::boldFont (16.0f).getHeight(), 16.0f);
    EXPECT_FALSE (ostrel::plainFont (14.0f).isBold());
    EXPECT_FLOAT_EQ (ostrel::plainFont (14.0f).getHeight(), 14.0f);
}
} // namespace
