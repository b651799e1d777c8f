// Decodes arbitrary bytes as a PNG: nothing may crash or read out of bounds, and decodePng must
// give exactly what libpng alone gives, an invalid image or the same bytes, whichever path it took.
//
// Most changes to a real file break a chunk's CRC or the zlib stream's checksum and stop at the
// first check, so the first byte picks how the rest is taken: as the file it is; as a file whose
// chunks' CRCs are made right; or, past a width and a height, as stored rows (filter bytes and
// all) that are compressed into a whole, well-formed file around them.
//
// One difference is allowed. libdeflate reads some deflate streams that zlib, and so libpng,
// refuses: codes the format forbids but whose meaning is plain, distances reaching past the window
// that the zlib header declares. When such a stream's Adler-32 still holds, the fast path gives the
// rows it holds. So where only libpng refuses, zlib must refuse the stream as well, and the same
// rows, compressed anew, must read through libpng as the fast path read them.

#include "kit/PngDecode.h"
#include "tests/support/PngFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "png decode fuzzer: %s\n", what);
        std::abort();
    }
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.isValid() != b.isValid())
        return false;

    if (! a.isValid())
        return true;

    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pixelsA.getLinePointer (y), pixelsB.getLinePointer (y),
                         static_cast<size_t> (a.getWidth() * pixelsA.pixelStride))
            != 0)
            return false;

    return true;
}

pngfile::Bytes fileFrom (const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return {};

    const auto mode = data[0] % 3;
    ++data;
    --size;

    if (mode == 0)
        return pngfile::Bytes (data, data + size);

    if (mode == 1)
    {
        pngfile::Bytes file (data, data + size);
        pngfile::fixCrcs (file);
        return file;
    }

    if (size < 3)
        return {};

    const auto width = 1u + ((data[0] | (data[1] << 8)) % 300u);
    const auto height = 1u + data[2] % 64u;
    return pngfile::rgbaFile (width, height, pngfile::Bytes (data + 3, data + size));
}
// What libpng makes of the rows inside a file the fast path read, after checking that the file's
// stream is one that zlib refuses.
juce::Image libpngOnItsRows (const pngfile::Bytes& file)
{
    const auto parts = pngfile::partsOf (file);
    require (parts.ihdr.size() == 13 && ! parts.stream.empty(), "the fast path read a file without its chunks");

    const size_t width = pngfile::readBigEndian32 (parts.ihdr.data());
    const size_t height = pngfile::readBigEndian32 (parts.ihdr.data() + 4);
    pngfile::Bytes rows ((1 + 4 * width) * height);

    require (! pngfile::zlibReads (parts.stream, 1 + 4 * width, height),
             "the fast path read a file that libpng refuses, though zlib reads its stream");

    require (pngfile::libdeflateReads (parts.stream, rows), "the fast path read a stream that libdeflate refuses");

    const auto whole = pngfile::fileOf (parts.ihdr, pngfile::zlibStream (rows));
    return ostrel::decodePngWithLibpng (whole.data(), whole.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = fileFrom (data, size);
    const auto* bytes = file.empty() ? nullptr : file.data();

    const auto fast = ostrel::decodeRgbaPng (bytes, file.size());
    const auto viaLibpng = ostrel::decodePngWithLibpng (bytes, file.size());

    const auto expected = fast.isValid() && ! viaLibpng.isValid() ? libpngOnItsRows (file) : viaLibpng;

    if (fast.isValid())
        require (sameImage (fast, expected), "the fast path read a file otherwise than libpng");

    require (sameImage (ostrel::decodePng (bytes, file.size()), expected), "decodePng differs from libpng");
    return 0;
}
