/*
 * Draws an art piece into an area: whole, as one frame of a horizontal strip, or turned about its
 * centre. Also draws text from a glyph strip, and makes the kit's fonts. Each draw takes its image
 * from imageFor at the given scale. On an empty area or an invalid image it draws nothing and
 * returns false, so callers can draw something plainer instead.
 */
#include "kit/ArtDrawing.h"

namespace ostrel
{
namespace
{
bool isEmptyArea (juce::Rectangle<float> area)
{
    // Written as a negation so a NaN width or height also counts as empty.
    return ! (area.getWidth() > 0.0f && area.getHeight() > 0.0f);
}

// Used when the configuration has no "glyphs.order": the character at position i is cell i of the
// strip.
const juce::String defaultGlyphOrder { "0123456789.-+ " };
} // namespace

bool ArtEntry::drawArt (juce::Graphics& g, juce::Rectangle<float> area, float scale, juce::RectanglePlacement placement)
{
    if (isEmptyArea (area))
        return false;

    const auto& image = imageFor (scale);

    if (! image.isValid())
        return false;

    g.drawImage (image, area, placement);
    return true;
}

bool ArtEntry::drawFrame (juce::Graphics& g, juce::Rectangle<float> area, float scale, int index, int frames)
{
    if (isEmptyArea (area) || frames < 1)
        return false;

    const auto& image = imageFor (scale);

    if (! image.isValid())
        return false;

    // Frames lie left to right at equal width: 300 px with 3 frames gives 100 px each, and columns
    // left over at the right are never drawn.
    const int frameWidth = image.getWidth() / frames;

    // A strip narrower than its frame count cannot be cut, so nothing is drawn.
    if (frameWidth < 1)
        return false;

    // An index out of range is clamped: 5 of 3 frames draws frame 2.
    const int frame = juce::jlimit (0, frames - 1, index);
    const auto cell = image.getClippedImage ({ frame * frameWidth, 0, frameWidth, image.getHeight() });
    // The frame is stretched to the area, not kept in aspect.
    g.drawImage (cell, area, juce::RectanglePlacement::stretchToFit);
    return true;
}

// The image keeps its aspect: it is scaled to the area's width and turned about the area's centre.
bool ArtEntry::drawRotated (juce::Graphics& g, juce::Rectangle<float> area, float scale, float angleRadians)
{
    if (isEmptyArea (area))
        return false;

    const auto& image = imageFor (scale);

    if (! image.isValid() || image.getWidth() < 1)
        return false;

    // The image's centre is moved to the origin, scaled so its width matches the area's, turned,
    // then moved to the area's centre: a 200 px image in a 50 px area gives k 0.25. Its height
    // follows k, so a tall image can reach past the area.
    const float k = area.getWidth() / static_cast<float> (image.getWidth());
    const auto transform = juce::AffineTransform::translation (-0.5f * static_cast<float> (image.getWidth()),
                                                               -0.5f * static_cast<float> (image.getHeight()))
                               .scaled (k)
                               .rotated (angleRadians)
                               .translated (area.getCentreX(), area.getCentreY());

    // Restores the resampling quality once the image is drawn.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (image, transform);
    return true;
}

float drawGlyphText (juce::Graphics& g, const ArtBundle& bundle, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification, float scale, juce::Colour fallbackColour)
{
    if (hasImage (bundle.glyphs) && text.isNotEmpty())
    {
        const auto orderValue = bundle.config.get ("glyphs.order");
        const auto order = orderValue.isVoid() ? defaultGlyphOrder : orderValue.toString();
        const auto& image = bundle.glyphs->imageFor (scale);

        if (image.isValid() && order.isNotEmpty())
        {
            // Cells are equal slices of the strip, one per character of the order: 14 characters
            // over 280 px gives 20 px cells.
            const int cellWidth = image.getWidth() / order.length();
            const int cellHeight = image.getHeight();

            if (cellWidth >= 1 && cellHeight >= 1)
            {
                // The glyph keeps its cell's aspect at the area's height: a 20 by 40 cell in a 16
                // px area is 8 px wide.
                const float glyphWidth = area.getHeight() / static_cast<float> (cellHeight)
                                         * static_cast<float> (cellWidth);
                // Every character takes a slot, including characters with no cell.
                const float total = static_cast<float> (text.length()) * glyphWidth;
                float x = area.getX();

                // Left justification keeps x; a run wider than the area gets a negative offset and
                // spills to the left.
                if (justification.testFlags (juce::Justification::horizontallyCentred))
                    x += (area.getWidth() - total) * 0.5f;
                else if (justification.testFlags (juce::Justification::right))
                    x += area.getWidth() - total;

                juce::Graphics::ScopedSaveState saved (g);
                g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

                for (auto c : text)
                {
                    // An exact match first, then the upper-case form, so lower-case letters use
                    // upper-case cells.
                    int frame = order.indexOfChar (c);

                    if (frame < 0)
                        frame = order.indexOfChar (juce::CharacterFunctions::toUpperCase (c));

                    // A character found in neither form leaves a blank slot but still advances.
                    if (frame >= 0)
                        g.drawImage (image.getClippedImage ({ frame * cellWidth, 0, cellWidth, cellHeight }),
                                     { x, area.getY(), glyphWidth, area.getHeight() },
                                     juce::RectanglePlacement::stretchToFit);

                    x += glyphWidth;
                }

                // Returns the width the glyphs took; the font fallback below returns the area's
                // width.
                return total;
            }
        }
    }

    // Without glyph art, usable cells or text, the text is drawn in a plain font as tall as the
    // area.
    g.setColour (fallbackColour);
    g.setFont (plainFont (area.getHeight()));
    g.drawText (text, area, justification, false);
    return area.getWidth();
}

// JUCE 7.0.5 has no juce::FontOptions: these are the one place fonts are made.
juce::Font boldFont (float height)
{
    return juce::Font (height, juce::Font::bold);
}

juce::Font plainFont (float height)
{
    return juce::Font (height);
}
} // namespace ostrel
