#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A parameter range whose value moves on a log scale between start and end.
juce::NormalisableRange<float> logRange (double start, double end);
