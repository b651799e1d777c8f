#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrel
{
// A hidden, inert place for a developer's readout: it takes no clicks, is not offered to
// screen readers and draws nothing.
class DevReadout : public juce::Component
{
public:
    DevReadout();
    ~DevReadout() override;

    void paint (juce::Graphics&) override;

    juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DevReadout)
};
} // namespace ostrel
