#pragma once

#include "kit/ArtButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace ostrel
{
// A radio group id no other group of the process has; the first is 39680.
int nextRadioGroupId();

// A row (or column) of radio buttons bound to one choice or switch parameter: one button per
// value text, the lit one following the parameter, a click writing its index in one gesture.
class ButtonGroup : public juce::Component
{
public:
    ButtonGroup (juce::AudioProcessorValueTreeState& state, const juce::String& paramID, const juce::String& title);
    ~ButtonGroup() override;

    void resized() override;

    // Every button draws with the bundle; it must outlive the group.
    void setArt (const ArtBundle* bundle);
    void setHelp (const juce::String& text);
    void setVertical (bool shouldBeVertical);

    // Lights the button of the rounded value's index, none when it is out of range.
    void showValue (float value);

    bool isVertical() const noexcept { return vertical; }
    bool hasAttachment() const noexcept { return attachment != nullptr; }

    // The bound parameter, null when the state has none of that ID.
    juce::RangedAudioParameter* const parameter;
    juce::OwnedArray<ArtButton> buttons;

private:
    void buttonClicked (int index);

    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool vertical = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonGroup)
};
} // namespace ostrel
