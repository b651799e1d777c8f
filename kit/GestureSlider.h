#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{
// A slider whose arrow-key steps are each a gesture of their own, as its drags, its typed values
// and its double-click are: JUCE's slider steps by key without one, and a host that hears of an
// edit only from a gesture (an LV2 host, through the plug-in) would take the step for no edit.
class GestureSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    bool keyPressed (const juce::KeyPress&) override;
};
} // namespace ostrel
