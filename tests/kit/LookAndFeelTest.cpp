/*
 * Tests the kit's look-and-feel by drawing real JUCE components into images and sampling single
 * pixels or counting pixels of a palette colour. The knob tests cover art from one image, from a
 * filmstrip, art that cannot be decoded, and the vector knob drawn with no bundle. The remaining
 * tests cover a lit toggle button and where popup menus and combo-box lists open inside an editor.
 * Art is set up in a fixed order: FakeArt pieces, then an ArtStore over the FakeArt source, then
 * an ArtBundle built from that store, which KnobRig hands to its look-and-feel.
 */
#include "FakeArt.h"
#include "KitTestProcessor.h"
#include "kit/EditorBase.h"
#include "kit/LookAndFeel.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>

namespace
{
using kittest::FakeArt;
using kittest::near;
using kittest::solidImage;
using ostrel::Palette;

//==============================================================================
// A rotary slider drawn by the kit's look-and-feel, with or without a bundle.
struct KnobRig
{
    // A null bundle leaves the look-and-feel with no art, so it draws the vector knob; the text
    // box is removed so the knob gets the whole bounds.
    explicit KnobRig (const ostrel::ArtBundle* bundle, int width = 100, int height = 100)
    {
        lookAndFeel.bundle = bundle;
        slider.setLookAndFeel (&lookAndFeel);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.0, 1.0);
        slider.setBounds (0, 0, width, height);
    }

    // Detaches the look-and-feel before the members are destroyed, so the slider never points at a
    // look-and-feel that is going away.
    ~KnobRig() { slider.setLookAndFeel (nullptr); }

    // Sets the value without notifying listeners, then renders the slider at its current size into
    // a fresh image.
    juce::Image draw (double value)
    {
        slider.setValue (value, juce::dontSendNotification);
        return kittest::snapshot (slider);
    }

    ostrel::LookAndFeel lookAndFeel;
    juce::Slider slider;
};

TEST (LookAndFeel, KnobFromASingleImage)
{
    // A round cap, transparent outside, as knob art is: it turns without showing corners.
    juce::Image disc (juce::Image::ARGB, 30, 30, true);
    {
        juce::Graphics g (disc);
        g.setColour (juce::Colours::red);
        g.fillEllipse (0.0f, 0.0f, 30.0f, 30.0f);
    }

    FakeArt art;
    art.addPng ("knob1x_png", disc);
    ostrel::ArtStore store (art.source());
    const ostrel::ArtBundle bundle (store);

    KnobRig square (&bundle);
    auto image = square.draw (0.0);
    EXPECT_TRUE (near (image.getPixelAt (50, 50), juce::Colours::red));
    // On 100 by 100 the art fills a square inset by 6 on every side, so x = 8 is inside it and x =
    // 2 and x = 98 are outside it.
    EXPECT_TRUE (near (image.getPixelAt (8, 50), juce::Colours::red)) << "the square (6, 6, 88, 88)";
    EXPECT_EQ (image.getPixelAt (2, 50).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (98, 50).getAlpha(), 0);

    square.slider.setEnabled (false);
    image = square.draw (0.0);
    // The expected disabled colour is the red overlaid with this translucent colour, sampled at
    // the centre.
    const auto washed = juce::Colours::red.overlaidWith (juce::Colour (0x8c1f1d1b));
    EXPECT_TRUE (near (image.getPixelAt (50, 50), washed)) << "a disabled knob is washed with the background";

    KnobRig wide (&bundle, 100, 60);
    image = wide.draw (0.0);
    // On 100 by 60 the square's side is 60 - 12 = 48, centred across: x from (100 - 48) / 2 = 26
    // to 74, so 28 is inside and 23 and 77 are outside.
    EXPECT_TRUE (near (image.getPixelAt (28, 30), juce::Colours::red)) << "the square (26, 6, 48, 48)";
    EXPECT_EQ (image.getPixelAt (23, 30).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (77, 30).getAlpha(), 0);

    // The slider's property picks another piece; one the store lacks draws the vector knob.
    square.slider.setEnabled (true);
    // The property names another piece; with no "knobMissing" in the store the vector knob's
    // surface shows at the centre.
    square.slider.getProperties().set (ostrel::LookAndFeel::knobArtProperty, "knobMissing");
    image = square.draw (0.0);
    EXPECT_TRUE (near (image.getPixelAt (50, 50), Palette::surface));
}

TEST (LookAndFeel, KnobArtThatCannotBeDecodedDrawsTheVectorKnob)
{
    FakeArt art;
    art.addText ("knob1x_png", "\x89PNG\r\n\x1a\n and then nothing a decoder could use");
    ostrel::ArtStore store (art.source());
    const ostrel::ArtBundle bundle (store);
    // The bundle still holds a knob entry for the broken bytes, so the fallback below happens
    // while drawing, not while loading.
    ASSERT_NE (bundle.knob, nullptr);

    KnobRig rig (&bundle);
    const auto image = rig.draw (1.0);
    EXPECT_TRUE (near (image.getPixelAt (50, 50), Palette::surface));
    // At value 1.0 the vector knob draws its accent value arc, which shows the fallback is the
    // full vector knob.
    EXPECT_GT (kittest::countPixels (image, Palette::accent), 100);
}

TEST (LookAndFeel, KnobFromAFilmstripTakesTheNearestFrameHalvesToEven)
{
    const juce::Colour frames[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue, juce::Colours::yellow,
                                    juce::Colours::magenta };
    juce::Image strip (juce::Image::ARGB, 50, 10, true);

    for (int i = 0; i < 5; ++i)
        strip.clear ({ 10 * i, 0, 10, 10 }, frames[i]);

    FakeArt art;
    art.addPng ("knobStrip1x_png", strip);
    art.addText ("common_json", R"({ "frames": { "knobStrip": 5 } })");
    ostrel::ArtStore store (art.source());
    const ostrel::ArtBundle bundle (store);

    // A 40 by 60 rig: here the strip frame fills the whole inset area (6, 6, 28, 48) and is not
    // squared.
    KnobRig rig (&bundle, 40, 60);
    rig.slider.getProperties().set (ostrel::LookAndFeel::knobArtProperty, "knobStrip");

    // With 5 frames the position is value * 4: 0.5 gives 2, 1.0 gives 4, and the halves 0.125 * 4
    // = 0.5 and 0.375 * 4 = 1.5 round to the even frames 0 and 2.
    const std::pair<double, int> cases[] = { { 0.0, 0 }, { 0.5, 2 }, { 0.125, 0 }, { 0.375, 2 }, { 1.0, 4 } };

    for (const auto& [value, frame] : cases)
    {
        const auto image = rig.draw (value);
        EXPECT_TRUE (near (image.getPixelAt (20, 30), frames[frame])) << "position " << value;
        EXPECT_TRUE (near (image.getPixelAt (7, 7), frames[frame])) << "the whole inset area (6, 6, 28, 48)";
        EXPECT_EQ (image.getPixelAt (4, 30).getAlpha(), 0);
    }
}

TEST (LookAndFeel, VectorKnob)
{
    KnobRig rig (nullptr);

    auto image = rig.draw (0.0);
    EXPECT_TRUE (near (image.getPixelAt (50, 50), Palette::surface)) << "the body";
    EXPECT_GT (kittest::countPixels (image, Palette::copper), 100) << "the background arc";
    // At position 0 the value arc has no length, so no accent pixels are drawn.
    EXPECT_EQ (kittest::countPixels (image, Palette::accent), 0) << "no value arc at position 0";
    EXPECT_GT (kittest::countPixels (image, Palette::text), 10) << "the pointer";

    image = rig.draw (1.0);
    EXPECT_GT (kittest::countPixels (image, Palette::accent), 100);

    rig.slider.setEnabled (false);
    image = rig.draw (1.0);
    // Disabled, the value arc is drawn in textDim in place of accent.
    EXPECT_EQ (kittest::countPixels (image, Palette::accent), 0);
    EXPECT_GT (kittest::countPixels (image, Palette::textDim), 100);
}

TEST (LookAndFeel, SmallVectorKnobsDrawNothingThatNeedsAPositiveRadius)
{
    // 20 px: radius 4, arcs of radius 2.5 but no room for body and pointer.
    KnobRig small (nullptr, 20, 20);
    auto image = small.draw (0.5);
    EXPECT_GT (kittest::countPixels (image, Palette::copper, 40), 0);
    EXPECT_EQ (kittest::countPixels (image, Palette::surface, 8), 0) << "no mirrored body";
    EXPECT_EQ (kittest::countPixels (image, Palette::text, 8), 0) << "no pointer";

    // 12 px and less: radius 0, nothing at all.
    for (int side : { 12, 13, 8 })
    {
        KnobRig tiny (nullptr, side, side);
        image = tiny.draw (0.5);
        // Every one of the side * side pixels stays transparent.
        EXPECT_EQ (kittest::countPixels (image, juce::Colours::transparentBlack, 0), side * side) << side;
    }
}

TEST (LookAndFeel, ButtonsWithoutArtAreVectorShapes)
{
    ostrel::LookAndFeel lookAndFeel;
    juce::ToggleButton toggle ("ON");
    toggle.setLookAndFeel (&lookAndFeel);
    toggle.setBounds (0, 0, 60, 30);
    toggle.setToggleState (true, juce::dontSendNotification);

    const auto image = kittest::snapshot (toggle);
    // The box at the left of a lit toggle is filled with accent, and its text is drawn dark (the
    // background colour) over it.
    EXPECT_TRUE (near (image.getPixelAt (5, 15), Palette::accent)) << "a lit toggle is an accent box";
    EXPECT_GT (kittest::countPixels (image, Palette::background, 40), 5) << "with dark text";
    toggle.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (LookAndFeel, MenusOpenAsChildrenOfTheEditor)
{
    kittest::KitTestProcessor processor;
    ostrel::EditorBase editor (processor, 634, 840);
    juce::Component holder;
    juce::ComboBox box;
    holder.addAndMakeVisible (box);
    editor.addAndMakeVisible (holder);

    ostrel::LookAndFeel lookAndFeel;
    const juce::PopupMenu::Options none;
    // With no parent given, a target inside an editor gets the enclosing EditorBase as the menu's
    // parent, even from inside a nested holder.
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (none.withTargetComponent (&box)), &editor);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (none.withTargetComponent (&editor)), &editor);
    // A parent set in the options wins over the editor.
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (
                   none.withTargetComponent (&box).withParentComponent (&holder)),
               &holder);

    juce::ComboBox loose;
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (none.withTargetComponent (&loose)), nullptr)
        << "outside an editor the menu is a desktop window";
}

TEST (LookAndFeel, ComboBoxListsThatFitTheEditorStartAtTheirFirstItem)
{
    kittest::KitTestProcessor processor;
    ostrel::EditorBase editor (processor, 634, 840);
    juce::ComboBox box;
    juce::Label label;
    label.setSize (100, 20);

    for (int i = 1; i <= 10; ++i)
        box.addItem ("item " + juce::String (i), i);

    box.setSelectedId (7, juce::dontSendNotification);
    editor.addAndMakeVisible (box);
    ostrel::LookAndFeel lookAndFeel;

    // 10 items of 20 with borders of 2 need 212 of height - 32.
    editor.setSize (634, 243);
    // At 243 the editor leaves 243 - 32 = 211, one short of the 212 the list needs, so the
    // selected item is asked to stay visible.
    EXPECT_NE (lookAndFeel.getOptionsForComboBoxPopupMenu (box, label).getItemThatMustBeVisible(), 0);

    editor.setSize (634, 244);
    // At 244 the list fits in 212 and opens at its first item, with no item forced into view.
    EXPECT_EQ (lookAndFeel.getOptionsForComboBoxPopupMenu (box, label).getItemThatMustBeVisible(), 0);
}
} // namespace
