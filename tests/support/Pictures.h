#pragma once

#include <juce_graphics/juce_graphics.h>

// Writes a picture as PNG into the build tree's pictures folder, for a person to look at.
void savePicture (const juce::Image& image, const juce::String& name);
