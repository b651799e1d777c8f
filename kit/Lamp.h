#pragma once

#include "kit/ArtBundle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{
// An indicator with a few lit states: frames of the face's "lamp" strip, or a disc in the
// palette (0 off, 1 amber, 2 green, any other the accent) with a halo when lit. Screen readers
// read its title and the spoken state.
class Lamp : public juce::Component
{
public:
    explicit Lamp (const juce::String& title);
    ~Lamp() override;

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // An empty spoken state reads as "off".
    void setState (int newState, const juce::String& spokenState);

    int getState() const noexcept { return state; }

    // The art to draw with; it must outlive the lamp.
    const ArtBundle* bundle = nullptr;

private:
    int state = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lamp)
};
} // namespace ostrel
