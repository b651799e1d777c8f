#pragma once

#include "kit/ArtBundle.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <map>

// The face's design space: 634 x 840 design pixels of art and layout, shown letterboxed on a
// canvas (the editor) at its design scale. Every part of the face works in design pixels and
// reaches the canvas through here: to place, to repaint and to draw its art.
class DesignSpace
{
public:
    DesignSpace (juce::Component& canvas, const ostrel::ArtBundle& art);

    // Where the design stands on the canvas now; the canvas's layout tells it on every resize.
    void place (juce::Rectangle<int> letterbox, float scale);
    juce::Rectangle<int> letterbox() const noexcept { return box; }
    float scale() const noexcept { return designScale; }

    // The layout's rectangle of that name, from the art document or the compiled-in defaults;
    // (0, 0, 0, 0) for a name in neither.
    juce::Rectangle<float> artRect (const juce::String& name) const;
    bool hasLayoutRect (const juce::String& name) const;

    // Layout entries that hold numbers rather than a rectangle: element 0 to 3 are x, y, w, h.
    float layoutNumber (const juce::String& name, int element) const;

    // The art piece of that name when it has an image, else null.
    ostrel::ArtEntry* artPiece (const juce::String& name) const;
    const ostrel::ArtBundle& art() const noexcept { return bundle; }

    // Design pixels to the canvas and back.
    juce::Rectangle<float> toScreen (juce::Rectangle<float> design) const;
    juce::Rectangle<int> toScreenRounded (juce::Rectangle<float> design) const;
    float toDesignY (int screenY) const;
    juce::AffineTransform designToScreen() const;

    // Which layer of the canvas a repaint is for: one the canvas paints under its controls, or
    // the overlay over everything.
    enum class Layer
    {
        underControls,
        overlay
    };

    // Asks the canvas to repaint the design rectangle grown by a margin in design pixels.
    void repaintDesign (juce::Rectangle<float> design, float margin, Layer layer = Layer::underControls) const;
    void repaintScreen (juce::Rectangle<int> area, Layer layer = Layer::underControls) const;

    // Told the canvas area of every repaint of a layer under the controls.
    std::function<void (juce::Rectangle<int>)> onRepaintUnderControls;

    // Whether any of the design rectangle lies in what is being painted.
    bool isVisibleIn (juce::Graphics& g, juce::Rectangle<float> design) const;

    // Draws the piece stretched over the design rectangle, moved by the transform (in design
    // pixels) and at the opacity; nothing for a piece without an image.
    void drawArtAt (juce::Graphics& g, const juce::String& artName, juce::Rectangle<float> design,
                    juce::AffineTransform transform, float opacity) const;

private:
    juce::Component& canvas;
    const ostrel::ArtBundle& bundle;
    juce::Rectangle<int> box;
    float designScale = 0.0f;
    mutable std::map<juce::String, juce::Rectangle<float>> rectCache;

    JUCE_DECLARE_NON_COPYABLE (DesignSpace)
};
