#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// What lies under drive stage 3's smoke, kept as an image while none of it changes. The smoke
// moves on every tick, and without this everything under it (the backdrop, the Drive plate, its
// knob and scorch, the creature's edge) would be drawn again with it each time.
//
// The underlay stands on its canvas over the controls and under the overlay, opaque and deaf to
// the mouse, so the window draws nothing beneath it: it copies its image there and the overlay
// draws the smoke on it. The image is what the window would have painted there: the canvas's own
// paint, then each component beneath the underlay. Any repaint beneath (of a component it
// watches, or one the canvas tells it of) makes it paint the image afresh. Hidden, it keeps
// nothing.
class SmokeUnderlay : public juce::Component
{
public:
    SmokeUnderlay();
    ~SmokeUnderlay() override;

    // Stands over that area of the canvas; an empty area hides it. Anywhere else than before, it
    // paints its image afresh.
    void cover (juce::Rectangle<int> area);

    // Something under it changed in that area of the canvas.
    void beneathChanged (juce::Rectangle<int> area);

    // Hears every repaint of the components beneath it on its canvas and of what they hold;
    // called once they all stand there.
    void watchWhatIsBeneath();

    // Whether it holds an image now.
    bool isHeld() const noexcept { return image.isValid(); }

    void paint (juce::Graphics&) override;

private:
    class RepaintWatch;

    void paintBeneath (juce::Graphics& g);

    std::vector<juce::Component::SafePointer<juce::Component>> watched;
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE (SmokeUnderlay)
};
