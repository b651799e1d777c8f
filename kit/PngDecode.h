#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ostrel
{
// Decodes PNG bytes into a premultiplied ARGB image; an invalid image for anything that is not
// a whole, readable PNG of at most 16384 pixels a side.
juce::Image decodePng (const void* data, size_t size);
} // namespace ostrel
