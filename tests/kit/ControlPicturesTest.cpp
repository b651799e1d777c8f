// Renders the kit's buttons, lamps, lanes and selectors once in their plain form and once over a
// small set of art drawn here, and leaves the pictures in the build tree (pictures/) for a person
// to look at.

#include "FakeArt.h"
#include "KitTestProcessor.h"
#include "kit/ArtDrawing.h"
#include "kit/ButtonGroup.h"
#include "kit/Lamp.h"
#include "kit/Lane.h"
#include "kit/LookAndFeel.h"
#include "kit/Palette.h"
#include "kit/Selector.h"

#include "tests/support/Pictures.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace
{
using ostrel::Palette;

// A strip of frames of a design size, each drawn at the given pixel scale.
juce::Image drawStrip (int frames, int width, int height, int scale,
                       const std::function<void (juce::Graphics&, int frame, juce::Rectangle<float>)>& drawFrame)
{
    // The picture is frames × width × scale pixels wide, for example 3 × 96 × 2 = 576 for a 2x
    // button strip. It starts cleared to transparent, so undrawn areas stay see-through.
    juce::Image image (juce::Image::ARGB, frames * width * scale, height * scale, true);
    juce::Graphics g (image);
    // Scaling the context lets each frame draw in design units, so the same lambda produces both
    // the 1x and the 2x strips.
    g.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));

    for (int i = 0; i < frames; ++i)
    {
        // The saved state restores the clip after each pass. Without it, frame 0's clip would stay
        // intersected with every later cell, and those cells would draw nothing.
        juce::Graphics::ScopedSaveState saved (g);
        const juce::Rectangle<float> cell { static_cast<float> (i * width), 0.0f, static_cast<float> (width),
                                            static_cast<float> (height) };
        // Clipping to the cell keeps halos and strokes from bleeding into a neighbouring frame.
        g.reduceClipRegion (cell.toNearestInt());
        // The cell is in design units: frame i starts at i × width, so frame 2 of a button starts
        // at x 192.
        drawFrame (g, i, cell);
    }

    return image;
}

// Brushed plates, glowing lamps and engraved captions at 1x and 2x.
void addFaceArt (kittest::FakeArt& art)
{
    // Declares three frames for the button, lamp and selector, matching the three frames each of
    // those strips is drawn with below.
    art.addText ("common_json", R"({ "frames": { "button": 3, "lamp": 3, "selector": 3 } })");

    for (const int scale : { 1, 2 })
    {
        // Names take the form piece + scale + "x_png", for example "button2x_png", giving one
        // picture per piece and scale.
        const auto suffix = std::to_string (scale) + "x_png";

        art.addPng (
            "button" + suffix,
            drawStrip (3, 96, 32, scale,
                       [] (juce::Graphics& g, int frame, juce::Rectangle<float> r)
                       {
                           const auto body = r.reduced (2.0f);
                           // Frame 1 is the lit state in accent colours, and frame 2 is a brighter
                           // unlit surface than frame 0. The test below looks for the lit frame's
                           // top colour, accent.brighter (0.3).
                           const auto top = frame == 1 ? Palette::accent.brighter (0.3f)
                                                       : Palette::surface.brighter (frame == 2 ? 0.6f : 0.3f);
                           const auto bottom = frame == 1 ? Palette::accent.darker (0.3f)
                                                          : Palette::surface.darker (0.4f);
                           // The gradient runs vertically from the top to the bottom of the inset
                           // body.
                           g.setGradientFill ({ top, 0.0f, body.getY(), bottom, 0.0f, body.getBottom(), false });
                           g.fillRoundedRectangle (body, 5.0f);
                           g.setColour (frame == 1 ? Palette::amber : Palette::outline.brighter (0.3f));
                           g.drawRoundedRectangle (body, 5.0f, 1.5f);
                       }));

        // The array holds one word per frame and is captured by reference. drawStrip calls the
        // lambda at once, while the array is still in scope.
        const char* words[] = { "SOFT", "HARD", "AUTO" };
        art.addPng ("words" + suffix, drawStrip (3, 96, 32, scale,
                                                 [&words] (juce::Graphics& g, int frame, juce::Rectangle<float> r)
                                                 {
                                                     g.setColour (Palette::amber);
                                                     g.setFont (ostrel::boldFont (15.0f));
                                                     g.drawText (words[frame], r, juce::Justification::centred, false);
                                                 }));

        art.addPng (
            "lamp" + suffix,
            drawStrip (
                3, 24, 24, scale,
                [] (juce::Graphics& g, int frame, juce::Rectangle<float> r)
                {
                    // Frame 0 is a dark unlit disc, frame 1 is amber and frame 2 is green.
                    const juce::Colour colours[] = { Palette::outline.darker (0.3f), Palette::amber, Palette::green };
                    const auto disc = r.reduced (5.0f);

                    // Only lit frames get a halo: a radial gradient from the cell centre that
                    // fades to clear 12 units out, half the 24-unit cell.
                    if (frame > 0)
                    {
                        g.setGradientFill ({ colours[frame].withAlpha (0.6f), r.getCentre(),
                                             colours[frame].withAlpha (0.0f), r.getCentre().translated (12.0f, 0.0f),
                                             true });
                        g.fillEllipse (r);
                    }

                    // The disc is shaded from a highlight 2 units up and left of its centre to a
                    // darker bottom-right corner, then outlined in translucent black.
                    g.setGradientFill ({ colours[frame].brighter (0.5f), disc.getCentre().translated (-2.0f, -2.0f),
                                         colours[frame].darker (0.4f), disc.getBottomRight(), true });
                    g.fillEllipse (disc);
                    g.setColour (juce::Colours::black.withAlpha (0.7f));
                    g.drawEllipse (disc, 1.0f);
                }));

        // The bezel is a single 160 × 24 frame: a lighter rim around a black inner window 3 units
        // in.
        art.addPng ("bezel" + suffix,
                    drawStrip (1, 160, 24, scale,
                               [] (juce::Graphics& g, int, juce::Rectangle<float> r)
                               {
                                   g.setGradientFill ({ juce::Colour (0xff5a5550), 0.0f, 0.0f,
                                                        juce::Colour (0xff2a2724), 0.0f, r.getBottom(), false });
                                   g.fillRoundedRectangle (r, 4.0f);
                                   g.setColour (juce::Colours::black);
                                   g.fillRoundedRectangle (r.reduced (3.0f), 2.0f);
                               }));

        const char* settings[] = { "LOW", "MID", "HIGH" };
        art.addPng ("selector" + suffix,
                    drawStrip (3, 120, 28, scale,
                               [&settings] (juce::Graphics& g, int frame, juce::Rectangle<float> r)
                               {
                                   g.setColour (Palette::copper);
                                   g.fillRoundedRectangle (r.reduced (1.0f), 4.0f);
                                   g.setColour (Palette::text);
                                   g.setFont (ostrel::boldFont (14.0f));
                                   // The right 24 units are kept free of text for the three
                                   // position dots.
                                   g.drawText (settings[frame], r.withTrimmedRight (24.0f),
                                               juce::Justification::centred, false);

                                   for (int i = 0; i < 3; ++i)
                                   {
                                       g.setColour (i == frame ? Palette::amber : Palette::background);
                                       // The dots sit at 7-unit steps starting 24 units before the
                                       // right edge. Each is 5 units across and centred
                                       // vertically, and the one matching the frame is amber.
                                       g.fillEllipse (r.getRight() - 24.0f + 7.0f * static_cast<float> (i),
                                                      r.getCentreY() - 2.5f, 5.0f, 5.0f);
                                   }
                               }));
    }
}

// Every control of the set, in a few states, on the kit's background.
struct Sheet : juce::Component
{
    // Builds every control against the given state. A null bundle gives the plain form, and a
    // bundle gives the art form of the same layout.
    explicit Sheet (juce::AudioProcessorValueTreeState& state, const ostrel::ArtBundle* bundle)
        : modes (state, "mode", "Mode"),
          bypass (state, "bypass", "Bypass")
    {
        lookAndFeel.bundle = bundle;
        // Children with no look-and-feel of their own use their parent's, so setting it here
        // styles every control below.
        setLookAndFeel (&lookAndFeel);

        for (auto* button : { &off, &on, &worded })
        {
            button->bundle = bundle;
            // With clicks toggling state, off and on show the two states of the same button.
            button->setClickingTogglesState (true);
            addAndMakeVisible (button);
        }

        // The state is set without notification, because only the drawn state matters here.
        on.setToggleState (true, juce::dontSendNotification);
        worded.setWords (1, 3);
        modes.setArt (bundle);
        bypass.setArt (bundle);
        addAndMakeVisible (modes);
        addAndMakeVisible (bypass);

        for (int i = 0; i < 4; ++i)
        {
            // The OwnedArray owns the lamps and deletes them with the sheet. Lamp i gets state i,
            // so four states are drawn.
            auto* lamp = lamps.add (new ostrel::Lamp ("Lamp " + juce::String (i)));
            lamp->bundle = bundle;
            lamp->setState (i, "");
            addAndMakeVisible (lamp);
        }

        level.bundle = bundle;
        level.setValue (0.62f, "-6 dB");
        level.setTick (0, 0.75f, Palette::text, "0");
        level.setTick (1, 0.9f, juce::Colours::red, "clip");
        balance.bundle = bundle;
        balance.bipolar = true;
        balance.colour = Palette::green;
        balance.setValue (0.3f, "left 40");
        balance.setTick (0, 0.5f, Palette::text, "centre");
        addAndMakeVisible (level);
        addAndMakeVisible (balance);

        for (auto* selector : { &listSelector, &stepSelector })
        {
            // Item IDs start at 1, so index 1 below is "Mid" and index 2 is "High".
            selector->addItemList ({ "Low", "Mid", "High" }, 1);
            selector->setArt (bundle, "selector");
            addAndMakeVisible (selector);
        }

        listSelector.setSelectedItemIndex (1, juce::dontSendNotification);
        stepSelector.setSelectedItemIndex (2, juce::dontSendNotification);

        // 340 × 250 holds every control placed in resized(). The widest row ends at x 335 (175 +
        // 160) and the lowest at y 208.
        setSize (340, 250);
    }

    // The look-and-feel member is destroyed after this body runs, so it is detached first. JUCE
    // asserts when a look-and-feel is deleted while a component still uses it.
    ~Sheet() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (Palette::background); }

    void resized() override
    {
        off.setBounds (10, 10, 96, 32);
        on.setBounds (116, 10, 96, 32);
        worded.setBounds (222, 10, 96, 32);
        modes.setBounds (10, 56, 210, 32);
        bypass.setBounds (230, 56, 100, 32);

        // Lamps are 34 units apart, so lamp 0 spans x 10 to 34 and its centre is (22, 114), the
        // point the test checks.
        for (int i = 0; i < lamps.size(); ++i)
            lamps[i]->setBounds (10 + 34 * i, 102, 24, 24);

        level.setBounds (10, 140, 160, 24);
        balance.setBounds (175, 140, 160, 24);
        listSelector.setBounds (10, 180, 120, 28);
        stepSelector.setBounds (140, 180, 120, 28);
    }

    ostrel::LookAndFeel lookAndFeel;
    ostrel::ArtButton off { "Punch" }, on { "Punch" }, worded { "Hard" };
    ostrel::ButtonGroup modes, bypass;
    juce::OwnedArray<ostrel::Lamp> lamps;
    ostrel::Lane level { "Level" }, balance { "Balance" };
    ostrel::Selector listSelector { "Range", ostrel::Selector::popUpMode };
    ostrel::Selector stepSelector { "Range", ostrel::Selector::stepMode };
};

TEST (ControlPictures, PlainAndOverArt)
{
    // Parameter values are set before the sheets are built, so both sheets draw the same states.
    kittest::KitTestProcessor processor;
    processor.setPlain ("mode", 2.0f);
    processor.setPlain ("bypass", 1.0f);

    kittest::FakeArt art;
    addFaceArt (art);
    // The bundle is declared before the sheets, so it outlives both sheets that point at it.
    ostrel::ArtStore store (art.source());
    const ostrel::ArtBundle bundle (store);

    // The same state drives both sheets; only the bundle differs.
    Sheet plain (processor.state, nullptr);
    Sheet drawn (processor.state, &bundle);
    // The selector finds its "selector" strip in the fake art.
    EXPECT_TRUE (drawn.listSelector.hasArt());

    for (const float scale : { 1.0f, 2.0f })
    {
        // Pictures at scale 2 are saved with an "@2x" suffix beside the 1x ones.
        const auto suffix = scale > 1.0f ? juce::String ("@2x.png") : juce::String (".png");
        // The snapshot renders at the given scale, so the 2x picture is 680 × 500 pixels.
        const auto plainPicture = plain.createComponentSnapshot (plain.getLocalBounds(), true, scale);
        const auto artPicture = drawn.createComponentSnapshot (drawn.getLocalBounds(), true, scale);
        savePicture (plainPicture, "controls-plain" + suffix);
        savePicture (artPicture, "controls-art" + suffix);

        // The lit button of the group: the accent in the plain form, the lit frame's in the art.
        const auto s = [scale] (int v) { return juce::roundToInt (static_cast<float> (v) * scale); };
        // s maps design coordinates to picture pixels, so (185, 60) becomes (370, 120) at 2x. The
        // point lies inside the mode group's bounds, 4 units below their top.
        EXPECT_TRUE (kittest::near (plainPicture.getPixelAt (s (185), s (60)), Palette::accent, 12));
        // The art check needs a wider tolerance, because the button body is a top-to-bottom
        // gradient and this point lies just below its top colour.
        EXPECT_TRUE (kittest::near (artPicture.getPixelAt (s (185), s (60)), Palette::accent.brighter (0.3f), 40));
        // The plain and art pictures must differ at the centre of lamp 0.
        EXPECT_FALSE (
            kittest::near (artPicture.getPixelAt (s (22), s (114)), plainPicture.getPixelAt (s (22), s (114)), 12))
            << "the amber lamp comes from the art";
    }
}
} // namespace
