/*
 * Checks the art PNGs held in the resource table. Each piece in pieceSizes is fetched at 1x, 2x
 * and 3x through artName and lookupResource. Its header is read by hand, and its pixels are
 * decoded to 8-bit RGBA with libpng's simplified API. The tests check format and sizes, and that
 * grouped knobs share identical bytes while keeping separate arrays. They check that knobs and
 * overlays have clear corners, that backdrops are opaque, and that larger scales look like the 1x
 * picture. They also check that each toy piece laid over its Under patch gives back its plate, at
 * the offset taken from the art_json layout.
 */
#include "resources/ResourceTable.h"
#include "ArtPieces.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Fields of the IHDR chunk as filled in by readHeader. When the signature or the first chunk does
// not match, valid stays false and the other fields keep their defaults, so tests assert valid
// before reading the rest.
struct Header
{
    bool valid = false;
    std::uint32_t width = 0, height = 0;
    int bitDepth = -1, colourType = -1, compression = -1, filter = -1, interlace = -1;
};

// Reads four bytes as an unsigned big-endian number, the byte order PNG uses for chunk lengths and
// image sizes. p must point at four readable bytes.
std::uint32_t bigEndian32 (const unsigned char* p)
{
    return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3];
}

// The signature and the IHDR chunk, which must come first.
Header readHeader (const char* data, int size)
{
    Header h;
    auto* p = reinterpret_cast<const unsigned char*> (data);

    // 33 bytes is the 8-byte signature plus a whole IHDR chunk: 4 bytes of length, 4 of type, 13
    // of data and 4 of CRC. Anything shorter cannot hold a header, and a null pointer is refused
    // before memcmp touches it.
    if (data == nullptr || size < 33 || std::memcmp (p, "\x89PNG\r\n\x1a\n", 8) != 0)
        return h;

    // The first chunk's length field must say 13 and its type must be IHDR; the CRC is not
    // checked.
    if (bigEndian32 (p + 8) != 13 || std::memcmp (p + 12, "IHDR", 4) != 0)
        return h;

    // Width and height follow the chunk type. The five single bytes after them are bit depth,
    // colour type, compression, filter and interlace method, in that order.
    h.width = bigEndian32 (p + 16);
    h.height = bigEndian32 (p + 20);
    h.bitDepth = p[24];
    h.colourType = p[25];
    h.compression = p[26];
    h.filter = p[27];
    h.interlace = p[28];
    h.valid = true;
    return h;
}

// A decoded picture of width by height pixels, four bytes each (red, green, blue, alpha), rows top
// to bottom. Width stays 0 and rgba stays empty when decoding fails.
struct Image
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    // x must lie in 0..width-1 and y in 0..height-1, since the index is used directly.
    int alpha (int x, int y) const { return rgba[(size_t) (y * width + x) * 4 + 3]; }
};

// Decodes a PNG from memory into 8-bit RGBA whatever the file's own format. If either libpng step
// fails it returns an empty Image, which tests catch by checking width.
Image decode (const char* data, int size)
{
    Image image;
    png_image png;
    // The simplified API needs a zeroed png_image with its version set before begin_read.
    std::memset (&png, 0, sizeof (png));
    png.version = PNG_IMAGE_VERSION;

    if (! png_image_begin_read_from_memory (&png, data, (size_t) size))
        return image;

    // Setting the format after the header is read makes libpng convert to RGBA. PNG_IMAGE_SIZE
    // then gives the buffer size for that format at the packed row stride.
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels (PNG_IMAGE_SIZE (png));

    // No background colour, a row stride of 0 for packed rows, and no colormap.
    if (! png_image_finish_read (&png, nullptr, pixels.data(), 0, nullptr))
        return image;

    image.width = (int) png.width;
    image.height = (int) png.height;
    image.rgba = std::move (pixels);
    return image;
}

// A resource's bytes and size as returned by lookupResource; File only points at the bytes and
// never frees them.
struct File
{
    const char* data = nullptr;
    int size = 0;
};

// Fetches a piece at a scale under its resource name; lookupResource fills in size.
File art (const char* piece, int scale)
{
    File f;
    f.data = lookupResource (artName (piece, scale).c_str(), f.size);
    return f;
}

Image decodeArt (const char* piece, int scale)
{
    auto f = art (piece, scale);
    return decode (f.data, f.size);
}

// True only when the name starts with knob, because rfind starting at position 0 can match only a
// prefix.
bool isKnob (const std::string& piece)
{
    return piece.rfind ("knob", 0) == 0;
}

// Mean difference, per channel of premultiplied colour, between the 1x picture and the larger one
// shrunk to 1x by averaging blocks: small when both show the same picture.
double differenceFromOneX (const Image& one, const Image& big)
{
    // Scale ratios between the two pictures. They are near 2 or 3 but not always exact, since
    // larger files may be a pixel off the multiple.
    const double sx = (double) big.width / one.width, sy = (double) big.height / one.height;
    double total = 0;

    for (int y = 0; y < one.height; ++y)
    {
        for (int x = 0; x < one.width; ++x)
        {
            // 1x column x covers big columns from floor(x*sx) up to floor((x+1)*sx), and always at
            // least one. For example, with sx = 2.02 and x = 1, the block is columns 2 and 3.
            const int x0 = (int) std::floor (x * sx), x1 = std::max (x0 + 1, (int) std::floor ((x + 1) * sx));
            const int y0 = (int) std::floor (y * sy), y1 = std::max (y0 + 1, (int) std::floor ((y + 1) * sy));
            double sum[4] = {};
            int n = 0;

            // Clamping to the big picture's size keeps blocks at the far edge inside it, and n
            // counts only the pixels actually summed.
            for (int by = y0; by < std::min (y1, big.height); ++by)
            {
                for (int bx = x0; bx < std::min (x1, big.width); ++bx, ++n)
                {
                    auto* p = &big.rgba[(size_t) (by * big.width + bx) * 4];

                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c] * p[3] / 255.0;

                    sum[3] += p[3];
                }
            }

            auto* q = &one.rgba[(size_t) (y * one.width + x) * 4];

            for (int c = 0; c < 4; ++c)
            {
                const double small = c < 3 ? q[c] * q[3] / 255.0 : q[3];
                // max(1, n) keeps an empty block from dividing by zero.
                total += std::abs (sum[c] / std::max (1, n) - small);
            }
        }
    }

    // Divides by four channels per 1x pixel, giving the mean absolute difference on the 0 to 255
    // scale.
    return total / (4.0 * one.width * one.height);
}
} // namespace

TEST (ArtImages, EveryFileIsAnEightBitRgbaPngOfItsSize)
{
    for (auto& p : pieceSizes)
    {
        for (int scale = 1; scale <= 3; ++scale)
        {
            SCOPED_TRACE (artFileName (p.name, scale));
            auto f = art (p.name, scale);
            auto h = readHeader (f.data, f.size);
            ASSERT_TRUE (h.valid);
            // Bit depth 8 with colour type 6 is 8-bit RGBA in PNG terms; compression, filter and
            // interlace 0 are the standard methods with no interlacing.
            EXPECT_EQ (h.bitDepth, 8);
            EXPECT_EQ (h.colourType, 6);
            EXPECT_EQ (h.compression, 0);
            EXPECT_EQ (h.filter, 0);
            EXPECT_EQ (h.interlace, 0);

            // Only the 1x files must match pieceSizes exactly; the larger scales may be one pixel
            // off scale times the 1x size.
            if (scale == 1)
            {
                EXPECT_EQ (h.width, (std::uint32_t) p.width);
                EXPECT_EQ (h.height, (std::uint32_t) p.height);
            }
            else
            {
                EXPECT_LE (std::abs ((long) h.width - (long) (scale * p.width)), 1);
                EXPECT_LE (std::abs ((long) h.height - (long) (scale * p.height)), 1);
            }

            auto image = decode (f.data, f.size);
            // Decoding as well checks the data past the header, since a failed decode leaves width
            // at 0.
            EXPECT_EQ (image.width, (int) h.width) << "does not decode";
        }
    }
}

TEST (ArtImages, SizesTheFaceReliesOn)
{
    struct Case
    {
        const char* piece;
        int scale;
        std::uint32_t width, height;
    };

    // These 3x sizes are pinned exactly rather than to within one pixel. alienRest's 233 is one
    // less than three times its 1x height of 78.
    const Case cases[] = { { "panel", 3, 1902, 2520 }, { "knobDrive", 3, 255, 255 }, { "alienRest", 3, 792, 233 } };

    for (auto& c : cases)
    {
        auto f = art (c.piece, c.scale);
        auto h = readHeader (f.data, f.size);
        EXPECT_EQ (h.width, c.width) << c.piece;
        EXPECT_EQ (h.height, c.height) << c.piece;
    }
}

TEST (ArtImages, SharedPicturesAreByteIdentical)
{
    // Within each group every name must hold the same picture at each scale, yet have its own
    // array. So the pointers must differ while the bytes match.
    const std::vector<std::vector<const char*>> groups {
        { "knobCompAttack", "knobCompRatio", "knobCompRelease" }, { "knobCompThresh", "knobCompMakeup" },
        { "knobGateAttack", "knobGateHold", "knobGateRelease" },  { "knobGateThresh", "knobGateRange" },
        { "logoViceHandleUnder", "logoViceKnobUnder" },
    };

    for (auto& group : groups)
    {
        for (int scale = 1; scale <= 3; ++scale)
        {
            auto first = art (group[0], scale);

            for (size_t i = 1; i < group.size(); ++i)
            {
                auto other = art (group[i], scale);
                // Asserting equal sizes first keeps memcmp from reading past the end of the
                // shorter file.
                ASSERT_EQ (other.size, first.size) << group[i];
                EXPECT_NE (other.data, first.data) << group[i] << " should have its own array";
                EXPECT_EQ (std::memcmp (other.data, first.data, (size_t) first.size), 0) << group[i];
            }
        }
    }
}

// A knob turns its square image: anything in the corners would swing round with it.
TEST (ArtImages, KnobsAreRoundCapsOnTransparentCorners)
{
    int knobs = 0;

    for (auto& p : pieceSizes)
    {
        if (! isKnob (p.name))
            continue;

        ++knobs;
        EXPECT_EQ (p.width, p.height) << p.name;

        for (int scale = 1; scale <= 3; ++scale)
        {
            SCOPED_TRACE (artFileName (p.name, scale));
            auto image = decodeArt (p.name, scale);
            ASSERT_GT (image.width, 0);
            const int w = image.width, h = image.height;
            // Corners are sampled at the edge and one eighth of the width in, with at least one
            // pixel. For a 51-pixel knob, inset is 6, so rows and columns 0, 6, 44 and 50 are
            // sampled, sixteen points in all.
            const int inset = std::max (1, w / 8);

            for (int y : { 0, inset, h - 1 - inset, h - 1 })
                for (int x : { 0, inset, w - 1 - inset, w - 1 })
                    EXPECT_EQ (image.alpha (x, y), 0) << x << ", " << y;

            // The centre pixel must be fully opaque.
            EXPECT_EQ (image.alpha (w / 2, h / 2), 255);
        }
    }

    // Exactly 22 names in pieceSizes start with knob, so adding or removing a knob there changes
    // this count.
    EXPECT_EQ (knobs, 22);
}

// Lit overlays, lamps and pressed switches are drawn over the plate: only their own shape may show.
TEST (ArtImages, OverlaysShowSomethingAndLeaveTheirCornersClear)
{
    const char* overlays[] = { "driveInLit", "filtersInLit", "gateInLit",  "eqInLit",    "compInLit", "autoLit",
                               "stage1Lit",  "stage2Lit",    "stage3Lit",  "loBellOn",   "hiBellOn",  "gateLedLit",
                               "s3Lamp",     "s3Scorch",     "loBellDown", "hiBellDown", "feelerL",   "feelerR",
                               "s3Smoke",    "s3Sparks",     "logo" };

    for (auto* name : overlays)
    {
        for (int scale = 1; scale <= 3; ++scale)
        {
            SCOPED_TRACE (artFileName (name, scale));
            auto image = decodeArt (name, scale);
            ASSERT_GT (image.width, 0);
            const int w = image.width, h = image.height;

            // The sum is zero only if all four corner pixels are fully transparent.
            EXPECT_EQ (image.alpha (0, 0) + image.alpha (w - 1, 0) + image.alpha (0, h - 1)
                           + image.alpha (w - 1, h - 1),
                       0);

            int shown = 0;

            for (size_t i = 3; i < image.rgba.size(); i += 4)
                shown += image.rgba[i] > 128 ? 1 : 0;

            // More than one pixel in fifty must have alpha above 128. For a 31 by 30 overlay at 1x
            // that means more than 18 pixels.
            EXPECT_GT (shown, w * h / 50);
        }
    }
}

// The panel and the patches that hide toy pieces while they play are opaque throughout.
TEST (ArtImages, BackdropsAndPatchesAreOpaque)
{
    const char* names[] = { "panel",
                            "logoHotpotLidUnder",
                            "logoSieveUnder",
                            "logoTiltFigureUnder",
                            "logoViceBodyUnder",
                            "logoViceHandleUnder",
                            "logoTollArmUnder" };

    for (auto* name : names)
    {
        auto image = decodeArt (name, 1);
        ASSERT_GT (image.width, 0) << name;
        int clear = 0;

        // Counts every pixel that is not fully opaque, so a single one fails the piece; only the
        // 1x files are checked.
        for (size_t i = 3; i < image.rgba.size(); i += 4)
            clear += image.rgba[i] < 255 ? 1 : 0;

        EXPECT_EQ (clear, 0) << name;
    }
}

TEST (ArtImages, LargerScalesShowTheSamePicture)
{
    for (auto& p : pieceSizes)
    {
        auto one = decodeArt (p.name, 1);
        ASSERT_GT (one.width, 0) << p.name;

        for (int scale = 2; scale <= 3; ++scale)
        {
            auto big = decodeArt (p.name, scale);
            ASSERT_GT (big.width, 0) << p.name;
            // The allowed mean difference is 14 per channel, out of 255.
            EXPECT_LT (differenceFromOneX (one, big), 14.0) << artFileName (p.name, scale);
        }
    }
}

// A toy piece lifted off its plate leaves its "Under" patch: piece over patch must give back the
// plate as painted, at every scale, or the picture jumps when the toy starts.
TEST (ArtImages, ToyPiecesOverTheirPatchesAreThePlate)
{
    int size = 0;
    auto* text = lookupResource ("art_json", size);
    ASSERT_NE (text, nullptr);
    // Layout entries are arrays of x, y, width and height in 1x units; only the x and y are used
    // here.
    auto layout = nlohmann::json::parse (text, text + size)["layout"];

    struct Case
    {
        const char* piece;
        const char* plate;
    };

    const Case cases[] = { { "logoHotpotLid", "plateDrive" },
                           { "logoSieve", "plateFilters" },
                           { "logoTiltFigure", "plateEq" },
                           { "logoViceBody", "plateComp" } };

    for (auto& c : cases)
    {
        for (int scale = 1; scale <= 3; ++scale)
        {
            SCOPED_TRACE (artFileName (c.piece, scale));
            auto plate = decodeArt (c.plate, scale);
            auto piece = decodeArt (c.piece, scale);
            auto under = decodeArt ((std::string (c.piece) + "Under").c_str(), scale);
            ASSERT_GT (plate.width, 0);
            ASSERT_EQ (piece.width, under.width);
            ASSERT_EQ (piece.height, under.height);

            // The piece's offset inside its plate, in pixels at this scale. For example,
            // logoHotpotLid at x 482 over plateDrive at x 17 gives ox 465 at 1x and 1395 at 3x.
            const int ox = (int) std::lround ((layout[c.piece][0].get<double>() - layout[c.plate][0].get<double>())
                                              * scale);
            const int oy = (int) std::lround ((layout[c.piece][1].get<double>() - layout[c.plate][1].get<double>())
                                              * scale);
            double total = 0;
            int worst = 0;

            for (int y = 0; y < piece.height; ++y)
            {
                for (int x = 0; x < piece.width; ++x)
                {
                    auto* p = &piece.rgba[(size_t) (y * piece.width + x) * 4];
                    auto* u = &under.rgba[(size_t) (y * under.width + x) * 4];
                    // The plate pixel beneath piece pixel (x, y). The piece must lie wholly within
                    // its plate for this index to stay inside the plate's pixels.
                    auto* q = &plate.rgba[(size_t) ((y + oy) * plate.width + x + ox) * 4];
                    const double a = p[3] / 255.0;

                    for (int k = 0; k < 3; ++k)
                    {
                        // Straight-alpha compositing: piece colour times its alpha plus patch
                        // colour times one minus that alpha. The patch's own alpha is not used.
                        const int mixed = (int) std::lround (p[k] * a + u[k] * (1 - a));
                        total += std::abs (mixed - q[k]);
                        worst = std::max (worst, std::abs (mixed - q[k]));
                    }
                }
            }

            // The mean error must stay under half a step per channel, and no single channel may be
            // off by more than 8.
            EXPECT_LT (total / (3.0 * piece.width * piece.height), 0.5);
            EXPECT_LE (worst, 8);
        }
    }
}
