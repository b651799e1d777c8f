/*
 * Tests Selector, a combo box with two modes: in step mode a left click moves to the next item,
 * and in pop-up mode, or on a right click, a click opens the list. It also covers the strip art
 * that shows a frame for the selected item, and DevReadout. Art is built by SelectorArt: a strip
 * of coloured 10 by 10 frames, with an optional frame count in common_json, loaded through an
 * ArtStore into an ArtBundle. Clicks are sent as synthetic mouse events straight to mouseDown, and
 * drawing is checked on snapshots.
 */
#include "FakeArt.h"
#include "KitTestProcessor.h"
#include "kit/DevReadout.h"
#include "kit/LookAndFeel.h"
#include "kit/Palette.h"
#include "kit/Selector.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
using kittest::near;
using ostrel::Palette;
using ostrel::Selector;

const juce::Colour frameColours[] = { juce::Colours::red, juce::Colours::blue, juce::Colours::lime, juce::Colours::cyan,
                                      juce::Colours::yellow };

// A mouse event at (5, 5) on the component with the given buttons, built from the main mouse
// source and the current time.
juce::MouseEvent press (juce::Component& component, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             { 5.0f, 5.0f },
             mods,
             1.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &component,
             &component,
             now,
             { 5.0f, 5.0f },
             now,
             1,
             false };
}

const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

void addItems (Selector& selector, int count)
{
    for (int i = 0; i < count; ++i)
        selector.addItem ("Item " + juce::String (i + 1), i + 1);
}

// A strip of `frames` frames under `name`, and optionally its frame count in the configuration.
struct SelectorArt
{
    SelectorArt (const std::string& name, int frames, int configured)
    {
        // Frame i fills columns 10 * i to 10 * i + 9 with frameColours[i], so the frame drawn can
        // be read from its colour.
        juce::Image strip (juce::Image::ARGB, 10 * frames, 10, true);

        for (int i = 0; i < frames; ++i)
            strip.clear ({ 10 * i, 0, 10, 10 }, frameColours[i]);

        art.addPng (name + "1x_png", strip);

        // Without a configured count no JSON is added, and the strip's frames follow the number of
        // items.
        if (configured > 0)
            art.addText ("common_json", R"({ "frames": { ")" + name + R"(": )" + std::to_string (configured) + " } }");

        // The store is held on the heap and built before the bundle, which is then built from it,
        // so the bundle's store lives as long as the rig.
        store = std::make_unique<ostrel::ArtStore> (art.source());
        bundle = ostrel::ArtBundle (*store);
    }

    kittest::FakeArt art;
    std::unique_ptr<ostrel::ArtStore> store;
    ostrel::ArtBundle bundle;
};

TEST (Selector, TitleAndArt)
{
    Selector selector ("Curve", Selector::stepMode);
    EXPECT_TRUE (selector.getName().isEmpty());
    EXPECT_EQ (selector.getTitle(), "Curve");
    EXPECT_EQ (selector.getDescription(), "Curve");
    // stepMode reads back as mode 1.
    EXPECT_EQ (selector.getMode(), 1);
    EXPECT_EQ (selector.getArtName(), "selector");
    EXPECT_FALSE (selector.hasArt());

    SelectorArt art ("selector", 3, 3);
    selector.setArt (&art.bundle, "selector");
    EXPECT_TRUE (selector.hasArt());
    // With art, the combo box's text colour is transparent, so only the captions in the art show.
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), juce::Colours::transparentBlack)
        << "the art's own captions show, not JUCE's text";

    // A name the store lacks turns the art off and brings back Palette::text.
    selector.setArt (&art.bundle, "curveSwitch");
    EXPECT_FALSE (selector.hasArt());
    EXPECT_EQ (selector.getArtName(), "curveSwitch");
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), Palette::text);

    selector.setArt (nullptr, "selector");
    EXPECT_FALSE (selector.hasArt());
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), Palette::text);
}

TEST (Selector, FrameOfTheSelectedItem)
{
    struct Case
    {
        int stripFrames, configured, items, selected, frame; // configured 0: one frame per item
    };

    // Each case is strip frames, configured count, items, selected index, expected frame. No
    // selection (-1) shows frame 0, and index 4 of 5 items over 3 configured frames shows the last
    // frame, 2. With no configured count, each of the strip's frames is one item.
    const Case cases[] = {
        { 3, 3, 3, 0, 0 }, { 3, 3, 3, 1, 1 },  { 3, 3, 3, 2, 2 }, { 3, 3, 3, -1, 0 },
        { 3, 3, 5, 4, 2 }, { 3, 3, 0, -1, 0 }, { 4, 0, 4, 3, 3 }, { 4, 0, 4, 1, 1 },
        { 2, 0, 2, 1, 1 }, { 1, 0, 0, -1, 0 }, { 1, 1, 3, 2, 0 },
    };

    for (const auto& c : cases)
    {
        SelectorArt art ("curveSwitch", c.stripFrames, c.configured);
        Selector selector ("Curve", Selector::popUpMode);
        addItems (selector, c.items);
        selector.setArt (&art.bundle, "curveSwitch");
        selector.setSize (40, 20);

        if (c.selected >= 0)
            selector.setSelectedItemIndex (c.selected, juce::dontSendNotification);

        const auto drawn = kittest::snapshot (selector);
        const auto where = std::to_string (c.items) + " items, selected " + std::to_string (c.selected);
        EXPECT_TRUE (near (drawn.getPixelAt (2, 2), frameColours[c.frame])) << where;
        // The centre must also be the frame's colour, with no JUCE text drawn over the art.
        EXPECT_TRUE (near (drawn.getPixelAt (20, 10), frameColours[c.frame])) << where << ": no text over the art";
    }
}

TEST (Selector, PlainComboBoxWithoutArt)
{
    ostrel::LookAndFeel lookAndFeel;

    kittest::FakeArt broken;
    broken.addText ("selector1x_png", "no picture");
    ostrel::ArtStore store (broken.source());
    const ostrel::ArtBundle brokenBundle (store);

    // Both a null bundle and a bundle whose piece is not a picture fall back to the
    // look-and-feel's plain box.
    for (const auto* bundle : { static_cast<const ostrel::ArtBundle*> (nullptr), &brokenBundle })
    {
        Selector selector ("Curve", Selector::popUpMode);
        selector.setLookAndFeel (&lookAndFeel);
        addItems (selector, 3);
        selector.setSelectedItemIndex (1, juce::dontSendNotification);
        selector.setArt (bundle, "selector");
        selector.setSize (120, 24);

        const auto drawn = kittest::snapshot (selector);
        EXPECT_TRUE (near (drawn.getPixelAt (10, 4), Palette::surface)) << "the look-and-feel's box";
        EXPECT_GT (kittest::countPixels (drawn, Palette::text, 60), 5) << "JUCE's text shows";
        selector.setLookAndFeel (nullptr);
    }
}

TEST (Selector, StepModeStepsOnLeftClicks)
{
    Selector selector ("Curve", Selector::stepMode);
    addItems (selector, 3);
    int changes = 0;
    selector.onChange = [&changes] { ++changes; };

    // Starting with nothing selected, clicks walk through 0, 1, 2 and wrap back to 0.
    const int expected[] = { 0, 1, 2, 0, 1 };

    for (int i = 0; i < 5; ++i)
    {
        selector.mouseDown (press (selector, leftButton));
        EXPECT_EQ (selector.getSelectedItemIndex(), expected[i]) << "click " << i;
        // onChange runs within mouseDown, once per step.
        EXPECT_EQ (changes, i + 1) << "told at once";
        EXPECT_FALSE (selector.isPopupActive());
    }

    // A disabled selector does not step.
    selector.setEnabled (false);
    selector.mouseDown (press (selector, leftButton));
    // The index stays at 1 from the last step, and onChange is not called.
    EXPECT_EQ (selector.getSelectedItemIndex(), 1);
    EXPECT_EQ (changes, 5);
    EXPECT_FALSE (selector.isPopupActive());
}

TEST (Selector, RightClickOrPopUpModeOpensTheList)
{
    // The list opens after the click (with the next messages); these selectors are gone before,
    // as showing a menu needs a window manager.
    Selector selector ("Curve", Selector::stepMode);
    addItems (selector, 3);
    selector.setSelectedItemIndex (2, juce::dontSendNotification);
    // A right click opens the list even in step mode and leaves the selection where it was.
    selector.mouseDown (press (selector, rightButton));
    EXPECT_TRUE (selector.isPopupActive());
    EXPECT_EQ (selector.getSelectedItemIndex(), 2) << "no step";

    Selector popUp ("Curve", Selector::popUpMode);
    addItems (popUp, 3);
    popUp.mouseDown (press (popUp, leftButton));
    EXPECT_TRUE (popUp.isPopupActive());
    EXPECT_EQ (popUp.getSelectedItemIndex(), -1);

    Selector empty ("Curve", Selector::stepMode);
    empty.mouseDown (press (empty, leftButton));
    // With no items there is nothing to step through, so a left click opens the list.
    EXPECT_TRUE (empty.isPopupActive()) << "nothing to step through: the ordinary list";

    Selector disabled ("Curve", Selector::stepMode);
    addItems (disabled, 3);
    disabled.setEnabled (false);
    disabled.mouseDown (press (disabled, rightButton));
    // A disabled selector opens nothing on a right click either.
    EXPECT_FALSE (disabled.isPopupActive());
}

TEST (DevReadout, HiddenInertAndBlank)
{
    ostrel::DevReadout readout;
    readout.text = "cpu 3%";
    EXPECT_FALSE (readout.isVisible());
    EXPECT_FALSE (readout.isAccessible());

    bool self = true, children = true;
    // Both flags come back false: the readout takes no clicks for itself or its children.
    readout.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    readout.setSize (40, 20);
    // Even with text set it draws nothing: all 40 * 20 pixels stay transparent.
    EXPECT_EQ (kittest::countPixels (kittest::snapshot (readout), juce::Colours::transparentBlack, 0), 40 * 20);
}
} // namespace
