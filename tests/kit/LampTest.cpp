/*
 * Tests ostrel::Lamp: its fixed description and accessibility, the description for each state and
 * spoken text, and the vector drawing for each state. It also tests the frame the lamp picks from
 * a lamp filmstrip. Filmstrip tests build a FakeArt per case, wrap it in an ArtStore and
 * ArtBundle, and point the lamp's bundle at that. A strip that fails to decode leaves the vector
 * drawing.
 */
#include "FakeArt.h"
#include "KitTestProcessor.h"
#include "kit/Lamp.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
using kittest::near;
using ostrel::Palette;

TEST (Lamp, TitleDescriptionAndMouse)
{
    ostrel::Lamp lamp ("Gate");
    EXPECT_EQ (lamp.getTitle(), "Gate");
    EXPECT_EQ (lamp.getDescription(), "Gate: off");
    EXPECT_EQ (lamp.getState(), 0);

    // Set opposite to the expected answers, so the test shows that the call writes both.
    bool children = true, self = true;
    lamp.getInterceptsMouseClicks (self, children);
    // The lamp takes no clicks itself, and its children take none either.
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    // Plain static text: a screen reader reads title and description.
    const auto handler = lamp.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::staticText);
    EXPECT_EQ (handler->getValueInterface(), nullptr);
    EXPECT_FALSE (handler->getActions().contains (juce::AccessibilityActionType::press));
    EXPECT_EQ (handler->getDescription(), "Gate: off");
}

TEST (Lamp, DescriptionRules)
{
    ostrel::Lamp lamp ("Gate");

    struct Case
    {
        int state;
        const char* spoken;
        const char* description;
    };

    // The spoken text alone decides the description: empty gives "off" whatever the state, so
    // state 1 with no words still reads "Gate: off".
    const Case cases[] = {
        { 1, "", "Gate: off" },      { 1, "open", "Gate: open" },
        { 2, "open", "Gate: open" }, { 2, "closing", "Gate: closing" },
        { 0, "", "Gate: off" },      { 7, "fault", "Gate: fault" },
        { -3, "", "Gate: off" },
    };

    for (const auto& c : cases)
    {
        lamp.setState (c.state, c.spoken);
        EXPECT_EQ (lamp.getState(), c.state) << c.spoken;
        EXPECT_EQ (lamp.getDescription(), c.description) << c.state << " " << c.spoken;
    }
}

TEST (Lamp, VectorDrawing)
{
    // 20 x 20 in state 1: a disc of 15.2 at (2.4, 2.4), a halo of 20.8 at (-0.4, -0.4) at a quarter
    // alpha over it and a 1.2 px outline in the background colour at 0.6.
    ostrel::Lamp lamp ("Lamp");
    lamp.setSize (20, 20);

    struct Case
    {
        int state;
        juce::Colour colour;
    };

    // Only states 0, 1 and 2 have their own colour; 3, 9 and -1 all draw in the accent.
    const Case cases[] = { { 0, Palette::outline }, { 1, Palette::amber },  { 2, Palette::green },
                           { 3, Palette::accent },  { 9, Palette::accent }, { -1, Palette::accent } };

    for (const auto& c : cases)
    {
        lamp.setState (c.state, "");
        const auto drawn = kittest::snapshot (lamp);
        EXPECT_TRUE (near (drawn.getPixelAt (10, 10), c.colour)) << c.state;
        EXPECT_TRUE (near (drawn.getPixelAt (6, 6), c.colour)) << c.state;

        // Outside the disc and its outline (9 to 10 px from the centre) but inside the halo's 10.4.
        const auto halo = drawn.getPixelAt (10, 0);

        if (c.state == 0)
            EXPECT_TRUE (halo.isTransparent()) << "no halo when off";
        else
            EXPECT_TRUE (near (halo, c.colour.withAlpha (0.25f), 8)) << c.state;

        // On the outline, 7.5 px out: darkened towards the background.
        const auto ring = drawn.getPixelAt (10, 2);
        // A drop of more than 0.1 in brightness shows the background-coloured outline over the
        // fill.
        EXPECT_LT (ring.getBrightness(), c.colour.getBrightness() - 0.1f) << c.state;

        // The corners stay clear.
        EXPECT_TRUE (drawn.getPixelAt (0, 0).isTransparent()) << c.state;
        EXPECT_TRUE (drawn.getPixelAt (19, 19).isTransparent()) << c.state;
    }

    // The lamp stays round and centred in a wide box.
    lamp.setBounds (0, 0, 60, 20);
    lamp.setState (2, "on");
    const auto wide = kittest::snapshot (lamp);
    // In a 60-wide box the centre is at x 30.
    EXPECT_TRUE (near (wide.getPixelAt (30, 10), Palette::green));
    // x 10 and x 49 lie 20 and 19 px from the centre, beyond the halo's 10.4.
    EXPECT_TRUE (wide.getPixelAt (10, 10).isTransparent());
    EXPECT_TRUE (wide.getPixelAt (49, 10).isTransparent());
}

TEST (Lamp, FrameOfTheLampStrip)
{
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::blue, juce::Colours::lime,
                                     juce::Colours::cyan };

    struct Case
    {
        int frames; // 0: no configuration, so the default of three
        int state;
        int frame;
    };

    // A state within the frame count picks its own frame, and any other state picks the last. With
    // three frames, states 3, -1 and 9 give frame 2; with two frames, state 2 gives frame 1; one
    // frame always gives 0.
    const Case cases[] = {
        { 0, 0, 0 }, { 0, 1, 1 },  { 0, 2, 2 }, { 0, 3, 2 }, { 0, -1, 2 }, { 0, 9, 2 }, { 4, 3, 3 },
        { 4, 9, 3 }, { 4, -5, 3 }, { 4, 2, 2 }, { 2, 2, 1 }, { 2, 0, 0 },  { 1, 2, 0 }, { 1, 1, 0 },
    };

    for (const auto& c : cases)
    {
        const int frames = c.frames > 0 ? c.frames : 3;
        // Frame i is the 10 x 10 square at x 10 * i, filled with colours[i].
        juce::Image strip (juce::Image::ARGB, 10 * frames, 10, true);

        for (int i = 0; i < frames; ++i)
            strip.clear ({ 10 * i, 0, 10, 10 }, colours[i]);

        kittest::FakeArt art;
        art.addPng ("lamp1x_png", strip);

        if (c.frames > 0)
            art.addText ("common_json", R"({ "frames": { "lamp": )" + std::to_string (c.frames) + " } }");

        ostrel::ArtStore store (art.source());
        const ostrel::ArtBundle bundle (store);

        ostrel::Lamp lamp ("Lamp");
        // bundle is declared before lamp, so it outlives the lamp that points at it.
        lamp.bundle = &bundle;
        lamp.setSize (12, 12);
        lamp.setState (c.state, "");

        const auto drawn = kittest::snapshot (lamp);
        EXPECT_TRUE (near (drawn.getPixelAt (6, 6), colours[c.frame])) << c.frames << " frames, state " << c.state;
        // The lamp is 12 x 12 and each frame 10 x 10, so the corner matching too shows the frame
        // scaled to fill.
        EXPECT_TRUE (near (drawn.getPixelAt (0, 0), colours[c.frame])) << "the frame fills the lamp";
    }

    // An undecodable strip falls back to the vector lamp.
    kittest::FakeArt broken;
    // Text stored under a PNG name gives bytes that cannot decode.
    broken.addText ("lamp1x_png", "no picture");
    ostrel::ArtStore store (broken.source());
    const ostrel::ArtBundle bundle (store);
    ostrel::Lamp lamp ("Lamp");
    lamp.bundle = &bundle;
    lamp.setSize (20, 20);
    lamp.setState (1, "on");
    EXPECT_TRUE (near (kittest::snapshot (lamp).getPixelAt (10, 10), Palette::amber));
}
} // namespace
