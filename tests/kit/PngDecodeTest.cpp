/*
 * Tests the PNG decoders: decodePng, the fast path decodeRgbaPng, and decodePngWithLibpng, which
 * is the reference. Files are built by hand with the pngfile helpers from rows of random bytes, so
 * each filter, width, chunk split and kind of damage can be chosen. sameBytes compares decoded
 * images row by row. The fast path must give the same bytes as libpng on every file it accepts,
 * refuse damaged or unusual files, and still give an image that JUCE can copy, draw on, convert
 * and clip. decodePng must give libpng's result on files the fast path leaves alone, and the fast
 * path's result on streams that only zlib refuses.
 */
#include "FakeArt.h"
#include "kit/PngDecode.h"
#include "resources/ResourceTable.h"
#include "tests/support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace
{
// Pixels with partial alpha come back within 3 per channel, as premultiplying and unpremultiplying
// round the colour values.
TEST (PngDecode, RoundTripsColoursAndAlpha)
{
    juce::Image original (juce::Image::ARGB, 7, 5, true);
    original.setPixelAt (0, 0, juce::Colour (0xff102030));
    original.setPixelAt (6, 4, juce::Colour (0x80ff8000));
    original.setPixelAt (3, 2, juce::Colour (0x20ffffff));

    const auto bytes = kittest::pngBytes (original);
    const auto decoded = ostrel::decodePng (bytes.getData(), bytes.getSize());

    ASSERT_TRUE (decoded.isValid());
    EXPECT_EQ (decoded.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (decoded.getBounds(), original.getBounds());

    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_TRUE (kittest::near (decoded.getPixelAt (x, y), original.getPixelAt (x, y), 3)) << x << ", " << y;

    // Opaque images without an alpha channel too.
    const auto opaque = kittest::pngBytes (
        kittest::solidImage (3, 3, juce::Colours::orange).convertedToFormat (juce::Image::RGB));
    // An RGB file with no alpha channel still decodes, to opaque pixels of the same colour.
    EXPECT_TRUE (kittest::near (ostrel::decodePng (opaque.getData(), opaque.getSize()).getPixelAt (1, 1),
                                juce::Colours::orange, 1));
}

TEST (PngDecode, DamagedFilesGiveAnInvalidImage)
{
    const auto whole = kittest::pngBytes (kittest::solidImage (40, 40, juce::Colours::red));

    auto damaged = whole;
    // Flips bits in the middle of the data, so the file keeps its full length but a checksum no
    // longer holds.
    static_cast<char*> (damaged.getData())[damaged.getSize() / 2] ^= 0x5a;

    const std::string ascii = "\x89PNG but not really";
    const std::string other = "GIF89a and then some";

    EXPECT_FALSE (ostrel::decodePng (whole.getData(), whole.getSize() / 2).isValid()) << "truncated";
    EXPECT_FALSE (ostrel::decodePng (whole.getData(), 8).isValid()) << "signature only";
    EXPECT_FALSE (ostrel::decodePng (damaged.getData(), damaged.getSize()).isValid()) << "bad checksum";
    EXPECT_FALSE (ostrel::decodePng (ascii.data(), ascii.size()).isValid());
    EXPECT_FALSE (ostrel::decodePng (other.data(), other.size()).isValid());
    // A null pointer or a zero size must give an invalid image without reading anything.
    EXPECT_FALSE (ostrel::decodePng (nullptr, 100).isValid());
    EXPECT_FALSE (ostrel::decodePng (whole.getData(), 0).isValid());
}
// Whether two images hold the same bytes, row by row.
::testing::AssertionResult sameBytes (const juce::Image& a, const juce::Image& b)
{
    // Any invalid image counts as a failure, so two failed decodes never compare equal.
    if (! a.isValid() || ! b.isValid())
        return ::testing::AssertionFailure() << "an image is invalid";

    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return ::testing::AssertionFailure() << "formats or sizes differ";

    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);

    // Compares width * 4 bytes per line through the line pointers, so only pixel bytes are checked
    // and not any padding at the end of a line.
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pixelsA.getLinePointer (y), pixelsB.getLinePointer (y), size_t (a.getWidth()) * 4) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";

    return ::testing::AssertionSuccess();
}

// Rows as stored, of random bytes (so every alpha, 0 and 255 included, turns up) behind the
// filter byte that filterOfRow gives.
template <typename FilterOfRow>
pngfile::Bytes randomRows (std::uint32_t width, std::uint32_t height, FilterOfRow filterOfRow)
{
    // Seeded from the size, so each width and height always gives the same bytes from run to run.
    std::mt19937 random (width * 7919u + height);
    pngfile::Bytes rows;

    for (std::uint32_t y = 0; y < height; ++y)
    {
        rows.push_back (static_cast<std::uint8_t> (filterOfRow (y)));

        // Four bytes per pixel, the layout of 8-bit RGBA rows, after the single filter byte.
        for (std::uint32_t i = 0; i < 4 * width; ++i)
            rows.push_back (static_cast<std::uint8_t> (random()));
    }

    return rows;
}

// Takes the decoder as a function pointer, so the same file can be run through each of the three
// decoders.
juce::Image decode (const pngfile::Bytes& file, juce::Image (*decoder) (const void*, size_t))
{
    return decoder (file.data(), file.size());
}

TEST (PngDecode, EveryEmbeddedPieceTakesTheFastPathToLibpngsBytes)
{
    int pieces = 0;

    for (int i = 0; i < numResources; ++i)
    {
        const juce::String name (resourceNames[i]);

        if (! name.endsWith ("_png"))
            continue;

        int size = 0;
        const char* data = lookupResource (resourceNames[i], size);
        ASSERT_NE (data, nullptr) << name;
        ++pieces;

        EXPECT_TRUE (
            sameBytes (ostrel::decodeRgbaPng (data, size_t (size)), ostrel::decodePngWithLibpng (data, size_t (size))))
            << name;
    }

    // The count pins the number of embedded PNG pieces, so a piece that stops being found fails
    // the test.
    EXPECT_EQ (pieces, 240);
}

TEST (PngDecode, EveryFilterAndWidthGivesLibpngsBytes)
{
    // Widths around the four pixels the premultiplying takes at once; each filter on its own, over
    // a first row that has none above it, and all five mixed from row to row.
    for (const std::uint32_t width : { 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 64u, 257u })
    {
        // Filter 5 is not a real filter here: it stands for the mixed case, where row y uses
        // filter y % 5.
        for (int filter = 0; filter <= 5; ++filter)
        {
            const auto rows = randomRows (width, 24,
                                          [filter] (std::uint32_t y) { return filter < 5 ? filter : int (y % 5); });

            // Splitting the stream into three IDAT chunks checks that the fast path joins chunk
            // data before inflating it.
            for (const size_t idatChunks : { size_t (1), size_t (3) })
            {
                const auto file = pngfile::rgbaFile (width, 24, rows, idatChunks);
                EXPECT_TRUE (
                    sameBytes (decode (file, ostrel::decodeRgbaPng), decode (file, ostrel::decodePngWithLibpng)))
                    << "width " << width << ", filter " << (filter < 5 ? std::to_string (filter) : "mixed") << ", "
                    << idatChunks << " IDAT chunks";
            }
        }
    }
}

TEST (PngDecode, DamagedFastPathFilesGiveAnInvalidImage)
{
    using pngfile::Bytes;
    const auto rows = randomRows (5, 4, [] (std::uint32_t y) { return int (y % 5); });
    const auto stream = pngfile::zlibStream (rows);
    const auto good = pngfile::rgbaFile (5, 4, rows);
    // 8 bytes of signature plus the 25 of the IHDR chunk (length, type, 13 bytes of data, CRC) put
    // the IDAT length field at offset 33.
    constexpr size_t idatLength = 33; // signature, IHDR chunk: the IDAT chunk's length field

    const auto withFilterByte = [&] (std::uint8_t filter)
    {
        auto changed = rows;
        // Rows of width 5 take 1 + 4 * 5 = 21 bytes, so index 42 is the filter byte of row 2.
        changed[2 * (1 + 4 * 5)] = filter;
        return pngfile::rgbaFile (5, 4, changed);
    };

    const auto withIdatLength = [&] (std::uint32_t length)
    {
        auto changed = good;
        // Writes only when the file is long enough to hold the length field.
        if (changed.size() >= idatLength + 4)
            pngfile::writeBigEndian32 (changed.data() + idatLength, length);
        return changed;
    };

    const auto withStreamByte = [&] (size_t index, std::uint8_t flip)
    {
        auto changed = stream;
        changed[index] ^= flip;
        // Wraps the altered zlib stream in a new file, so the chunk CRCs match and only the stream
        // itself is damaged.
        return pngfile::fileOf (pngfile::header (5, 4), changed);
    };

    // Builds a valid file from all-zero rows of any given length, so the header and the data can
    // disagree.
    const auto withRows = [&] (std::uint32_t width, std::uint32_t height, size_t rowBytes)
    { return pngfile::fileOf (pngfile::header (width, height), pngfile::zlibStream (Bytes (rowBytes, 0))); };

    const auto cut = [] (Bytes file, size_t bytes)
    {
        file.resize (file.size() - bytes);
        return file;
    };

    const struct
    {
        const char* what;
        Bytes file;
    } damaged[] = {
        { "IDAT stream cut short", pngfile::fileOf (pngfile::header (5, 4), Bytes (stream.begin(), stream.end() - 9)) },
        { "file cut inside the IDAT chunk", cut (good, 12 + 4 + 9) },
        { "IDAT length past the end", withIdatLength (std::uint32_t (stream.size() + 40)) },
        { "IDAT length over 2^31", withIdatLength (0xfffffff0u) },
        { "IDAT length one short", withIdatLength (std::uint32_t (stream.size() - 1)) },
        { "IDAT checksum wrong",
          [&]
          {
              auto f = good;
              // Past the length and type fields (8 bytes) and the stream data lies the IDAT CRC.
              f[idatLength + 8 + stream.size()] ^= 1;
              return f;
          }() },
        { "zlib header wrong", withStreamByte (0, 0x0f) },
        { "deflate data wrong", withStreamByte (stream.size() / 2, 0x5a) },
        { "Adler-32 wrong", withStreamByte (stream.size() - 1, 0x01) },
        { "rows a byte short", withRows (5, 4, 4 * (1 + 4 * 5) - 1) },
        { "filter byte 5", withFilterByte (5) },
        { "filter byte 255", withFilterByte (255) },
        { "16385 pixels wide", withRows (16385, 1, 1 + 4 * 16385) },
        { "16385 pixels high", withRows (1, 16385, 16385 * 5) },
        { "no pixels wide", withRows (0, 4, 4) },
        { "2^31 pixels high, its data a few bytes", withRows (1, 0x80000000u, 5) },
    };

    // The undamaged file must decode, so each failure below comes from its one change.
    ASSERT_TRUE (decode (good, ostrel::decodeRgbaPng).isValid());

    for (const auto& [what, file] : damaged)
    {
        EXPECT_FALSE (decode (file, ostrel::decodeRgbaPng).isValid()) << what;
        // decodePng must refuse these too and must not get an image out of libpng.
        EXPECT_FALSE (decode (file, ostrel::decodePng).isValid()) << what;
    }
}

// What the fast path leaves alone, libpng still reads, extra data it lets pass included.
TEST (PngDecode, OtherKindsOfPngGoToLibpng)
{
    using pngfile::Bytes;
    const auto rows = randomRows (3, 3, [] (std::uint32_t) { return 0; });
    const auto stream = pngfile::zlibStream (rows);

    const auto withChunk = [&] (const char* type, const Bytes& body)
    {
        auto file = pngfile::signature();
        pngfile::appendChunk (file, "IHDR", pngfile::header (3, 3));
        pngfile::appendChunk (file, type, body);
        pngfile::appendChunk (file, "IDAT", stream);
        pngfile::appendChunk (file, "IEND", {});
        return file;
    };

    // Bit depth 8 and colour type 2 make an RGB file, which the fast path does not take.
    const auto rgb = pngfile::fileOf (pngfile::header (3, 3, 8, 2), pngfile::zlibStream (Bytes (3 * (1 + 3 * 3), 0)));
    auto longRows = rows;
    // One extra zero byte after the last row; the fast path refuses it, while libpng lets it pass.
    longRows.push_back (0);

    const struct
    {
        const char* what;
        Bytes file;
    } others[] = {
        { "gamma", withChunk ("gAMA", { 0, 0, 0x75, 0x30 }) },
        { "text", withChunk ("tEXt", { 'a', 0, 'b' }) },
        { "RGB without alpha", rgb },
        { "a byte of data past the last row", pngfile::rgbaFile (3, 3, longRows) },
    };

    for (const auto& [what, file] : others)
    {
        EXPECT_FALSE (decode (file, ostrel::decodeRgbaPng).isValid()) << what;
        // decodePng falls back to libpng for these files and gives exactly libpng's image.
        EXPECT_TRUE (sameBytes (decode (file, ostrel::decodePng), decode (file, ostrel::decodePngWithLibpng))) << what;
    }
}

// libdeflate reads some deflate streams that zlib, and with it libpng, refuses. Where such a
// stream's Adler-32 holds, the fast path gives the rows it holds: the image libpng gives for the
// same rows compressed anew.
TEST (PngDecode, AStreamOnlyZlibRefusesReadsAsTheRowsItHolds)
{
    using pngfile::Bytes;

    // Rows repeated 804 bytes on, behind a zlib header that declares a window of 256 bytes.
    const auto width = 100u;
    auto repeating = randomRows (width, 4, [] (std::uint32_t) { return 0; });
    // Copies rows 0 and 1 over rows 2 and 3, so the compressor can refer back farther than 256
    // bytes.
    std::copy_n (repeating.begin(), 2 * (1 + 4 * width), repeating.begin() + 2 * (1 + 4 * width));
    auto smallWindow = pngfile::zlibStream (repeating);
    // 0x08 is deflate with the smallest window of 256 bytes; the flag byte keeps its top three
    // bits and sets its check bits so that (CMF * 256 + FLG) % 31 == 0, and a remainder of 0 gives
    // check bits of 31.
    smallWindow[0] = 0x08;
    smallWindow[1] = static_cast<std::uint8_t> ((smallWindow[1] & 0xe0) + 31 - (0x0800 + (smallWindow[1] & 0xe0)) % 31);

    // Found by the fuzz target: a code that zlib refuses, a bit away from one it reads.
    const Bytes forbiddenCode = {
        0x38, 0xcb, 0x63, 0x64, 0x40, 0x02, 0x12, 0xc2, 0x7c, 0xa6, 0x46, 0x46, 0xfa, 0xdb, 0x22, 0xc3, 0x03,
        0x45, 0x60, 0x62, 0x6d, 0x5d, 0x93, 0x5e, 0x5f, 0xbf, 0xf5, 0x40, 0x8c, 0x01, 0x07, 0x60, 0x62, 0xa0,
        0x10, 0x8c, 0x1a, 0x30, 0x6e, 0xc0, 0xa8, 0x01, 0xa3, 0x06, 0xd0, 0xd0, 0x80, 0xff, 0x14, 0x18, 0xf0,
        0x9f, 0xe5, 0xdf, 0xc3, 0xc7, 0x4f, 0x9f, 0xfd, 0xff, 0xfd, 0xfb, 0x0f, 0x03, 0x03, 0x03, 0x03, 0xc3,
        0xc7, 0x8f, 0x9f, 0x18, 0xfe, 0xfc, 0xf9, 0xfb, 0x15, 0x9f, 0x01, 0x8c, 0xe8, 0x02, 0x8a, 0xf2, 0xe2,
        0xc9, 0x6c, 0x2c, 0xec, 0x35, 0xec, 0xec, 0xac, 0x0c, 0xdf, 0x7f, 0xfc, 0xf8, 0xf1, 0xfd, 0xeb, 0x8f,
        0x84, 0x27, 0x2f, 0xdf, 0x9e, 0xc4, 0x65, 0x00, 0x00, 0x26, 0x80, 0x25, 0x69,
    };

    const struct
    {
        const char* what;
        std::uint32_t width, height;
        Bytes stream;
    } streams[] = {
        { "a distance past the declared window", width, 4, smallWindow },
        { "a code the format forbids", 16, 22, forbiddenCode },
    };

    for (const auto& [what, w, h, stream] : streams)
    {
        // Room for h rows of 1 + 4 * w bytes each, which libdeflate fills below.
        Bytes rows ((1 + 4 * size_t (w)) * h);
        EXPECT_FALSE (pngfile::zlibReads (stream, 1 + 4 * size_t (w), h)) << what;

        ASSERT_TRUE (pngfile::libdeflateReads (stream, rows)) << what;

        const auto file = pngfile::fileOf (pngfile::header (w, h), stream);
        // The same rows, compressed anew into a stream that libpng accepts.
        const auto rowsMadeWhole = pngfile::rgbaFile (w, h, rows);
        EXPECT_FALSE (decode (file, ostrel::decodePngWithLibpng).isValid()) << what;
        EXPECT_TRUE (
            sameBytes (decode (file, ostrel::decodeRgbaPng), decode (rowsMadeWhole, ostrel::decodePngWithLibpng)))
            << what;
        // decodePng gives the fast path's result here, not libpng's refusal.
        EXPECT_TRUE (sameBytes (decode (file, ostrel::decodePng), decode (rowsMadeWhole, ostrel::decodePngWithLibpng)))
            << what;
    }
}

// A decoded image lives in the buffer it was inflated into; it must copy, draw, convert and clip
// as JUCE's own images do.
TEST (PngDecode, AFastPathImageWorksAsJucesOwn)
{
    const auto file = pngfile::rgbaFile (9, 6, randomRows (9, 6, [] (std::uint32_t y) { return int (y % 5); }));
    const auto decoded = decode (file, ostrel::decodeRgbaPng);
    const auto fromLibpng = decode (file, ostrel::decodePngWithLibpng);
    ASSERT_TRUE (decoded.isValid());

    // A separate decode is drawn on, so decoded stays untouched for the clip and the conversion.
    auto drawnOn = decode (file, ostrel::decodeRgbaPng);
    const auto copy = drawnOn.createCopy();
    EXPECT_TRUE (sameBytes (copy, fromLibpng));
    {
        juce::Graphics g (drawnOn);
        g.setColour (juce::Colours::blue);
        g.fillRect (2, 1, 3, 2);
    }
    EXPECT_EQ (drawnOn.getPixelAt (3, 2), juce::Colours::blue);
    // The copy made before drawing keeps libpng's bytes, so it shares no pixel buffer with the
    // decoded image.
    EXPECT_TRUE (sameBytes (copy, fromLibpng)) << "the copy shares nothing";

    const auto clipped = decoded.getClippedImage ({ 4, 3, 5, 3 });
    const auto converted = decoded.convertedToFormat (juce::Image::RGB);
    const auto convertedFromLibpng = fromLibpng.convertedToFormat (juce::Image::RGB);

    for (int y = 0; y < 6; ++y)
    {
        for (int x = 0; x < 9; ++x)
        {
            EXPECT_EQ (converted.getPixelAt (x, y), convertedFromLibpng.getPixelAt (x, y)) << x << ", " << y;

            if (x >= 4 && y >= 3)
            {
                // The clip starts at (4, 3), so its pixel (x - 4, y - 3) must be the decoded pixel
                // (x, y).
                EXPECT_EQ (clipped.getPixelAt (x - 4, y - 3), decoded.getPixelAt (x, y)) << x << ", " << y;
            }
        }
    }
}
} // namespace
