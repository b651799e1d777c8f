/*
 * Builds a hidden component that takes no clicks, skips accessibility and paints nothing.
 */
#include "kit/DevReadout.h"

namespace ostrel
{
DevReadout::DevReadout()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    setVisible (false);
}

DevReadout::~DevReadout() = default;

void DevReadout::paint (juce::Graphics&) {}
} // namespace ostrel
