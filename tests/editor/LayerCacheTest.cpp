#include "FaceFixture.h"
#include "WindowImage.h"
#include "editor/LayerCache.h"

#include <gtest/gtest.h>

namespace
{
// A layer with a gradient and a shape, so that any offset or resampling shows; opaque, as the
// face's backdrop is, or see-through.
void paintLayer (juce::Graphics& g, int& paints, bool seeThrough = false)
{
    ++paints;
    const float alpha = seeThrough ? 0.5f : 1.0f;
    g.setGradientFill (juce::ColourGradient (juce::Colours::darkred.withAlpha (alpha), 0.0f, 0.0f,
                                             juce::Colours::teal.withAlpha (alpha), 90.0f, 70.0f, false));
    g.fillAll();
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.fillEllipse (10.5f, 7.25f, 40.0f, 33.0f);
}

// The layer as it would paint straight onto a picture at that display scale, and through the
// cache; the whole picture, or only the clip: two areas, one across the cache's tile edges.
juce::Image painted (LayerCache* cache, juce::Rectangle<int> bounds, float scale, bool whole, int& paints,
                     bool seeThrough = false)
{
    juce::Image picture (juce::Image::ARGB, juce::roundToInt (100 * scale), juce::roundToInt (80 * scale), true);
    juce::Graphics g (picture);
    g.addTransform (juce::AffineTransform::scale (scale));

    if (! whole)
    {
        juce::RectangleList<int> areas ({ 20, 15, 40, 30 });
        areas.addWithoutMerging ({ 58, 50, 30, 20 });
        g.reduceClipRegion (areas);
    }

    if (cache == nullptr)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (bounds);
        paintLayer (g, paints, seeThrough);
    }
    else
    {
        cache->paint (g, bounds,
                      [&paints, seeThrough] (juce::Graphics& layer) { paintLayer (layer, paints, seeThrough); });
    }

    return picture;
}

// A whole paint draws the layer directly; the first partial one keeps it as an image, which later
// paints copy until the size, the place or the display scale changes.
TEST (LayerCache, CopiesTheLayerAsPaintedAndPaintsAgainOnlyForAnotherSizeOrScale)
{
    LayerCache cache;
    int cachedPaints = 0, directPaints = 0;

    struct Step
    {
        juce::Rectangle<int> bounds;
        float scale;
        bool whole;
        int paintsSoFar; // of the cached layer
        bool held;
    };

    const Step steps[] = {
        { { 0, 0, 90, 70 }, 1.0f, true, 1, false }, // a window's first paint: drawn directly
        { { 0, 0, 90, 70 }, 1.0f, false, 2, true }, // the first partial one keeps the image
        { { 0, 0, 90, 70 }, 1.0f, false, 2, true }, // copied
        { { 0, 0, 90, 70 }, 1.0f, true, 2, true },  // copied for a whole paint too
        { { 0, 0, 80, 70 }, 1.0f, false, 3, true }, // resized
        { { 0, 0, 80, 70 }, 2.0f, false, 4, true }, // another display scale
        { { 0, 0, 80, 70 }, 2.0f, false, 4, true }, // copied
        { { 5, 3, 80, 70 }, 1.0f, false, 5, true }, // moved and back at 1x
    };

    for (const auto& step : steps)
    {
        const auto viaCache = painted (&cache, step.bounds, step.scale, step.whole, cachedPaints);
        const auto direct = painted (nullptr, step.bounds, step.scale, step.whole, directPaints);

        EXPECT_EQ (cachedPaints, step.paintsSoFar) << step.bounds.toString() << " at " << step.scale;
        EXPECT_EQ (cache.isHeld(), step.held) << step.bounds.toString() << " at " << step.scale;
        EXPECT_EQ (facetest::differenceOf (viaCache, direct).pixels, 0)
            << step.bounds.toString() << " at " << step.scale;
    }

    cache.forget();
    EXPECT_FALSE (cache.isHeld());
    painted (&cache, { 5, 3, 80, 70 }, 1.0f, false, cachedPaints);
    EXPECT_EQ (cachedPaints, 6);
}

// A see-through layer keeps its alpha in the image: copied, it blends as drawn directly.
TEST (LayerCache, KeepsASeeThroughLayerSeeThrough)
{
    LayerCache cache;
    int cachedPaints = 0, directPaints = 0;

    for (int paint = 0; paint < 2; ++paint)
    {
        const auto viaCache = painted (&cache, { 5, 3, 80, 70 }, 1.0f, false, cachedPaints, true);
        const auto direct = painted (nullptr, { 5, 3, 80, 70 }, 1.0f, false, directPaints, true);
        EXPECT_EQ (facetest::differenceOf (viaCache, direct).pixels, 0) << "paint " << paint;
    }

    EXPECT_EQ (cachedPaints, 1);
}
} // namespace
