#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ostrel
{
// Decodes PNG bytes into a premultiplied ARGB image; an invalid image for anything that is not
// a whole, readable PNG of at most 16384 pixels a side.
juce::Image decodePng (const void* data, size_t size);

// decodePng through libpng alone, which reads every kind of PNG.
juce::Image decodePngWithLibpng (const void* data, size_t size);

// decodePng for the one kind of PNG the art is made of: 8-bit RGBA, not interlaced, with no chunks
// but IHDR, IDAT and IEND and every checksum right. An invalid image for anything else, which
// decodePng then hands to libpng.
juce::Image decodeRgbaPng (const void* data, size_t size);
} // namespace ostrel
