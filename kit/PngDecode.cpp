#include "kit/PngDecode.h"

#include <libdeflate.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
std::uint32_t bigEndian32 (const std::uint8_t* p)
{
    return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3];
}

struct PlainRgbaPng
{
    std::uint32_t width = 0, height = 0;
    std::vector<std::pair<const std::uint8_t*, size_t>> data; // the IDAT chunks' contents, in order
    size_t dataBytes = 0;
};

// The chunks of a PNG the fast path takes: IHDR for an 8-bit RGBA image without interlace, then
// IDAT chunks, then IEND, each of a length that fits in the bytes and with its CRC right. Any
// other chunk may change what libpng makes of the pixels, so it is left to libpng.
bool readPlainRgbaChunks (const std::uint8_t* bytes, size_t size, PlainRgbaPng& png)
{
    static constexpr std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    if (size < sizeof (signature) || std::memcmp (bytes, signature, sizeof (signature)) != 0)
        return false;

    for (size_t at = sizeof (signature);;)
    {
        if (size - at < 12)
            return false;

        const auto length = bigEndian32 (bytes + at);

        if (length > 0x7fffffffu || length > size - at - 12)
            return false;

        const auto* type = bytes + at + 4;
        const auto* body = type + 4;

        if (libdeflate_crc32 (0, type, length + 4) != bigEndian32 (body + length))
            return false;

        const bool first = at == sizeof (signature);
        at += 12 + size_t (length);

        if (first)
        {
            if (std::memcmp (type, "IHDR", 4) != 0 || length != 13)
                return false;

            png.width = bigEndian32 (body);
            png.height = bigEndian32 (body + 4);
            const bool rgba8 = body[8] == 8 && body[9] == 6;
            const bool standard = body[10] == 0 && body[11] == 0 && body[12] == 0;

            if (! rgba8 || ! standard || png.width == 0 || png.height == 0 || png.width > maximumSide
                || png.height > maximumSide)
                return false;
        }
        else if (std::memcmp (type, "IDAT", 4) == 0)
        {
            png.data.emplace_back (body, length);
            png.dataBytes += length;
        }
        else
        {
            return std::memcmp (type, "IEND", 4) == 0 && length == 0 && png.dataBytes > 0;
        }
    }
}

__m128i load4 (const std::uint8_t* p)
{
    std::int32_t v;
    std::memcpy (&v, p, 4);
    return _mm_cvtsi32_si128 (v);
}

void store4 (std::uint8_t* p, __m128i v)
{
    const std::int32_t x = _mm_cvtsi128_si32 (v);
    std::memcpy (p, &x, 4);
}

__m128i select (__m128i mask, __m128i ifSet, __m128i otherwise)
{
    return _mm_or_si128 (_mm_and_si128 (mask, ifSet), _mm_andnot_si128 (mask, otherwise));
}

__m128i absolute16 (__m128i x)
{
    return _mm_max_epi16 (x, _mm_sub_epi16 (_mm_setzero_si128(), x));
}

// Undoes one row's PNG filter in place, given the row above already undone (zeros above the
// first). Sub, Average and Paeth depend on the pixel to the left, so they go a pixel (4 bytes) at a
// time with the four channels side by side in one register; Up vectorises as a plain loop.
bool unfilterRow (int filter, std::uint8_t* row, const std::uint8_t* above, size_t bytes)
{
    const auto zero = _mm_setzero_si128();

    switch (filter)
    {
        case 0: return true;

        case 1:
        {
            auto left = zero;
            for (size_t i = 0; i < bytes; i += 4)
            {
                left = _mm_add_epi8 (load4 (row + i), left);
                store4 (row + i, left);
            }
            return true;
        }

        case 2:
            for (size_t i = 0; i < bytes; ++i)
                row[i] = static_cast<std::uint8_t> (row[i] + above[i]);
            return true;

        case 3:
        {
            // The rounded-up byte average less the bit it rounded up: floor ((left + up) / 2).
            const auto one = _mm_set1_epi8 (1);
            auto left = zero;
            for (size_t i = 0; i < bytes; i += 4)
            {
                const auto up = load4 (above + i);
                const auto average = _mm_sub_epi8 (_mm_avg_epu8 (left, up),
                                                   _mm_and_si128 (_mm_xor_si128 (left, up), one));
                left = _mm_add_epi8 (load4 (row + i), average);
                store4 (row + i, left);
            }
            return true;
        }

        case 4:
        {
            // Paeth's predictor in 16-bit lanes: with p = a + b - c, the distances |p - a|,
            // |p - b| and |p - c| are |b - c|, |a - c| and |a + b - 2c|; the nearest of a, b, c
            // wins, ties in that order.
            auto a = zero, c = zero;
            for (size_t i = 0; i < bytes; i += 4)
            {
                const auto b = _mm_unpacklo_epi8 (load4 (above + i), zero);
                const auto fromB = _mm_sub_epi16 (b, c);
                const auto fromA = _mm_sub_epi16 (a, c);
                const auto pa = absolute16 (fromB);
                const auto pb = absolute16 (fromA);
                const auto pc = absolute16 (_mm_add_epi16 (fromA, fromB));
                const auto nearest = _mm_min_epi16 (_mm_min_epi16 (pa, pb), pc);
                const auto predictor = select (_mm_cmpeq_epi16 (pa, nearest), a,
                                               select (_mm_cmpeq_epi16 (pb, nearest), b, c));
                const auto x = _mm_add_epi8 (load4 (row + i), _mm_packus_epi16 (predictor, predictor));
                store4 (row + i, x);
                a = _mm_unpacklo_epi8 (x, zero);
                c = b;
            }
            return true;
        }

        default: return false;
    }
}

// JUCE's PixelARGB::premultiply(), which must be matched to the byte: each colour becomes
// (colour * alpha + 0x7f) >> 8, except under full alpha, where it stays as it is.
std::uint8_t premultiplied (std::uint8_t colour, std::uint8_t alpha)
{
    return alpha == 0xff ? colour : static_cast<std::uint8_t> ((colour * alpha + 0x7f) >> 8);
}

// Writes a row of RGBA pixels as premultiplied B, G, R, A (JUCE's ARGB in memory), four pixels at
// a time in 16-bit lanes.
void premultiplyToBgra (const std::uint8_t* rgba, std::uint8_t* bgra, size_t width)
{
    const auto zero = _mm_setzero_si128();
    const auto half = _mm_set1_epi16 (0x7f);
    const auto opaque = _mm_set1_epi16 (0xff);
    const auto alphaLanes = _mm_set_epi16 (-1, 0, 0, 0, -1, 0, 0, 0);

    const auto twoPixels = [&] (__m128i pixels)
    {
        constexpr int toBgra = _MM_SHUFFLE (3, 0, 1, 2);
        constexpr int toAlpha = _MM_SHUFFLE (3, 3, 3, 3);
        const auto colours = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (pixels, toBgra), toBgra);
        const auto alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (pixels, toAlpha), toAlpha);
        const auto scaled = _mm_srli_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (colours, alpha), half), 8);
        return select (_mm_or_si128 (alphaLanes, _mm_cmpeq_epi16 (alpha, opaque)), colours, scaled);
    };

    size_t x = 0;

    for (; x + 4 <= width; x += 4)
    {
        const auto pixels = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (rgba + 4 * x));
        const auto low = twoPixels (_mm_unpacklo_epi8 (pixels, zero));
        const auto high = twoPixels (_mm_unpackhi_epi8 (pixels, zero));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (bgra + 4 * x), _mm_packus_epi16 (low, high));
    }

    for (; x < width; ++x)
    {
        const auto* in = rgba + 4 * x;
        auto* out = bgra + 4 * x;
        out[0] = premultiplied (in[2], in[3]);
        out[1] = premultiplied (in[1], in[3]);
        out[2] = premultiplied (in[0], in[3]);
        out[3] = in[3];
    }
}

// ARGB pixels held in the buffer they were decoded in, lines packed as JUCE's own software images
// pack them; everything else is as those images do it.
class DecodedPixels final : public juce::ImagePixelData
{
public:
    DecodedPixels (int pixelsWide, int pixelsHigh, juce::HeapBlock<std::uint8_t> bytes)
        : ImagePixelData (juce::Image::ARGB, pixelsWide, pixelsHigh),
          pixels (std::move (bytes))
    {}

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                               juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = size_t (x) * 4 + size_t (y) * lineStride();
        bitmap.data = pixels + offset;
        bitmap.size = size_t (height) * lineStride() - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = static_cast<int> (lineStride());
        bitmap.pixelStride = 4;

        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    Ptr clone() override
    {
        juce::Image copy (juce::Image::ARGB, width, height, false);
        const juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
            std::memcpy (to.getLinePointer (y), pixels + size_t (y) * lineStride(), lineStride());

        return Ptr (copy.getPixelData());
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    size_t lineStride() const { return 4 * size_t (width); }

    juce::HeapBlock<std::uint8_t> pixels;
};
#endif
} // namespace

// The art's own kind of PNG over whole buffers: libdeflate inflates every row in one call, then
// each row is unfiltered over the one above and premultiplied while it is in the cache. libpng's
// simplified reader would apply gamma or colour chunks, which this kind has none of, so the bytes
// come out as libpng's do. libdeflate is laxer than zlib in one way: it reads the few streams that
// break the deflate format in a way whose meaning is plain (a forbidden code, a distance past the
// window the header declares). libpng refuses those; here, if their checksum holds, they give the
// rows they hold.
juce::Image decodeRgbaPng (const void* data, size_t size)
{
#if defined(__SSE2__)
    PlainRgbaPng png;

    if (data == nullptr || ! readPlainRgbaChunks (static_cast<const std::uint8_t*> (data), size, png))
        return {};

    const size_t rowBytes = 4 * size_t (png.width);
    const size_t stride = 1 + rowBytes;
    const size_t rawBytes = stride * png.height;

    // Deflate expands at most 1032:1; a stream too short for the image is refused before its
    // buffer is allocated.
    if (rawBytes / 1032 > png.dataBytes)
        return {};

    const std::uint8_t* stream = png.data.front().first;
    juce::HeapBlock<std::uint8_t> joined;

    if (png.data.size() > 1)
    {
        joined.malloc (png.dataBytes);
        size_t at = 0;

        for (const auto& [bytes, length] : png.data)
        {
            std::memcpy (joined + at, bytes, length);
            at += length;
        }

        stream = joined;
    }

    const std::unique_ptr<libdeflate_decompressor, decltype (&libdeflate_free_decompressor)> inflater (
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    juce::HeapBlock<std::uint8_t> raw (rawBytes);
    size_t consumed = 0;

    if (inflater == nullptr || raw == nullptr
        || libdeflate_zlib_decompress_ex (inflater.get(), stream, png.dataBytes, raw, rawBytes, &consumed, nullptr)
               != LIBDEFLATE_SUCCESS
        || consumed != png.dataBytes)
        return {};

    // The inflated rows' buffer becomes the image's, each finished row moving down over the filter
    // bytes before it: fresh memory is costly, and a second buffer the image's size doubled what a
    // decode touched. A row is copied out before its place is written; the row above stays
    // unfiltered beside it.
    std::vector<std::uint8_t> rows (2 * rowBytes);
    auto* row = rows.data();
    auto* above = row + rowBytes;

    for (size_t y = 0; y < png.height; ++y)
    {
        const auto* stored = raw + y * stride;
        std::memcpy (row, stored + 1, rowBytes);

        if (! unfilterRow (stored[0], row, above, rowBytes))
            return {};

        premultiplyToBgra (row, raw + y * rowBytes, png.width);
        std::swap (row, above);
    }

    return juce::Image (
        *new DecodedPixels (static_cast<int> (png.width), static_cast<int> (png.height), std::move (raw)));
#else
    juce::ignoreUnused (data, size);
    return {};
#endif
}

// libpng's simplified reader keeps its error handling to itself. JUCE 7.0.5's own PNG loader,
// built against the system's libpng, jumps into a dead stack frame on the first libpng error,
// so one damaged file would bring the host down.
juce::Image decodePngWithLibpng (const void* data, size_t size)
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

// What the fast path refuses, damaged files included, libpng reads or refuses as it always has.
juce::Image decodePng (const void* data, size_t size)
{
    if (auto image = decodeRgbaPng (data, size); image.isValid())
        return image;

    return decodePngWithLibpng (data, size);
}
} // namespace ostrel
