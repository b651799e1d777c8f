/*
 * Tests ostrel::Knob bound to the test processor's "level" parameter, whose text is a rounded
 * percent, and also tests ostrel::ValueWindow on its own. The fixture builds the processor before
 * the knob. KnobArt supplies a 20 x 20 knob image, an optional panel, and a common_json whose
 * "knob" object carries the start and end degrees. Tests bind that art and then read the slider's
 * style, rotary range, layout and accessibility text. Some tests snapshot the knob so that a
 * recording look-and-feel sees the angle it would draw.
 */
#include "FakeArt.h"
#include "KitTestProcessor.h"
#include "kit/Knob.h"
#include "kit/LookAndFeel.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
using kittest::FakeArt;
using kittest::solidImage;

constexpr float twoPi = juce::MathConstants<float>::twoPi;

// Knob art "knobLevel" and the common knob angles; a panel only when asked for.
struct KnobArt
{
    explicit KnobArt (const std::string& knobJson = R"({ "startDegrees": -150, "endDegrees": 150 })",
                      bool panel = false)
    {
        art.addPng ("knobLevel1x_png", solidImage (20, 20, juce::Colours::red));

        if (panel)
            art.addPng ("panel1x_png", solidImage (8, 8, juce::Colours::grey));

        // The given JSON becomes the value of "knob", so the default gives { "knob": {
        // "startDegrees": -150, "endDegrees": 150 } }.
        art.addText ("common_json", R"({ "knob": )" + knobJson + " }");
        store = std::make_unique<ostrel::ArtStore> (art.source());
        bundle = ostrel::ArtBundle (*store);
    }

    // Declared before store and bundle, so it is destroyed after them and its table outlives both.
    FakeArt art;
    std::unique_ptr<ostrel::ArtStore> store;
    ostrel::ArtBundle bundle;
};

juce::MouseEvent mouseOver (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    // The component is both the event and the originating component, with zero pressure and one
    // click, which is all mouseEnter and mouseExit are given here.
    return { juce::Desktop::getInstance().getMainMouseSource(),
             {},
             {},
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &component,
             &component,
             now,
             {},
             now,
             1,
             false };
}

struct KnobTest : ::testing::Test
{
    kittest::KitTestProcessor processor;
    // Initialised after processor, so processor.state already exists.
    ostrel::Knob knob { processor.state, "level", "Level" };
};

TEST_F (KnobTest, StartsAsAPlainSliderBoundToItsParameter)
{
    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (knob.slider.getTextBoxWidth(), 72);
    EXPECT_EQ (knob.slider.getTextBoxHeight(), 18);
    EXPECT_TRUE (knob.label.isVisible());
    EXPECT_FALSE (knob.valueWindow.isVisible());
    EXPECT_FALSE (knob.hasKnobArt());
    EXPECT_FALSE (knob.isValueWindowEnabled());

    auto* parameter = processor.state.getParameter ("level");
    parameter->setValueNotifyingHost (0.75f);
    // Compared in the 0 to 1 domain, since the slider holds the plain value.
    EXPECT_NEAR (parameter->convertTo0to1 (static_cast<float> (knob.slider.getValue())), 0.75, 1e-4)
        << "the attachment follows the parameter";

    // An unknown id leaves the slider unattached, with JUCE's default 0 to 10 range.
    ostrel::Knob unbound (processor.state, "no_such_parameter", "None");
    EXPECT_EQ (unbound.slider.getMinimum(), 0.0);
    EXPECT_EQ (unbound.slider.getMaximum(), 10.0);
}

TEST_F (KnobTest, AccessibilityTitleDescriptionAndValueText)
{
    EXPECT_EQ (knob.slider.getTitle(), "Level");
    EXPECT_EQ (knob.slider.getDescription(), "Level");
    EXPECT_EQ (knob.label.getText(), "Level");
    EXPECT_EQ (knob.valueWindow.getTitle(), "Level");

    auto* parameter = processor.state.getParameter ("level");
    parameter->setValueNotifyingHost (0.3f);

    // The slider reads its value as the parameter's own text.
    EXPECT_EQ (knob.slider.getTextFromValue (knob.slider.getValue()), parameter->getCurrentValueAsText());
    // The value 0.3 becomes roundToInt (30.0) followed by " %".
    EXPECT_EQ (parameter->getCurrentValueAsText(), "30 %");

    // The value window is plain static text: its title and description carry the reading.
    // (JUCE makes handlers only for components in a window, so it is asked directly.)
    const auto windowHandler = knob.valueWindow.createAccessibilityHandler();
    ASSERT_NE (windowHandler, nullptr);
    EXPECT_EQ (windowHandler->getRole(), juce::AccessibilityRole::staticText);
    EXPECT_EQ (windowHandler->getValueInterface(), nullptr);
    EXPECT_EQ (windowHandler->getTitle(), "Level");
}

TEST_F (KnobTest, LayoutWithTheLabelShown)
{
    knob.setBounds (0, 0, 80, 120);

    // The label takes the top 18 rows and the slider the other 102; the window is 50 wide and
    // centred, at (80 - 50) / 2 = 15.
    EXPECT_EQ (knob.label.getBounds(), juce::Rectangle<int> (0, 0, 80, 18));
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 18, 80, 102));
    EXPECT_EQ (knob.valueWindow.getBounds(), juce::Rectangle<int> (15, 79, 50, 24));

    knob.setShowsLabel (false);
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 0, 80, 120));
}

TEST_F (KnobTest, ArtGivesTheRotaryRangeFromTheConfiguration)
{
    KnobArt art;
    knob.bindArt (art.bundle, "knobLevel");

    EXPECT_TRUE (knob.hasKnobArt());
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (knob.label.isVisible()) << "no panel art: the label stays";

    // -150 to 150 degrees clockwise from twelve o'clock, shifted by a whole turn.
    const auto rotary = knob.slider.getRotaryParameters();
    // -150 degrees is -2.6180 rad, and adding 2π gives 3.6651917; 150 degrees is 2.6180 + 2π =
    // 8.9011793.
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, 3.6651917f);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, 8.9011793f);
    EXPECT_TRUE (rotary.stopAtEnd);

    // The look-and-feel gets the angle for the value: the middle of the range points up.
    struct Recorder : ostrel::LookAndFeel
    {
        void drawRotarySlider (juce::Graphics&, int, int, int, int, float position, float start, float end,
                               juce::Slider&) override
        {
            // Rebuilds the drawn angle from the normalised position JUCE passes in.
            angle = start + position * (end - start);
        }

        float angle = -1.0f;
    } recorder;

    knob.setBounds (0, 0, 80, 100);
    knob.slider.setLookAndFeel (&recorder);

    // Halfway is (3.6651917 + 8.9011793) / 2 = 6.2831855, which is 2π, straight up.
    const std::pair<float, float> cases[] = { { 0.0f, 3.6651917f }, { 0.5f, twoPi }, { 1.0f, 8.9011793f } };

    for (const auto& [normalised, angle] : cases)
    {
        auto* parameter = processor.state.getParameter ("level");
        parameter->setValueNotifyingHost (normalised);
        // Only painting calls drawRotarySlider, so the snapshot is what updates recorder.angle.
        kittest::snapshot (knob);
        EXPECT_NEAR (recorder.angle, angle, 1e-3) << "value " << normalised;
    }

    // The recorder dies at the end of this body while the fixture's knob lives on, so the slider
    // must drop it first.
    knob.slider.setLookAndFeel (nullptr);
}

TEST_F (KnobTest, PanelArtHidesTheLabel)
{
    KnobArt art (R"({ "startDegrees": -150, "endDegrees": 150 })", true);
    knob.bindArt (art.bundle, "knobLevel");
    EXPECT_FALSE (knob.label.isVisible());

    // A name without art returns the knob to the plain form, text box and label included.
    knob.bindArt (art.bundle, "knobMissing");
    EXPECT_TRUE (knob.label.isVisible()) << "no art: back to the plain form";
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (knob.slider.getTextBoxWidth(), 72);
    EXPECT_EQ (knob.slider.getTextBoxHeight(), 18);
}

TEST_F (KnobTest, ConfiguredAnglesAlwaysGiveAValidRotaryRange)
{
    struct Case
    {
        const char* json;
        float start, end;
    };

    // A value of -1 marks cases checked only against the range rules below. For 720 and 1000
    // degrees, the start is two whole turns and so becomes 0, and the end is 280 degrees =
    // 4.8869219. For -150 and 900, the span is cut to one turn past 3.6651917.
    const Case cases[] = {
        { R"({ "startDegrees": -150, "endDegrees": 150 })", 3.6651917f, 8.9011793f },
        { R"({ "startDegrees": 30, "endDegrees": 90 })", 0.5235988f, 1.5707964f },
        { R"({ "startDegrees": -1e30, "endDegrees": 150 })", -1.0f, -1.0f },
        { R"({ "startDegrees": -1e12, "endDegrees": -1e12 })", -1.0f, -1.0f },
        { R"({ "startDegrees": 720, "endDegrees": 1000 })", 0.0f, 4.8869219f },
        { R"({ "startDegrees": 1e30, "endDegrees": 2e30 })", -1.0f, -1.0f },
        { R"({ "startDegrees": -150, "endDegrees": 900 })", 3.6651917f, 3.6651917f + twoPi },
    };

    for (const auto& c : cases)
    {
        ostrel::Knob fresh (processor.state, "level", "Level");
        KnobArt art (c.json);
        fresh.bindArt (art.bundle, "knobLevel");

        const auto rotary = fresh.slider.getRotaryParameters();
        EXPECT_GE (rotary.startAngleRadians, 0.0f) << c.json;
        EXPECT_LT (rotary.startAngleRadians, twoPi) << c.json;
        // Together these keep the start in [0, 2π) and the end no more than one turn past it.
        EXPECT_LE (rotary.startAngleRadians, rotary.endAngleRadians) << c.json;
        EXPECT_LT (rotary.endAngleRadians, 2.0f * twoPi) << c.json;
        EXPECT_LE (rotary.endAngleRadians - rotary.startAngleRadians, twoPi + 1e-5f) << c.json;

        // Huge inputs only need a valid range, not particular angles.
        if (c.start >= 0.0f)
        {
            EXPECT_NEAR (rotary.startAngleRadians, c.start, 1e-5) << c.json;
            EXPECT_NEAR (rotary.endAngleRadians, c.end, 1e-5) << c.json;
        }
    }

    // A range that is empty after reading leaves the slider's own range.
    ostrel::Knob fresh (processor.state, "level", "Level");
    const auto before = fresh.slider.getRotaryParameters();
    // 150 to -150 runs backwards, so nothing valid is left to apply.
    KnobArt reversed (R"({ "startDegrees": 150, "endDegrees": -150 })");
    fresh.bindArt (reversed.bundle, "knobLevel");
    EXPECT_EQ (fresh.slider.getRotaryParameters().startAngleRadians, before.startAngleRadians);
    EXPECT_EQ (fresh.slider.getRotaryParameters().endAngleRadians, before.endAngleRadians);
}

TEST_F (KnobTest, TheValueWindowFollowsTheValueWhileHovered)
{
    knob.setShowsValueWindow (true);
    // Asking before art is bound is stored but not yet in force.
    EXPECT_FALSE (knob.isValueWindowEnabled()) << "no art yet";

    KnobArt art;
    knob.bindArt (art.bundle, "knobLevel");
    EXPECT_TRUE (knob.isValueWindowEnabled()) << "the request is remembered";
    knob.setBounds (0, 0, 80, 120);

    auto* parameter = processor.state.getParameter ("level");
    parameter->setValueNotifyingHost (0.2f);
    // mouseEnter is called on the knob directly, with an event from its slider.
    knob.mouseEnter (mouseOver (knob.slider));
    EXPECT_TRUE (knob.valueWindow.isVisible());

    const auto text = knob.slider.getTextFromValue (knob.slider.getValue());
    EXPECT_EQ (knob.valueWindow.getText(), text);
    EXPECT_EQ (knob.valueWindow.getDescription(), "Level: " + text);

    // While shown, the window follows parameter changes made without the mouse.
    parameter->setValueNotifyingHost (0.9f);
    const auto moved = knob.slider.getTextFromValue (knob.slider.getValue());
    EXPECT_NE (moved, text);
    EXPECT_EQ (knob.valueWindow.getText(), moved);
    EXPECT_EQ (knob.valueWindow.getDescription(), "Level: " + moved);

    knob.mouseExit (mouseOver (knob.slider));
    EXPECT_FALSE (knob.valueWindow.isVisible()) << "the mouse is not over the knob";

    knob.mouseEnter (mouseOver (knob.slider));
    // Turning the window off hides it even while hovered, and later hovers leave it hidden.
    knob.setShowsValueWindow (false);
    EXPECT_FALSE (knob.valueWindow.isVisible());
    EXPECT_FALSE (knob.isValueWindowEnabled());

    knob.mouseEnter (mouseOver (knob.slider));
    EXPECT_FALSE (knob.valueWindow.isVisible());
}

TEST (ValueWindow, SpokenTextAndDimming)
{
    // setText takes the shown text and the spoken text; the description is the title, a colon and
    // the spoken text.
    ostrel::ValueWindow window ("Gain");
    window.setText ("+3.0 dB", "plus 3 decibels");
    EXPECT_EQ (window.getText(), "+3.0 dB");
    EXPECT_EQ (window.getDescription(), "Gain: plus 3 decibels");

    window.setText ("0.0 dB", "");
    // An empty spoken text falls back to the shown text.
    EXPECT_EQ (window.getDescription(), "Gain: 0.0 dB");

    window.setDimmed (true);
    EXPECT_TRUE (window.isDimmed());

    // Without any bundle it draws a dark box with the text in the plain font.
    window.setSize (100, 30);
    const auto drawn = kittest::snapshot (window);
    // Four pixels in from the left edge, inside the drawn box.
    EXPECT_TRUE (kittest::near (drawn.getPixelAt (4, 15), ostrel::Palette::background.darker (0.4f)));
    // The wide tolerance takes in antialiased glyph edges; more than five matches shows text was
    // drawn in the dim colour.
    EXPECT_GT (kittest::countPixels (drawn, ostrel::Palette::textDim, 60), 5);
}
} // namespace
