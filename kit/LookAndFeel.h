#pragma once

#include "kit/ArtBundle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{
// The kit's look: knobs, buttons and toggles from the face's art when it has them, in the
// palette's colours when not; pop-up menus kept inside the plug-in editor.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    // The slider property naming the art piece a rotary slider is drawn with ("knob" if absent).
    static inline const juce::Identifier knobArtProperty { "ostrelKnobArt" };

    LookAndFeel();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    // The art this look-and-feel draws with; null draws everything in its vector form.
    const ArtBundle* bundle = nullptr;

private:
    ArtEntry* findArt (const juce::String& name) const;
    void drawVectorKnob (juce::Graphics&, juce::Rectangle<float> area, float position, float startAngle, float angle,
                         float endAngle, bool enabled);

    JUCE_DECLARE_NON_COPYABLE (LookAndFeel)
};
} // namespace ostrel
