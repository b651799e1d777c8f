#include "kit/GestureSlider.h"

namespace ostrel
{
bool GestureSlider::keyPressed (const juce::KeyPress& key)
{
    // Only the keys the slider turns on open a gesture: others go on to the rest of the face.
    const bool turns = ! key.getModifiers().isAnyModifierKeyDown()
                       && (key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey
                           || key == juce::KeyPress::upKey || key == juce::KeyPress::downKey);
    if (! turns)
        return juce::Slider::keyPressed (key);

    const ScopedDragNotification gesture (*this);
    return juce::Slider::keyPressed (key);
}
} // namespace ostrel
