#pragma once

#include "kit/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The face's small controls.
namespace csface
{
// A knob grabbed only inside the circle of its art: its bounds are the art rectangle grown by
// 6 pixels on every side, and a click in a corner is not a turn of the knob.
struct CapKnob : ostrel::Knob
{
    using ostrel::Knob::Knob;

    bool hitTest (int x, int y) override;
};

// A switch whose state is shown by the art under it; it draws only its keyboard focus ring.
struct HitButton : juce::Button
{
    HitButton() : juce::Button ({}) {}

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

// A vertical fader that never jumps to the mouse and moves a fifth as fast with Shift held.
struct FaderSlider : juce::Slider
{
    FaderSlider() : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox) {}

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    float virtualY = 0.0f;
    float lastY = 0.0f;
};

// The fader's look: it draws nothing itself, its cap is art drawn over the face.
struct BlankSlider : juce::LookAndFeel_V4
{
    void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle,
                           juce::Slider&) override
    {}
};
} // namespace csface

// The warm ring around the control that has the keyboard focus.
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize);
