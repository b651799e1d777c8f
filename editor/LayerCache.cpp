#include "editor/LayerCache.h"

juce::Image LayerCache::withoutAlphaIfOpaque (const juce::Image& picture)
{
    if (picture.getFormat() != juce::Image::ARGB)
        return picture;

    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* line = reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));

        for (int x = 0; x < pixels.width; ++x)
            if (line[x].getAlpha() != 0xff)
                return picture;
    }

    return picture.convertedToFormat (juce::Image::RGB);
}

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

        {
            juce::Graphics layer (image);
            layer.addTransform (juce::AffineTransform::scale (scale));
            layer.setOrigin (-bounds.getPosition());
            paintLayer (layer);
        }

        image = withoutAlphaIfOpaque (image);
    }

    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);

    // At the display's own pixels the image is copied tile by tile where the paint asks for it.
    // Drawing it whole would first build an edge table of the whole window and cut every clip
    // rectangle out of it, on every paint.
    if (image.getBounds() == bounds.withZeroOrigin())
    {
        const auto wanted = g.getClipBounds().getIntersection (bounds);

        for (int y = wanted.getY() - (wanted.getY() - bounds.getY()) % tileSide; y < wanted.getBottom(); y += tileSide)
            for (int x = wanted.getX() - (wanted.getX() - bounds.getX()) % tileSide; x < wanted.getRight();
                 x += tileSide)
            {
                const auto tile = juce::Rectangle<int> (x, y, tileSide, tileSide).getIntersection (bounds);

                if (g.clipRegionIntersects (tile))
                    g.drawImageAt (image.getClippedImage (tile - bounds.getPosition()), tile.getX(), tile.getY());
            }

        return;
    }

    g.drawImageTransformed (
        image,
        juce::AffineTransform::scale (static_cast<float> (bounds.getWidth()) / static_cast<float> (image.getWidth()),
                                      static_cast<float> (bounds.getHeight()) / static_cast<float> (image.getHeight()))
            .translated (static_cast<float> (bounds.getX()), static_cast<float> (bounds.getY())),
        false);
}
