#include "FaceFixture.h"
#include "WindowImage.h"
#include "editor/LayerCache.h"

#include <gtest/gtest.h>

namespace
{
// A layer with a gradient and a shape, so that any offset or resampling shows.
void paintLayer (juce::Graphics& g, int& paints)
{
    ++paints;
    g.setGradientFill (
        juce::ColourGradient (juce::Colours::darkred, 0.0f, 0.0f, juce::Colours::teal, 90.0f, 70.0f, false));
    g.fillAll();
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.fillEllipse (10.5f, 7.25f, 40.0f, 33.0f);
}

// The layer as it would paint straight onto a picture at that display scale, and through the
// cache.
juce::Image painted (LayerCache* cache, juce::Rectangle<int> bounds, float scale, int& paints)
{
    juce::Image picture (juce::Image::ARGB, juce::roundToInt (100 * scale), juce::roundToInt (80 * scale), true);
    juce::Graphics g (picture);
    g.addTransform (juce::AffineTransform::scale (scale));

    if (cache == nullptr)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (bounds);
        paintLayer (g, paints);
    }
    else
    {
        cache->paint (g, bounds, [&paints] (juce::Graphics& layer) { paintLayer (layer, paints); });
    }

    return picture;
}

TEST (LayerCache, CopiesTheLayerAsPaintedAndPaintsAgainOnlyForAnotherSizeOrScale)
{
    LayerCache cache;
    int cachedPaints = 0, directPaints = 0;

    struct Step
    {
        juce::Rectangle<int> bounds;
        float scale;
        int paintsSoFar; // of the cached layer
    };

    const Step steps[] = {
        { { 0, 0, 90, 70 }, 1.0f, 1 },                                // first paint
        { { 0, 0, 90, 70 }, 1.0f, 1 },                                // copied
        { { 0, 0, 80, 70 }, 1.0f, 2 },                                // resized
        { { 0, 0, 80, 70 }, 2.0f, 3 },                                // another display scale
        { { 0, 0, 80, 70 }, 2.0f, 3 }, { { 5, 3, 80, 70 }, 1.0f, 4 }, // moved and back at 1x
    };

    for (const auto& step : steps)
    {
        const auto viaCache = painted (&cache, step.bounds, step.scale, cachedPaints);
        const auto direct = painted (nullptr, step.bounds, step.scale, directPaints);

        EXPECT_EQ (cachedPaints, step.paintsSoFar) << step.bounds.toString() << " at " << step.scale;
        EXPECT_EQ (facetest::differenceOf (viaCache, direct).pixels, 0)
            << step.bounds.toString() << " at " << step.scale;
    }

    cache.forget();
    EXPECT_FALSE (cache.isHeld());
    painted (&cache, { 5, 3, 80, 70 }, 1.0f, cachedPaints);
    EXPECT_EQ (cachedPaints, 5);
}
} // namespace
