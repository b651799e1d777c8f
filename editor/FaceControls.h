#pragma once

#include "kit/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The face's small controls.
namespace csface
{
// Whether a control's focus ring shows: when the keyboard brought the focus, not a click (a key
// pressed on a grip shows it too). The window handing the focus back after the host had it keeps
// what was shown.
class KeyboardRing
{
public:
    void focusGained (juce::Component::FocusChangeType cause) noexcept
    {
        if (cause == juce::Component::focusChangedByTabKey)
            shown = true;
        else if (cause == juce::Component::focusChangedByMouseClick)
            shown = false;
    }

    void pressed() noexcept { shown = false; }
    void keyPressed() noexcept { shown = true; }
    bool isShown (const juce::Component& focusable) const { return shown && focusable.hasKeyboardFocus (false); }

private:
    bool shown = false;
};

// A knob grabbed only inside the circle of its art: its bounds are the art rectangle grown by
// 6 pixels on every side, and a click in a corner is not a turn of the knob. It rings its art
// while the keyboard has brought the focus to its slider.
struct CapKnob : ostrel::Knob
{
    CapKnob (juce::AudioProcessorValueTreeState& state, const juce::String& paramID, const juce::String& labelText);
    ~CapKnob() override;

    bool hitTest (int x, int y) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;
    void paintOverChildren (juce::Graphics&) override;

    bool showsFocusRing() const { return ring.isShown (slider); }

private:
    // A press on the slider hides the ring.
    struct PressWatcher : juce::MouseListener
    {
        explicit PressWatcher (KeyboardRing& ringToHide) : ring (ringToHide) {}
        void mouseDown (const juce::MouseEvent&) override { ring.pressed(); }
        KeyboardRing& ring;
    };

    KeyboardRing ring;
    PressWatcher pressWatcher { ring };
};

// A switch whose state is shown by the art under it; it draws only its keyboard focus ring.
struct HitButton : juce::Button
{
    HitButton() : juce::Button ({}) {}

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

// A vertical fader that never jumps to the mouse and moves a fifth as fast with Shift held. It
// rings its hit area while the keyboard has brought the focus to it.
struct FaderSlider : ostrel::GestureSlider
{
    FaderSlider() : ostrel::GestureSlider (juce::Slider::LinearVertical, juce::Slider::NoTextBox) {}

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void paint (juce::Graphics&) override;

    bool showsFocusRing() const { return ring.isShown (*this); }

private:
    float virtualY = 0.0f;
    float lastY = 0.0f;
    KeyboardRing ring;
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
