/*
 * Tests ostrel::ArtButton by painting it into 1x images and sampling pixels. ButtonArt builds fake
 * button and words strips whose frames each have a flat colour, then passes them through an
 * ArtStore into an ArtBundle, and each test points the button's bundle at it. paintButton calls
 * the button's own paint method with the highlighted and down flags. The checks cover which frame
 * is chosen for each toggle, highlight and press state, the fallback to the look-and-feel when no
 * usable art exists, and whether the caption comes from a words frame or from drawn text.
 */
#include "FakeArt.h"
#include "KitTestProcessor.h"
#include "kit/ArtButton.h"
#include "kit/LookAndFeel.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
using kittest::FakeArt;
using kittest::near;
using ostrel::Palette;

// Frame i of a strip is frameColours[i % 3], so the colour of a sampled pixel tells which frame
// was drawn.
const juce::Colour frameColours[] = { juce::Colours::red, juce::Colours::blue, juce::Colours::lime };

// A "button" strip of so many frames (0 leaves the frame count to its default), optionally
// "words" of four frames.
struct ButtonArt
{
    explicit ButtonArt (int frames, bool words = false)
    {
        // With frames 0 the image is still two frames (20 px) wide but no frame count is written,
        // so the button must use its default; the 0-frame cases in FrameByState expect the same
        // frames as 2.
        const int strip = frames > 0 ? frames : 2;
        juce::Image image (juce::Image::ARGB, 10 * strip, 10, true);

        for (int i = 0; i < strip; ++i)
            image.clear ({ 10 * i, 0, 10, 10 }, frameColours[i % 3]);

        art.addPng ("button1x_png", image);

        // Only a positive count is written, as frames.button in common_json.
        if (frames > 0)
            art.addText ("common_json", R"({ "frames": { "button": )" + std::to_string (frames) + " } }");

        if (words)
            art.addPng ("words1x_png", kittest::colourStrip ({ juce::Colours::cyan, juce::Colours::magenta,
                                                               juce::Colours::yellow, juce::Colours::white }));

        // The store and bundle are built only after every resource is added. Members are destroyed
        // in reverse order, so the bundle goes before the store it was built from.
        store = std::make_unique<ostrel::ArtStore> (art.source());
        bundle = ostrel::ArtBundle (*store);
    }

    FakeArt art;
    std::unique_ptr<ostrel::ArtStore> store;
    ostrel::ArtBundle bundle;
};

// Paints the button as JUCE would in that state, at 1x.
juce::Image paintButton (ostrel::ArtButton& button, bool highlighted, bool down)
{
    // The image starts transparent and has the button's size, so only what the button paints shows
    // up.
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    button.paintButton (g, highlighted, down);
    return image;
}

TEST (ArtButton, NameTextAndAccessibility)
{
    ostrel::ArtButton button ("Punch");
    EXPECT_EQ (button.getName(), "Punch");
    EXPECT_EQ (button.getButtonText(), "Punch");
    EXPECT_EQ (button.getTitle(), "Punch");
    EXPECT_EQ (button.getDescription(), "Punch");
    EXPECT_EQ (button.getWordsIndex(), -1);
    EXPECT_EQ (button.getWordsCount(), 0);
}

TEST (ArtButton, FrameByState)
{
    struct Case
    {
        int frames;
        bool toggled, highlighted, down;
        int frame;
    };

    // Each row is frames, toggled, highlighted, down and the expected frame. With two frames (or
    // the default), down or toggled shows frame 1 and highlight changes nothing. A third frame
    // appears only for highlight without down or toggle. One frame is used in every state.
    const Case cases[] = {
        { 2, false, false, false, 0 }, { 2, false, true, false, 0 },  { 2, false, false, true, 1 },
        { 2, true, false, false, 1 },  { 2, true, true, false, 1 },   { 0, false, true, false, 0 },
        { 0, true, false, false, 1 },  { 3, false, false, false, 0 }, { 3, false, true, false, 2 },
        { 3, false, true, true, 1 },   { 3, true, true, false, 1 },   { 3, true, false, false, 1 },
        { 1, false, false, false, 0 }, { 1, false, true, false, 0 },  { 1, false, false, true, 0 },
        { 1, true, true, true, 0 },
    };

    for (const auto& c : cases)
    {
        ButtonArt art (c.frames);
        ostrel::ArtButton button ("B");
        button.bundle = &art.bundle;
        button.setSize (60, 20);
        button.setToggleState (c.toggled, juce::dontSendNotification);

        const auto painted = paintButton (button, c.highlighted, c.down);
        // Pixel (2,2) lies near the top-left inside the drawn frame, so it carries that frame's
        // flat colour even though a 10x10 frame covers a 60x20 button.
        EXPECT_TRUE (near (painted.getPixelAt (2, 2), frameColours[c.frame]))
            << c.frames << " frames, toggled " << c.toggled << ", highlighted " << c.highlighted << ", down " << c.down;
    }
}

// Three ways of lacking usable button art: no bundle, a bundle without button1x_png, and one whose
// button1x_png is text rather than an image. Each must fall back to the look-and-feel's plain
// button.
TEST (ArtButton, PlainButtonWithoutUsableArt)
{
    FakeArt noButton;
    noButton.addPng ("lamp1x_png", kittest::solidImage (10, 10, juce::Colours::red));
    FakeArt broken;
    broken.addText ("button1x_png", "not a picture at all");

    ostrel::ArtStore noButtonStore (noButton.source());
    ostrel::ArtStore brokenStore (broken.source());
    const ostrel::ArtBundle noButtonBundle (noButtonStore);
    const ostrel::ArtBundle brokenBundle (brokenStore);

    ostrel::LookAndFeel lookAndFeel;
    const std::pair<const char*, const ostrel::ArtBundle*> cases[] = { { "no bundle", nullptr },
                                                                       { "no button art", &noButtonBundle },
                                                                       { "undecodable art", &brokenBundle } };

    for (const auto& [what, bundle] : cases)
    {
        ostrel::ArtButton button ("Plain");
        button.setLookAndFeel (&lookAndFeel);
        button.bundle = bundle;
        button.setSize (80, 30);

        for (const bool toggled : { false, true })
        {
            button.setToggleState (toggled, juce::dontSendNotification);
            const auto painted = paintButton (button, false, false);
            // The pixel at (40, 3) shows the fill: accent when toggled, surface otherwise. The
            // caption is drawn in the contrasting background or text colour, counted with
            // tolerance 60.
            EXPECT_TRUE (near (painted.getPixelAt (40, 3), toggled ? Palette::accent : Palette::surface)) << what;
            EXPECT_GT (kittest::countPixels (painted, toggled ? Palette::background : Palette::text, 60), 5)
                << what << ": the look-and-feel writes the text";
        }

        // Detaches the look-and-feel before the button is destroyed at the end of this iteration.
        button.setLookAndFeel (nullptr);
    }
}

TEST (ArtButton, CaptionAsWordsFrameOrText)
{
    ButtonArt withWords (2, true);
    ButtonArt withoutWords (2, false);

    struct Case
    {
        const ostrel::ArtBundle* bundle;
        int index, count;
        bool toggled;
        juce::Colour centre; // transparent: the caption is text
    };

    // A default Colour is transparent, which marks the rows whose caption is expected to be text.
    const juce::Colour text {};
    // The words frames are cyan, magenta, yellow and white. Index 2 gives yellow, and index 0
    // gives cyan even when toggled. Index 9 of 4 is limited to frame 3, white. The getters still
    // return 9 and -1 as set.
    const Case cases[] = {
        { &withWords.bundle, 2, 4, false, juce::Colours::yellow },
        { &withWords.bundle, 0, 4, true, juce::Colours::cyan },
        { &withWords.bundle, 9, 4, false, juce::Colours::white }, // limited to the last frame
        { &withWords.bundle, -1, 4, false, text },
        { &withWords.bundle, 1, 0, false, text },
        { &withoutWords.bundle, 2, 4, false, text },
        { &withoutWords.bundle, 2, 4, true, text },
    };

    for (const auto& c : cases)
    {
        ostrel::ArtButton button ("Go");
        button.bundle = c.bundle;
        button.setSize (100, 40);
        button.setWords (c.index, c.count);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        EXPECT_EQ (button.getWordsIndex(), c.index);
        EXPECT_EQ (button.getWordsCount(), c.count);

        const auto painted = paintButton (button, false, false);
        const auto where = "words " + std::to_string (c.index) + " of " + std::to_string (c.count);

        // A words frame covers the whole button, so the centre (50,20) and the corner (2,2) both
        // take its colour.
        if (! c.centre.isTransparent())
        {
            EXPECT_TRUE (near (painted.getPixelAt (50, 20), c.centre)) << where;
            EXPECT_TRUE (near (painted.getPixelAt (2, 2), c.centre)) << where << ": the words fill the button";
            continue;
        }

        // Text in the middle of the frame: dark on the lit frame, light on the unlit one.
        EXPECT_TRUE (near (painted.getPixelAt (2, 2), frameColours[c.toggled ? 1 : 0])) << where;
        // The 80x16 region centred in the 100x40 button must hold the caption in the colour that
        // contrasts with the frame and none of the other colour.
        const auto inner = painted.getClippedImage ({ 10, 12, 80, 16 });
        EXPECT_GT (kittest::countPixels (inner, c.toggled ? Palette::background : Palette::text, 40), 5) << where;
        EXPECT_EQ (kittest::countPixels (inner, c.toggled ? Palette::text : Palette::background, 40), 0) << where;

        // Nothing of the text above its area (away from the frame's resampled edges).
        const auto above = painted.getClippedImage ({ 5, 0, 90, 11 });
        // With tolerance 0 and a count equal to the whole 90x11 region, every pixel above the text
        // must match the frame colour.
        EXPECT_EQ (kittest::countPixels (above, frameColours[c.toggled ? 1 : 0], 0), 90 * 11) << where;
    }
}
} // namespace
