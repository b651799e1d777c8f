#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A layer of a component's paint that changes only on a resize, kept as an image at the size and
// display scale it was last painted at: each paint copies the image instead of drawing the layer
// again, an opaque layer without its alpha. Another size or display scale paints it afresh;
// forget() drops it for anything else.
class LayerCache
{
public:
    // Paints the layer over the bounds (from the component's origin), from the image when it was
    // made for these bounds at this display scale; else a whole paint draws it directly and a
    // partial one through paintLayer into a new image.
    void paint (juce::Graphics& g, juce::Rectangle<int> bounds,
                const std::function<void (juce::Graphics&)>& paintLayer);

    void forget() { image = {}; }
    bool isHeld() const noexcept { return image.isValid(); }

    // The picture without its alpha when every pixel of it is opaque: copied, it then needs no
    // blending. Otherwise the picture itself.
    static juce::Image withoutAlphaIfOpaque (const juce::Image& picture);

private:
    static constexpr int tileSide = 64;

    juce::Image image;
    juce::Rectangle<int> paintedBounds;
    float paintedScale = 0.0f;
};
