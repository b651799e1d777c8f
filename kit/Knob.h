#pragma once

#include "kit/ArtBundle.h"
#include "kit/GestureSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace ostrel
{
// A small readout that pops up over a knob: a bezel or a dark box with the value in glyphs.
// Screen readers read its title, ": " and the value.
class ValueWindow : public juce::Component
{
public:
    explicit ValueWindow (const juce::String& title);
    ~ValueWindow() override;

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Shows the text; the description reads the spoken text instead when one is given.
    void setText (const juce::String& text, const juce::String& spokenText);
    void setDimmed (bool shouldBeDimmed);

    const juce::String& getText() const noexcept { return text; }
    bool isDimmed() const noexcept { return dimmed; }

    const ArtBundle* bundle = nullptr;

private:
    friend class Knob;
    void show (const juce::String& newText, const juce::String& spoken);

    juce::String text;
    float textHeight = 0.62f;
    bool dimmed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueWindow)
};

// The kit's rotary control: a slider bound to one parameter, a label above it and a value
// window over it while hovered. Plain until bindArt gives it the face's knob art.
class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& paramID, const juce::String& labelText);
    ~Knob() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;

    // Draws the knob with the named piece of the bundle's art; the bundle must outlive the knob.
    void bindArt (const ArtBundle& artBundle, const juce::String& artName);
    void setShowsValueWindow (bool show);
    void setShowsLabel (bool show);
    void updateValueWindow();
    bool hasKnobArt() const;

    bool isValueWindowEnabled() const noexcept { return valueWindowEnabled; }

    GestureSlider slider;
    juce::Label label;
    ValueWindow valueWindow;

private:
    void showTextBox();

    const ArtBundle* bundle = nullptr;
    bool valueWindowEnabled = false;
    bool wantsValueWindow = true;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace ostrel
