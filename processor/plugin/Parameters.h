#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarnwick
{
// A parameter range whose value moves on a log scale between start and end.
juce::NormalisableRange<float> logRange (double start, double end);

// A parameter range whose proportion p maps to start + (end - start) * p * p (JUCE's skew of 0.5).
juce::NormalisableRange<float> squareLawRange (double start, double end);

// Both ranges hold every value they give: converting it to a proportion and back returns it
// bit for bit, so a saved plain value restores exactly.

} // namespace tarnwick
