#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

namespace facetest
{
// JUCE's software renderer that also writes down what it is asked to draw: every image with the
// whole transform from its pixels to the device and the opacity it is drawn at, every filled
// shape's device bounds and colour, and every transparency layer's opacity.
class RecordingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit RecordingRenderer (const juce::Image& target) : juce::LowLevelGraphicsSoftwareRenderer (target) {}

    struct ImageDraw
    {
        juce::Image image;
        juce::AffineTransform transform;
        float opacity;
    };

    struct ShapeFill
    {
        juce::Rectangle<float> bounds;
        juce::Colour colour;
    };

    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        images.push_back ({ image, stack->transform.getTransformWith (t), stack->fillType.getOpacity() });
        juce::LowLevelGraphicsSoftwareRenderer::drawImage (image, t);
    }

    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        shapes.push_back (
            { path.getBoundsTransformed (stack->transform.getTransformWith (t)), stack->fillType.colour });
        juce::LowLevelGraphicsSoftwareRenderer::fillPath (path, t);
    }

    void beginTransparencyLayer (float opacity) override
    {
        layers.push_back (opacity);
        juce::LowLevelGraphicsSoftwareRenderer::beginTransparencyLayer (opacity);
    }

    std::vector<ImageDraw> images;
    std::vector<ShapeFill> shapes;
    std::vector<float> layers;
};

// Paints a component whole through a recording renderer and hands back what was drawn.
template <typename Inspect>
void recordPaint (juce::Component& component, Inspect&& inspect)
{
    juce::Image target (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    RecordingRenderer renderer (target);
    juce::Graphics g (renderer);
    component.paintEntireComponent (g, true);
    inspect (renderer);
}
} // namespace facetest
