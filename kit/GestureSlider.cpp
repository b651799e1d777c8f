#include "kit/GestureSlider.h"

namespace ostrel
{
bool GestureSlider::keyPressed (const juce::KeyPress& key)
{
    // Only the keys JUCE's slider steps by open a gesture: any other opens none that stays empty.
    const bool steps = ! key.getModifiers().isAnyModifierKeyDown()
                       && (key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::rightKey)
                           || key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey));
    if (! steps)
        return juce::Slider::keyPressed (key);

    const ScopedDragNotification gesture (*this);
    return juce::Slider::keyPressed (key);
}
} // namespace ostrel
