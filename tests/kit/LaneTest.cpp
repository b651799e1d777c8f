/*
 * Tests ostrel::Lane, a bar drawn in an inner area inset by 11 px, with ticks and a background
 * that depends on the art. Most checks snapshot the lane and use runOf to find where the lime bar
 * or a tick's colour starts and ends on one row. Those columns are compared against positions
 * worked out from the 100 px inner width. Other tests cover its accessibility text, which value
 * changes it keeps, tick storage, and which background it draws for each bundle.
 */
#include "FakeArt.h"
#include "kit/Lane.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace
{
using kittest::near;
using ostrel::Palette;

const juce::Colour barColour = juce::Colours::lime;
const juce::Colour tickColour = juce::Colours::magenta;

// The first and one past the last column of a colour along a row; {-1, -1} when absent.
std::pair<int, int> runOf (const juce::Image& image, int y, juce::Colour colour)
{
    int first = -1, last = -1;

    for (int x = 0; x < image.getWidth(); ++x)
    {
        // Tolerance 8 accepts pixels slightly shaded by antialiasing.
        if (near (image.getPixelAt (x, y), colour, 8))
        {
            first = first < 0 ? x : first;
            // Only the outer ends are kept: matches at x 3 and x 7 give {3, 8}, with the gap
            // included.
            last = x + 1;
        }
    }

    return { first, last };
}

// 122 x 50: the inner area is inset by 11 on every side, so it spans x 11 to 111, 100 wide.
struct LaneTest : ::testing::Test
{
    LaneTest()
    {
        lane.setSize (122, 50);
        lane.colour = barColour;
    }

    // Built before the fixture constructor's body sets its size and colour.
    ostrel::Lane lane { "Level" };
};

TEST_F (LaneTest, TitleMouseAndAccessibility)
{
    EXPECT_EQ (lane.getTitle(), "Level");
    EXPECT_FALSE (lane.bipolar);
    EXPECT_EQ (ostrel::Lane ("x").colour, Palette::accent);

    // Started opposite to the expected answers, so both must be written.
    bool self = false, children = true;
    lane.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_FALSE (children);

    lane.setValue (0.3f, "minus 6 decibels");
    EXPECT_EQ (lane.getDescription(), "Level: minus 6 decibels");

    const auto handler = lane.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::staticText);
    EXPECT_EQ (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getDescription(), "Level: minus 6 decibels");
}

TEST_F (LaneTest, UnipolarAndBipolarBars)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        bool bipolar;
        float value;
        int first, last; // -1: no bar
    };

    // Unipolar bars start at x 11 and run value * 100 px: 0.25 ends at 36, 1.7 clamps to 111, and
    // 0 or less draws none; NaN draws as 0.5. Bipolar bars grow from the centre at 61: 0.25 covers
    // 36 to 61, 0.75 covers 61 to 86, and 0.5 draws none.
    const Case cases[] = {
        { false, 0.25f, 11, 36 }, { false, 1.0f, 11, 111 }, { false, 0.0f, -1, -1 }, { false, 1.7f, 11, 111 },
        { false, -3.0f, -1, -1 }, { false, 0.5f, 11, 61 },  { false, nan, 11, 61 },  { true, 0.25f, 36, 61 },
        { true, 0.75f, 61, 86 },  { true, 0.5f, -1, -1 },   { true, 0.0f, 11, 61 },  { true, 1.0f, 61, 111 },
        { true, 9.0f, 61, 111 },
    };

    for (const auto& c : cases)
    {
        lane.bipolar = c.bipolar;
        lane.setValue (c.value, "reading");
        const auto drawn = kittest::snapshot (lane);
        const auto run = runOf (drawn, 25, barColour);
        const auto where = std::string (c.bipolar ? "bipolar " : "unipolar ") + std::to_string (c.value);

        EXPECT_EQ (run.first, c.first) << where;
        EXPECT_EQ (run.second, c.last) << where;

        // The bar keeps to the inner area's height.
        if (c.first >= 0)
        {
            // The inner area covers rows 11 to 38; 50 - 11 = 39 is the first row outside it.
            EXPECT_EQ (runOf (drawn, 10, barColour).first, -1) << where;
            EXPECT_NE (runOf (drawn, 11, barColour).first, -1) << where;
            EXPECT_NE (runOf (drawn, 38, barColour).first, -1) << where;
            EXPECT_EQ (runOf (drawn, 39, barColour).first, -1) << where;
        }
    }
}

TEST_F (LaneTest, SmallChangesWithoutWordsAreIgnored)
{
    lane.setValue (0.5f, "");
    EXPECT_FLOAT_EQ (lane.getValue(), 0.5f);

    struct Case
    {
        float value;
        const char* spoken;
        float stored;
    };

    // A change with empty spoken text is kept only when it is big enough: 0.501 and 0.4985 stay
    // 0.5, and 0.5025 is kept. After that, 0.5035 is 0.001 away and dropped, but with "half" the
    // same 0.5035 is kept. 2.0 clamps to 1.0, and 0.9985 is then too close to move it.
    const Case cases[] = {
        { 0.501f, "", 0.5f },         { 0.4985f, "", 0.5f },    { 0.5025f, "", 0.5025f }, { 0.5035f, "", 0.5025f },
        { 0.5035f, "half", 0.5035f }, { 0.5035f, "", 0.5035f }, { 2.0f, "", 1.0f },       { 0.9985f, "", 1.0f },
    };

    for (const auto& c : cases)
    {
        lane.setValue (c.value, c.spoken);
        EXPECT_FLOAT_EQ (lane.getValue(), c.stored) << c.value << " '" << c.spoken << "'";
    }

    // "half" was the last non-empty spoken text.
    EXPECT_EQ (lane.getDescription(), "Level: half") << "an empty spoken value keeps the last description";
}

TEST_F (LaneTest, Ticks)
{
    for (int i = 0; i < ostrel::Lane::numTicks; ++i)
    {
        EXPECT_FALSE (lane.getTick (i).visible);
        EXPECT_EQ (lane.getTick (i).colour, juce::Colour());
        EXPECT_TRUE (lane.getTick (i).label.isEmpty());
    }

    lane.setTick (0, 0.5f, tickColour, "0 dB");
    // Positions are clamped to 0 to 1: 1.5 becomes 1.0 here, and -2.0 becomes 0.0 below.
    lane.setTick (3, 1.5f, juce::Colours::cyan, "clip");
    // Indices 4 and -1 change nothing, so no yellow appears in the drawing.
    lane.setTick (4, 0.2f, juce::Colours::yellow, "ignored");
    lane.setTick (-1, 0.2f, juce::Colours::yellow, "ignored");
    lane.setTick (1, -2.0f, juce::Colours::white, "floor");

    EXPECT_TRUE (lane.getTick (0).visible);
    EXPECT_FLOAT_EQ (lane.getTick (0).position, 0.5f);
    EXPECT_EQ (lane.getTick (0).label, "0 dB");
    EXPECT_FLOAT_EQ (lane.getTick (3).position, 1.0f);
    EXPECT_FLOAT_EQ (lane.getTick (1).position, 0.0f);
    EXPECT_FALSE (lane.getTick (2).visible);

    // Two pixels wide over the whole height, over the bar, at the inner area's position less one.
    lane.setValue (1.0f, "");
    const auto drawn = kittest::snapshot (lane);

    for (const int y : { 0, 25, 49 })
    {
        // Position 0.5 is x 11 + 50 = 61; less one gives 60, and two wide ends at 62. Likewise 1.0
        // gives 110 to 112 and 0.0 gives 10 to 12.
        EXPECT_EQ (runOf (drawn, y, tickColour), std::make_pair (60, 62)) << y;
        EXPECT_EQ (runOf (drawn, y, juce::Colours::cyan), std::make_pair (110, 112)) << y;
        EXPECT_EQ (runOf (drawn, y, juce::Colours::white), std::make_pair (10, 12)) << y;
        EXPECT_EQ (runOf (drawn, y, juce::Colours::yellow).first, -1) << y;
    }

    lane.clearTicks();

    for (int i = 0; i < ostrel::Lane::numTicks; ++i)
        EXPECT_FALSE (lane.getTick (i).visible);

    // Cleared ticks are no longer drawn.
    EXPECT_EQ (runOf (kittest::snapshot (lane), 0, tickColour).first, -1);
}

TEST_F (LaneTest, BoxBezelOrNothing)
{
    // No art: a dark rounded box with an outline.
    auto drawn = kittest::snapshot (lane);
    // x 5 lies in the 11 px margin, outside the bar area but inside the box.
    EXPECT_TRUE (near (drawn.getPixelAt (5, 25), Palette::background.darker (0.4f)));
    EXPECT_TRUE (near (drawn.getPixelAt (60, 0), Palette::outline, 12));

    kittest::FakeArt bezelArt;
    bezelArt.addPng ("bezel1x_png", kittest::solidImage (8, 8, juce::Colours::orange));
    ostrel::ArtStore bezelStore (bezelArt.source());
    const ostrel::ArtBundle bezel (bezelStore);

    kittest::FakeArt panelArt;
    panelArt.addPng ("panel1x_png", kittest::solidImage (8, 8, juce::Colours::grey));
    ostrel::ArtStore panelStore (panelArt.source());
    const ostrel::ArtBundle panel (panelStore);

    const ostrel::ArtBundle empty;

    lane.bundle = &bezel;
    drawn = kittest::snapshot (lane);
    EXPECT_TRUE (near (drawn.getPixelAt (5, 25), juce::Colours::orange));
    // The 8 x 8 bezel reaches the corner, so it is scaled over the whole lane.
    EXPECT_TRUE (near (drawn.getPixelAt (0, 0), juce::Colours::orange)) << "stretched over the lane";

    lane.bundle = &panel;
    drawn = kittest::snapshot (lane);
    // A panel in the bundle leaves the lane without its own box.
    EXPECT_TRUE (drawn.getPixelAt (5, 25).isTransparent()) << "the face's panel carries the box";

    lane.bundle = &empty;
    drawn = kittest::snapshot (lane);
    // A bundle with neither image draws like no bundle.
    EXPECT_TRUE (near (drawn.getPixelAt (5, 25), Palette::background.darker (0.4f)));

    // Too flat or narrow for an inner area: only the box.
    lane.bundle = nullptr;
    lane.setValue (1.0f, "");
    // 10 px is narrower than the 22 px of insets, so no bar is drawn.
    lane.setSize (10, 50);
    EXPECT_EQ (runOf (kittest::snapshot (lane), 25, barColour).first, -1);
}
} // namespace
