/*
 * Tests ButtonGroup, a component that shows a parameter from processor.state as radio buttons, one
 * per value text. The group finds the parameter by ID, puts its buttons in one radio group, lights
 * the button for the current value, follows host changes and writes clicks back as one
 * begin/value/end gesture. Changes made on another thread arrive only once messages are pumped.
 * Other tests cover layout, radio-group ID allocation across threads, missing and continuous
 * parameters, art and help passed down to the buttons, and parameter changes after the group is
 * destroyed.
 */
#include "FakeArt.h"
#include "KitTestProcessor.h"
#include "kit/ButtonGroup.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
using kittest::KitTestProcessor;

// The index of the one lit button; -1 for none, -2 when more than one is lit.
int litButton (const ostrel::ButtonGroup& group)
{
    int lit = -1;

    // A second lit button turns the result into -2, and it stays -2 after that; with buttons 0 and
    // 2 lit, lit goes -1, then 0, then -2.
    for (int i = 0; i < group.buttons.size(); ++i)
        if (group.buttons[i]->getToggleState())
            lit = lit == -1 ? i : -2;

    return lit;
}

// What reaches a parameter's listeners, in order.
struct ParameterLog : juce::AudioProcessorParameter::Listener
{
    // Holds a reference, so the parameter must outlive the log; the destructor removes the
    // listener.
    explicit ParameterLog (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterLog() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float value) override
    {
        // The normalized value is turned back into a plain value and rounded, so a write of the
        // third mode is logged as "value 2".
        events.push_back ("value " + std::to_string (juce::roundToInt (parameter.convertFrom0to1 (value))));
    }

    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    juce::RangedAudioParameter& parameter;
    std::vector<std::string> events;
};

struct ButtonGroupTest : ::testing::Test
{
    KitTestProcessor processor;
    // processor is declared first, so its state exists before the group attaches to it and
    // outlives the group.
    ostrel::ButtonGroup group { processor.state, "mode", "Mode" };
};

TEST_F (ButtonGroupTest, OneRadioButtonPerValueText)
{
    EXPECT_EQ (group.getTitle(), "Mode");
    EXPECT_EQ (group.getDescription(), "Mode");
    EXPECT_TRUE (group.isFocusContainer());
    EXPECT_FALSE (group.isKeyboardFocusContainer());
    ASSERT_EQ (group.parameter, processor.state.getParameter ("mode"));
    ASSERT_TRUE (group.hasAttachment());
    ASSERT_EQ (group.buttons.size(), 3);

    const char* texts[] = { "Clean", "Warm", "Hot" };
    // Connected edges let neighbours join up: the first button is joined on its right, the last on
    // its left, and the middle one on both sides.
    const int edges[] = { juce::Button::ConnectedOnRight,
                          juce::Button::ConnectedOnRight | juce::Button::ConnectedOnLeft,
                          juce::Button::ConnectedOnLeft };
    const int groupId = group.buttons[0]->getRadioGroupId();

    for (int i = 0; i < 3; ++i)
    {
        const auto& button = *group.buttons[i];
        EXPECT_EQ (button.getButtonText(), texts[i]);
        EXPECT_EQ (button.getTitle(), texts[i]);
        EXPECT_EQ (button.getDescription(), juce::String ("Mode: ") + texts[i]);
        EXPECT_TRUE (button.getClickingTogglesState());
        EXPECT_EQ (button.getRadioGroupId(), groupId);
        EXPECT_EQ (button.getConnectedEdgeFlags(), edges[i]) << i;
        EXPECT_EQ (button.getParentComponent(), &group);
        EXPECT_TRUE (button.isVisible());
    }

    EXPECT_EQ (litButton (group), 1) << "the parameter's default lights its button at once";

    // A switch parameter gives its two texts.
    ostrel::ButtonGroup bypass (processor.state, "bypass", "Bypass");
    ASSERT_EQ (bypass.buttons.size(), 2);
    EXPECT_EQ (bypass.buttons[0]->getButtonText(), "Off");
    EXPECT_EQ (bypass.buttons[1]->getButtonText(), "On");
    EXPECT_EQ (litButton (bypass), 0);
    EXPECT_EQ (bypass.buttons[0]->getConnectedEdgeFlags(), juce::Button::ConnectedOnRight);
    EXPECT_EQ (bypass.buttons[1]->getConnectedEdgeFlags(), juce::Button::ConnectedOnLeft);
    EXPECT_NE (bypass.buttons[0]->getRadioGroupId(), groupId);
}

TEST_F (ButtonGroupTest, FollowsHostChanges)
{
    for (const int index : { 2, 0, 1, 2 })
    {
        processor.setPlain ("mode", static_cast<float> (index));
        EXPECT_EQ (litButton (group), index);
    }

    // From a host thread the change arrives with the next messages.
    std::thread host ([this] { processor.setPlain ("mode", 0.0f); });
    host.join();
    // The change from the host thread is not shown yet after join; it shows only after
    // pumpMessages delivers it.
    EXPECT_EQ (litButton (group), 2);
    kittest::pumpMessages();
    EXPECT_EQ (litButton (group), 0);

    ostrel::ButtonGroup bypass (processor.state, "bypass", "Bypass");
    processor.setPlain ("bypass", 1.0f);
    EXPECT_EQ (litButton (bypass), 1);
}

TEST_F (ButtonGroupTest, AClickWritesItsIndexInOneGesture)
{
    auto& parameter = *group.parameter;
    ParameterLog log (parameter);

    group.buttons[2]->triggerClick();
    kittest::pumpMessages();

    const std::vector<std::string> oneGesture = { "begin", "value 2", "end" };
    // A click causes two toggle changes, the new button turning on and the old one turning off,
    // but only the button turned on writes, and it does so in one gesture.
    EXPECT_EQ (log.events, oneGesture) << "the button turned off by the radio group writes nothing";
    EXPECT_EQ (parameter.getCurrentValueAsText(), "Hot");
    EXPECT_EQ (litButton (group), 2);

    log.events.clear();
    group.buttons[2]->triggerClick();
    kittest::pumpMessages();
    // Clicking the lit button again writes nothing, and it stays lit.
    EXPECT_TRUE (log.events.empty()) << "the lit button again changes nothing";
    EXPECT_EQ (litButton (group), 2);

    group.buttons[0]->triggerClick();
    kittest::pumpMessages();
    const std::vector<std::string> back = { "begin", "value 0", "end" };
    EXPECT_EQ (log.events, back);
    EXPECT_EQ (litButton (group), 0);

    ostrel::ButtonGroup bypass (processor.state, "bypass", "Bypass");
    bypass.buttons[1]->triggerClick();
    kittest::pumpMessages();
    EXPECT_TRUE (processor.state.getParameter ("bypass")->getValue() > 0.5f);
}

TEST_F (ButtonGroupTest, ValuesThatAreNoButtonLightNone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // Values round to the nearest index, and only indices 0 to 2 light a button: 2.51 rounds to 3
    // and -0.6 to -1, so neither lights anything, and NaN and infinities light none.
    const std::pair<float, int> cases[] = {
        { 0.0f, 0 },  { 1.4f, 1 },   { 1.6f, 2 },   { 2.0f, 2 },    { 2.49f, 2 }, { 2.51f, -1 }, { 3.0f, -1 },
        { -0.4f, 0 }, { -0.6f, -1 }, { 1e10f, -1 }, { -1e10f, -1 }, { nan, -1 },  { inf, -1 },   { -inf, -1 },
    };

    for (const auto& [value, lit] : cases)
    {
        group.showValue (value);
        EXPECT_EQ (litButton (group), lit) << value;
    }
}

TEST_F (ButtonGroupTest, Layout)
{
    struct Case
    {
        int width, height;
        bool vertical;
        std::vector<juce::Rectangle<int>> bounds;
    };

    // Splits fall at i x size / 3, rounded down. For 302 this gives 0, 100 and 201, so the last
    // two buttons are 101 wide; for height 40 it gives 0, 13 and 26. When not vertical, a
    // taller-than-wide group still splits along its height, while setVertical(true) splits a wide
    // one along its height. At 2 x 1 the first button gets width 0.
    const Case cases[] = {
        { 300, 40, false, { { 0, 0, 100, 40 }, { 100, 0, 100, 40 }, { 200, 0, 100, 40 } } },
        { 301, 40, false, { { 0, 0, 100, 40 }, { 100, 0, 100, 40 }, { 200, 0, 101, 40 } } },
        { 302, 40, false, { { 0, 0, 100, 40 }, { 100, 0, 101, 40 }, { 201, 0, 101, 40 } } },
        { 40, 300, false, { { 0, 0, 40, 100 }, { 0, 100, 40, 100 }, { 0, 200, 40, 100 } } },
        { 300, 40, true, { { 0, 0, 300, 13 }, { 0, 13, 300, 13 }, { 0, 26, 300, 14 } } },
        { 2, 1, false, { { 0, 0, 0, 1 }, { 0, 0, 1, 1 }, { 1, 0, 1, 1 } } },
    };

    for (const auto& c : cases)
    {
        group.setVertical (c.vertical);
        EXPECT_EQ (group.isVertical(), c.vertical);
        group.setSize (c.width, c.height);
        group.resized();

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (group.buttons[i]->getBounds(), c.bounds[static_cast<size_t> (i)])
                << c.width << " x " << c.height << (c.vertical ? " vertical" : "") << ", button " << i;
    }
}

TEST (ButtonGroup, RadioGroupIdsCountUpFrom39680)
{
    KitTestProcessor processor;
    ostrel::ButtonGroup first (processor.state, "mode", "Mode");
    ostrel::ButtonGroup second (processor.state, "bypass", "Bypass");

    const int id = first.buttons[0]->getRadioGroupId();
    // Other groups made earlier in the same process may already have taken IDs, so only a lower
    // bound is checked.
    EXPECT_GE (id, 39680);
    EXPECT_EQ (second.buttons[0]->getRadioGroupId(), id + 1);
    EXPECT_EQ (ostrel::nextRadioGroupId(), id + 2);

    // Groups made at once on several threads all get their own.
    std::vector<int> ids (400);
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back (
            [&ids, t]
            {
                for (int i = 0; i < 100; ++i)
                    ids[static_cast<size_t> (t * 100 + i)] = ostrel::nextRadioGroupId();
            });

    for (auto& thread : threads)
        thread.join();

    std::sort (ids.begin(), ids.end());
    EXPECT_EQ (std::adjacent_find (ids.begin(), ids.end()), ids.end());
    // 400 distinct sorted IDs running from id + 3 to id + 402 leave no gaps, so every call from
    // every thread took the next number.
    EXPECT_EQ (ids.front(), id + 3);
    EXPECT_EQ (ids.back(), id + 402);
}

TEST (ButtonGroup, ParametersWithoutButtons)
{
    KitTestProcessor processor;

    // No such parameter: nothing at all.
    ostrel::ButtonGroup missing (processor.state, "nothing", "Nothing");
    EXPECT_EQ (missing.parameter, nullptr);
    EXPECT_TRUE (missing.buttons.isEmpty());
    EXPECT_FALSE (missing.hasAttachment());
    EXPECT_EQ (missing.getTitle(), "Nothing");
    missing.setSize (300, 40);
    missing.setVertical (true);
    // With no parameter and no buttons, sizing, turning vertical and showing a value must run
    // without anything to act on.
    missing.showValue (1.0f);

    // A continuous parameter has no value texts: still attached, with nothing to light.
    ostrel::ButtonGroup level (processor.state, "level", "Level");
    EXPECT_NE (level.parameter, nullptr);
    EXPECT_TRUE (level.buttons.isEmpty());
    EXPECT_TRUE (level.hasAttachment());
    processor.setPlain ("level", 0.9f);
    // The continuous parameter is attached, so a host change still reaches the group, which has no
    // button to light.
    level.setSize (300, 40);
}

TEST (ButtonGroup, ArtHelpAndAQuietEnd)
{
    KitTestProcessor processor;
    kittest::FakeArt art;
    // The button art is a two-colour strip: the unlit first button shows red and the lit second
    // button (the default) shows blue.
    art.addPng ("button1x_png", kittest::colourStrip ({ juce::Colours::red, juce::Colours::blue }));
    ostrel::ArtStore store (art.source());
    const ostrel::ArtBundle bundle (store);

    auto group = std::make_unique<ostrel::ButtonGroup> (processor.state, "mode", "Mode");
    group->setArt (&bundle);
    group->setHelp ("Picks the mode.");
    EXPECT_EQ (group->getHelpText(), "Picks the mode.");

    for (auto* button : group->buttons)
    {
        EXPECT_EQ (button->bundle, &bundle);
        // setArt and setHelp pass the bundle and the help text down to every button.
        EXPECT_EQ (button->getHelpText(), "Picks the mode.");
    }

    group->setSize (300, 40);
    const auto drawn = kittest::snapshot (*group);
    EXPECT_TRUE (kittest::near (drawn.getPixelAt (2, 2), juce::Colours::red));
    EXPECT_TRUE (kittest::near (drawn.getPixelAt (102, 2), juce::Colours::blue)) << "the lit default";

    // Once the group is gone, parameter changes reach nothing of it.
    group.reset();
    // No assertion follows: these host changes, made on this thread and on another, plus the
    // pumped messages, must run through after the group is destroyed without reaching it.
    processor.setPlain ("mode", 2.0f);
    std::thread host ([&processor] { processor.setPlain ("mode", 0.0f); });
    host.join();
    kittest::pumpMessages();
}
} // namespace
