#include "FakeArt.h"
#include "kit/PngDecode.h"

#include <gtest/gtest.h>

namespace
{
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
    EXPECT_TRUE (kittest::near (ostrel::decodePng (opaque.getData(), opaque.getSize()).getPixelAt (1, 1),
                                juce::Colours::orange, 1));
}

TEST (PngDecode, DamagedFilesGiveAnInvalidImage)
{
    const auto whole = kittest::pngBytes (kittest::solidImage (40, 40, juce::Colours::red));

    auto damaged = whole;
    static_cast<char*> (damaged.getData())[damaged.getSize() / 2] ^= 0x5a;

    const std::string ascii = "\x89PNG but not really";
    const std::string other = "GIF89a and then some";

    EXPECT_FALSE (ostrel::decodePng (whole.getData(), whole.getSize() / 2).isValid()) << "truncated";
    EXPECT_FALSE (ostrel::decodePng (whole.getData(), 8).isValid()) << "signature only";
    EXPECT_FALSE (ostrel::decodePng (damaged.getData(), damaged.getSize()).isValid()) << "bad checksum";
    EXPECT_FALSE (ostrel::decodePng (ascii.data(), ascii.size()).isValid());
    EXPECT_FALSE (ostrel::decodePng (other.data(), other.size()).isValid());
    EXPECT_FALSE (ostrel::decodePng (nullptr, 100).isValid());
    EXPECT_FALSE (ostrel::decodePng (whole.getData(), 0).isValid());
}
} // namespace
