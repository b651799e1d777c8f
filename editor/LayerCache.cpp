#include "editor/LayerCache.h"

void LayerCache::paint (juce::Graphics& g, juce::Rectangle<int> bounds,
                        const std::function<void (juce::Graphics&)>& paintLayer)
{
    if (bounds.isEmpty())
        return;

    // Held at the display's own pixels, so that copying it is a plain copy, not a resampling.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixels = (bounds.withZeroOrigin().toFloat() * scale).getSmallestIntegerContainer();

    const bool held = image.isValid() && bounds == paintedBounds && scale == paintedScale;

    // A whole paint (a window's first, or the one after a resize) draws the layer directly:
    // making the image then would cost more than it saves. The first partial paint, when the face
    // animates, makes it.
    if (! held && g.getClipBounds().contains (bounds))
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (bounds);
        paintLayer (g);
        return;
    }

    if (! held)
    {
        image = juce::Image (juce::Image::ARGB, std::max (1, pixels.getWidth()), std::max (1, pixels.getHeight()),
                             true);
        paintedBounds = bounds;
        paintedScale = scale;

        juce::Graphics layer (image);
        layer.addTransform (juce::AffineTransform::scale (scale));
        layer.setOrigin (-bounds.getPosition());
        paintLayer (layer);
    }

    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.drawImageTransformed (
        image,
        juce::AffineTransform::scale (static_cast<float> (bounds.getWidth()) / static_cast<float> (image.getWidth()),
                                      static_cast<float> (bounds.getHeight()) / static_cast<float> (image.getHeight()))
            .translated (static_cast<float> (bounds.getX()), static_cast<float> (bounds.getY())),
        false);
}
