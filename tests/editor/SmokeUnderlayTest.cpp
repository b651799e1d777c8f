#include "FaceFixture.h"
#include "WindowImage.h"
#include "editor/SmokeUnderlay.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace
{
// A flat swatch of colour with a white stroke, so that a move shows.
struct Swatch : juce::Component
{
    explicit Swatch (juce::Colour c) : colour (c) {}

    void paint (juce::Graphics& g) override
    {
        g.fillAll (colour);
        g.setColour (juce::Colours::white);
        g.drawLine (2.0f, 2.0f, static_cast<float> (getWidth() - 2), static_cast<float> (getHeight() - 2), 3.0f);
    }

    juce::Colour colour;
};

// A canvas laid out as the face is: its own backdrop, a plate holding a knob, and the underlay
// standing over parts of both and of the backdrop, with a swatch over everything.
struct Canvas : juce::Component
{
    Canvas()
    {
        setOpaque (true);
        addAndMakeVisible (plate);
        plate.addAndMakeVisible (knob);
        addChildComponent (underlay);
        addAndMakeVisible (over);
        underlay.watchWhatIsBeneath();

        setBounds (0, 0, 120, 90);
        addToDesktop (0); // a component moves with a repaint only where it shows
        facetest::drawOffScreen (*this);
        setVisible (true);
        plate.setBounds (10, 20, 80, 50);
        knob.setBounds (20, 10, 30, 30);
        over.setBounds (70, 5, 30, 20);
        underlay.cover ({ 30, 15, 50, 40 });
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (backdrop);
        g.setColour (juce::Colours::yellow);
        g.fillEllipse (25.0f, 8.0f, 22.0f, 14.0f);
    }

    juce::Colour backdrop { juce::Colours::darkblue };
    Swatch plate { juce::Colours::darkgreen }, knob { juce::Colours::orange }, over { juce::Colours::purple };
    SmokeUnderlay underlay;
};

// The canvas painted whole with the underlay out of the way: what the window must show.
juce::Image withoutUnderlay (Canvas& canvas, facetest::WindowImage& window)
{
    canvas.underlay.setVisible (false);
    auto whole = window.fullPaint();
    canvas.underlay.setVisible (true);
    window.forget();
    return whole;
}

// After any change beneath it, repainted as asked, the underlay shows what lies beneath it now
// (a stroke's edge may round a step apart where the underlay's paint cut it).
TEST (SmokeUnderlay, ShowsWhatLiesBeneathAfterEveryChangeThere)
{
    const struct
    {
        const char* change;
        std::function<void (Canvas&)> make;
    } changes[] = {
        { "the plate recoloured",
          [] (Canvas& c)
          {
              c.plate.colour = juce::Colours::red;
              c.plate.repaint();
          } },
        { "the knob recoloured",
          [] (Canvas& c)
          {
              c.knob.colour = juce::Colours::cyan;
              c.knob.repaint();
          } },
        { "the knob moved on its plate", [] (Canvas& c) { c.knob.setBounds (28, 14, 30, 30); } },
        { "the knob hidden", [] (Canvas& c) { c.knob.setVisible (false); } },
        { "the plate hidden", [] (Canvas& c) { c.plate.setVisible (false); } },
        { "the canvas's own layer changed, and said so",
          [] (Canvas& c)
          {
              c.backdrop = juce::Colours::brown;
              c.underlay.beneathChanged (c.getLocalBounds());
              c.repaint();
          } },
        { "the underlay moved",
          [] (Canvas& c) {
              c.underlay.cover ({ 20, 30, 60, 40 });
          } },
    };

    for (const auto& change : changes)
    {
        Canvas canvas;
        facetest::WindowImage window (canvas);
        canvas.repaint();
        window.paintRequested();
        ASSERT_TRUE (canvas.underlay.isHeld()) << change.change;

        change.make (canvas);
        window.paintRequested();
        const auto difference = facetest::differenceOf (window.picture, withoutUnderlay (canvas, window), 2);

        if (difference.pixels != 0)
            savePicture (window.picture, "underlay-stale.png");

        EXPECT_EQ (difference.pixels, 0) << change.change << ", within " << difference.bounds.toString()
                                         << ", by up to " << difference.largest;
    }
}

// Over what does not change it stays, and painting over it changes nothing; hidden, it keeps
// nothing; at another display scale it draws what is beneath afresh instead of keeping it.
TEST (SmokeUnderlay, KeepsItsImageOnlyWhileShownAtTheDisplaysPixels)
{
    Canvas canvas;
    facetest::WindowImage window (canvas);
    canvas.repaint();
    window.paintRequested();
    ASSERT_TRUE (canvas.underlay.isHeld());

    canvas.over.colour = juce::Colours::pink;
    canvas.over.repaint();
    window.paintRequested();
    EXPECT_TRUE (canvas.underlay.isHeld());
    EXPECT_EQ (facetest::differenceOf (window.picture, withoutUnderlay (canvas, window)).pixels, 0);

    canvas.underlay.cover ({});
    EXPECT_FALSE (canvas.underlay.isHeld());
    EXPECT_FALSE (canvas.underlay.isVisible());
    canvas.underlay.cover ({ 30, 15, 50, 40 });

    juce::Image doubled (juce::Image::ARGB, 240, 180, true), direct (juce::Image::ARGB, 240, 180, true);
    {
        juce::Graphics g (doubled);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        canvas.paintEntireComponent (g, true);
    }
    EXPECT_FALSE (canvas.underlay.isHeld());

    canvas.underlay.setVisible (false);
    {
        juce::Graphics g (direct);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        canvas.paintEntireComponent (g, true);
    }
    EXPECT_EQ (facetest::differenceOf (doubled, direct).pixels, 0);
}
} // namespace

namespace
{
SmokeUnderlay& underlayOf (TarnwickEditor& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* underlay = dynamic_cast<SmokeUnderlay*> (child))
            return *underlay;

    throw std::runtime_error ("the face has no smoke underlay");
}

// On the face, with stage 3 smoking, what its host changes under the smoke shows at once: the
// Drive knob turned, and the plates reordered so that others glide beneath the smoke and the
// Drive plate's return; each frame as the window shows it is the face painted whole without the
// underlay (turned art rounds by a step where the paint's spans start elsewhere).
TEST (SmokeUnderlay, TheFaceNeverShowsStaleKnobsOrPlatesUnderTheSmoke)
{
    const struct
    {
        const char* change;
        const char* parameter;
        float value;
    } changes[] = { { "the Drive knob turned by the host", "drive", 0.9f },
                    { "the Drive knob turned back", "drive", 0.1f },
                    { "the plates reordered", "order", 33.0f },
                    { "the plates put back", "order", 0.0f } };

    facetest::Face face;
    face.show();
    face.setParameter ("drive_in", 1.0f);
    face.setParameter ("drive_stage", 2.0f);
    face.tick (16.0);
    facetest::WindowImage window (*face.editor);
    auto& underlay = underlayOf (*face.editor);

    const auto frame = [&] (const char* change, int number)
    {
        face.tick (16.0);
        window.paintRequested();
        underlay.setVisible (false);
        const auto whole = window.fullPaint();
        underlay.setVisible (true);
        window.forget();

        const auto difference = facetest::differenceOf (window.picture, whole, 2);

        if (difference.pixels != 0)
            savePicture (window.picture, "underlay-stale-face.png");

        ASSERT_EQ (difference.pixels, 0) << change << ", frame " << number << ", within "
                                         << difference.bounds.toString() << ", by up to " << difference.largest;
    };

    for (int n = 0; n < 5 && ! HasFatalFailure(); ++n)
        frame ("stage 3 setting in", n);

    for (const auto& change : changes)
    {
        ASSERT_TRUE (underlay.isHeld()) << change.change;
        face.setParameter (change.parameter, change.value);

        for (int n = 0; n < 90 && ! HasFatalFailure(); ++n)
            frame (change.change, n);
    }
}
} // namespace
