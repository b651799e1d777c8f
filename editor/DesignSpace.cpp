/*
 * Maps the art's design coordinates onto the editor's pixels and routes drawing and repaints
 * through that mapping. place stores the letterbox offset and scale that every conversion, repaint
 * and drawArtAt uses, so results follow the last call to it. Layout rectangles come from the
 * bundle's config, with the compiled-in defaults passed along as fallback, and are cached by name.
 * Repaints are grown by a margin in design units, converted to pixels and sent to the canvas; the
 * underControls layer also calls onRepaintUnderControls.
 */
#include "editor/DesignSpace.h"

#include "editor/LayoutDefaults.h"

#include <algorithm>
#include <cmath>

namespace
{
// The first compiled-in layout record of that name, (0, 0, 0, 0) when there is none.
juce::Rectangle<float> defaultLayoutRect (const juce::String& name)
{
    // A linear scan; with duplicate names the first record wins.
    for (const auto& entry : layoutDefaults)
        if (name == entry.name)
            return { entry.x, entry.y, entry.w, entry.h };

    return {};
}
} // namespace

DesignSpace::DesignSpace (juce::Component& canvasToUse, const ostrel::ArtBundle& art)
    : canvas (canvasToUse),
      bundle (art)
{}

void DesignSpace::place (juce::Rectangle<int> letterbox, float scale)
{
    box = letterbox;
    designScale = scale;
}

juce::Rectangle<float> DesignSpace::artRect (const juce::String& name) const
{
    // Each name is resolved once; later calls return the stored rectangle without asking the
    // config again.
    if (const auto cached = rectCache.find (name); cached != rectCache.end())
        return cached->second;

    const auto r = bundle.config.layoutRect (name, defaultLayoutRect (name));
    rectCache.emplace (name, r);
    return r;
}

bool DesignSpace::hasLayoutRect (const juce::String& name) const
{
    return bundle.config.hasLayoutRect (name);
}

float DesignSpace::layoutNumber (const juce::String& name, int element) const
{
    const auto r = artRect (name);
    const float numbers[] = { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
    // The index is clamped to 0 (x) through 3 (height): 7 gives the height, -1 the x.
    return numbers[juce::jlimit (0, 3, element)];
}

ostrel::ArtEntry* DesignSpace::artPiece (const juce::String& name) const
{
    auto* entry = bundle.findArt (name);
    // Entries without an image count as absent, which is what ends Creature's probe for blink
    // frames.
    return ostrel::hasImage (entry) ? entry : nullptr;
}

juce::Rectangle<float> DesignSpace::toScreen (juce::Rectangle<float> design) const
{
    const float s = designScale;
    // Scale first, then the letterbox offset: x 10 at scale 2 in a box at x 50 lands at 70.
    return { design.getX() * s + static_cast<float> (box.getX()), design.getY() * s + static_cast<float> (box.getY()),
             design.getWidth() * s, design.getHeight() * s };
}

juce::Rectangle<int> DesignSpace::toScreenRounded (juce::Rectangle<float> design) const
{
    const float s = designScale;
    const auto lx = static_cast<float> (box.getX());
    const auto ly = static_cast<float> (box.getY());
    // Edges are rounded, not the size, so neighbouring rectangles meet without gaps: x 0.3, width
    // 0.4 at scale 1 gives left 0, right 1, width 1, where rounding the width would give 0.
    const int left = juce::roundToInt (design.getX() * s + lx);
    const int top = juce::roundToInt (design.getY() * s + ly);
    const int right = juce::roundToInt (design.getRight() * s + lx);
    const int bottom = juce::roundToInt (design.getBottom() * s + ly);
    return { left, top, right - left, bottom - top };
}

float DesignSpace::toDesignY (int screenY) const
{
    // The inverse of the y mapping in toScreen.
    return static_cast<float> (screenY - box.getY()) / designScale;
}

juce::AffineTransform DesignSpace::designToScreen() const
{
    // Scale before translation, matching toScreen.
    return juce::AffineTransform::scale (designScale)
        .translated (static_cast<float> (box.getX()), static_cast<float> (box.getY()));
}

void DesignSpace::repaintDesign (juce::Rectangle<float> design, float margin, Layer layer) const
{
    // The margin grows each side in design units; the sizes stay non-negative if a negative margin
    // shrinks past zero.
    const juce::Rectangle<float> grown { design.getX() - margin, design.getY() - margin,
                                         std::max (0.0f, design.getWidth() + 2.0f * margin),
                                         std::max (0.0f, design.getHeight() + 2.0f * margin) };
    // The smallest containing pixel rectangle, so partly covered pixels repaint too.
    repaintScreen (toScreen (grown).getSmallestIntegerContainer(), layer);
}

void DesignSpace::repaintScreen (juce::Rectangle<int> area, Layer layer) const
{
    // The hook hears the area before the canvas repaints it.
    if (layer == Layer::underControls && onRepaintUnderControls != nullptr)
        onRepaintUnderControls (area);

    canvas.repaint (area);
}

bool DesignSpace::isVisibleIn (juce::Graphics& g, juce::Rectangle<float> design) const
{
    return g.clipRegionIntersects (toScreen (design).getSmallestIntegerContainer());
}

void DesignSpace::drawArtAt (juce::Graphics& g, const juce::String& artName, juce::Rectangle<float> design,
                             juce::AffineTransform transform, float opacity) const
{
    auto* piece = bundle.findArt (artName);

    if (! ostrel::hasImage (piece) || opacity <= 0.0f || design.getWidth() <= 0.0f || design.getHeight() <= 0.0f)
        return;

    // The art's scale for this context times the transform's linear scale: a rotation has
    // determinant 1 and keeps it, a uniform scale by 2 has determinant 4 and doubles it.
    const float scale = bundle.artScaleFor (g) * std::sqrt (std::abs (transform.getDeterminant()));

    // The caller's transform acts in design space; the design scale and letterbox offset follow.
    const auto toWindow =
        transform.scaled (designScale).translated (static_cast<float> (box.getX()), static_cast<float> (box.getY()));

    // Clipped first to the pixels the piece can reach: the renderer then works over those alone,
    // not over every area the paint repaints.
    juce::Graphics::ScopedSaveState saved (g);

    // A false return means the piece is entirely outside the clip; the saved state restores clip,
    // transform and opacity on every return. The one-pixel growth leaves room for edge pixels.
    if (! g.reduceClipRegion (design.transformedBy (toWindow).getSmallestIntegerContainer().expanded (1)))
        return;

    g.addTransform (toWindow);
    // Opacity is capped at 1.
    g.setOpacity (std::min (opacity, 1.0f));
    piece->drawArt (g, design, scale, juce::RectanglePlacement::stretchToFit);
}
