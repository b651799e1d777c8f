#include "kit/PngDecode.h"

#include <png.h>

namespace ostrel
{
namespace
{
constexpr png_uint_32 maximumSide = 16384;

struct ReadImage
{
    ReadImage() { image.version = PNG_IMAGE_VERSION; }
    ~ReadImage() { png_image_free (&image); }

    png_image image {};
};
} // namespace

// libpng's simplified reader keeps its error handling to itself. JUCE 7.0.5's own PNG loader,
// built against the system's libpng, jumps into a dead stack frame on the first libpng error,
// so one damaged file would bring the host down.
juce::Image decodePng (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    ReadImage read;

    if (png_image_begin_read_from_memory (&read.image, data, size) == 0)
        return {};

    if (read.image.width == 0 || read.image.height == 0 || read.image.width > maximumSide
        || read.image.height > maximumSide)
        return {};

    read.image.format = PNG_FORMAT_BGRA; // JUCE's ARGB pixels lie in memory as B, G, R, A here

    juce::Image image (juce::Image::ARGB, static_cast<int> (read.image.width), static_cast<int> (read.image.height),
                       false);
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        if (pixels.pixelStride != 4
            || png_image_finish_read (&read.image, nullptr, pixels.data, pixels.lineStride, nullptr) == 0)
            return {};

        for (int y = 0; y < pixels.height; ++y)
        {
            auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));

            for (int x = 0; x < pixels.width; ++x)
                line[x].premultiply();
        }
    }

    return image;
}
} // namespace ostrel
