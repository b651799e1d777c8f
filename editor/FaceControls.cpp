#include "editor/FaceControls.h"

#include <cmath>

namespace csface
{
CapKnob::CapKnob (juce::AudioProcessorValueTreeState& state, const juce::String& paramID, const juce::String& labelText)
    : ostrel::Knob (state, paramID, labelText)
{
    slider.addMouseListener (&pressWatcher, false);
}

CapKnob::~CapKnob()
{
    slider.removeMouseListener (&pressWatcher);
}

bool CapKnob::hitTest (int x, int y)
{
    // The circle inscribed in the art rectangle, with 2 pixels to spare.
    const float w = static_cast<float> (juce::jmax (0, getWidth() - 12));
    const float h = static_cast<float> (juce::jmax (0, getHeight() - 12));
    const float dx = static_cast<float> (x) - (6.0f + w / 2.0f);
    const float dy = static_cast<float> (y) - (6.0f + h / 2.0f);

    return std::hypot (dx, dy) <= juce::jmin (w, h) / 2.0f + 2.0f;
}

void CapKnob::focusOfChildComponentChanged (FocusChangeType cause)
{
    if (slider.hasKeyboardFocus (false))
        ring.focusGained (cause);
    repaint();
}

// Around the art, which is the knob's bounds less the 6 pixels they were grown by.
void CapKnob::paintOverChildren (juce::Graphics& g)
{
    if (ring.isShown (slider))
        drawFocusRing (g, getLocalBounds().reduced (6).toFloat(), 4.0f);
}

void HitButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (hasKeyboardFocus (false))
        drawFocusRing (g, getLocalBounds().toFloat(), 4.0f);
}

void FaderSlider::mouseDown (const juce::MouseEvent& e)
{
    ring.pressed();
    lastY = virtualY = e.position.y;
    juce::Slider::mouseDown (e);
}

// The slider sees a virtual mouse that moves a fifth as far while Shift is held, so fine
// adjustment starts and stops wherever the fader is, without a jump.
void FaderSlider::mouseDrag (const juce::MouseEvent& e)
{
    float dy = e.position.y - lastY;
    lastY = e.position.y;

    if (e.mods.isShiftDown())
        dy *= 0.2f;

    virtualY += dy;
    juce::Slider::mouseDrag (e.withNewPosition (juce::Point<float> (e.position.x, virtualY)));
}

void FaderSlider::focusGained (FocusChangeType cause)
{
    ring.focusGained (cause);
    repaint();
}

void FaderSlider::focusLost (FocusChangeType)
{
    repaint();
}

void FaderSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);

    if (ring.isShown (*this))
        drawFocusRing (g, getLocalBounds().toFloat(), 4.0f);
}
} // namespace csface

// Three overlapping strokes of soft glow, brightest along the middle, then a thin dark core.
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize)
{
    const float a = juce::jmax (1.0f, bounds.getHeight() / 40.0f);
    const juce::Rectangle<float> ring { bounds.getX() + 1.5f, bounds.getY() + 1.5f,
                                        juce::jmax (0.0f, bounds.getWidth() - 3.0f),
                                        juce::jmax (0.0f, bounds.getHeight() - 3.0f) };

    for (int n = 3; n >= 1; --n)
    {
        g.setColour (juce::Colour (0xffffc46b).withAlpha (0.1f));
        g.drawRoundedRectangle (ring, cornerSize, 1.4f * static_cast<float> (n) * a);
    }

    g.setColour (juce::Colour (0xff1a140e).withAlpha (0.75f));
    g.drawRoundedRectangle (ring, cornerSize, 0.9f * a);
}
