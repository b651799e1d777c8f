#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{
// A slider whose every change by the user is a gesture for the host. JUCE's slider brackets its
// drags, wheel turns, double-clicks and typed values in one, but turns on the arrow keys bare,
// so a host would see those values as automation rather than edits, or not at all.
class GestureSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    bool keyPressed (const juce::KeyPress& key) override;
};
} // namespace ostrel
