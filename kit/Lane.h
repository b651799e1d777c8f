#pragma once

#include "kit/ArtBundle.h"
#include "kit/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

namespace ostrel
{
// A mark across a lane at a position from 0 (left) to 1 (right). The label is kept for the
// face; the lane does not draw it.
struct LaneTick
{
    float position = 0.0f;
    juce::Colour colour;
    juce::String label;
    bool visible = false;
};

// A horizontal bar meter in a bezel or a dark box: filled from the left, or from the centre
// when bipolar, with up to four ticks over it. Screen readers read its title and the spoken value.
class Lane : public juce::Component
{
public:
    static constexpr int numTicks = 4;

    explicit Lane (const juce::String& title);
    ~Lane() override;

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // The value is limited to 0 to 1; a change under 0.002 without a spoken value is ignored.
    void setValue (float newValue, const juce::String& spokenValue);
    void setTick (int index, float position, juce::Colour tickColour, const juce::String& label);
    void clearTicks();

    float getValue() const noexcept { return value; }
    const LaneTick& getTick (int index) const { return ticks[static_cast<size_t> (index)]; }

    // The art to draw with; it must outlive the lane.
    const ArtBundle* bundle = nullptr;
    bool bipolar = false;
    juce::Colour colour = Palette::accent;

private:
    float value = 0.0f;
    std::array<LaneTick, numTicks> ticks {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lane)
};
} // namespace ostrel
