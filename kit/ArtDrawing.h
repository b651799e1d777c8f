#pragma once

#include "kit/ArtBundle.h"

namespace ostrel
{
// Writes text with the face's "glyphs" filmstrip (frames in the order of "glyphs.order"),
// or in the plain font and the fallback colour when the face has none. Returns the width used.
float drawGlyphText (juce::Graphics& g, const ArtBundle& bundle, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification, float scale, juce::Colour fallbackColour);

// The kit's two fonts.
juce::Font boldFont (float height);
juce::Font plainFont (float height);
} // namespace ostrel
