#include "FaceFixture.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
using facetest::Face;

// Every control of the face that turns: the knobs and the fader.
const char* const turningControls[] = {
    "Input",
    "Drive",
    "High-pass",
    "Low-pass",
    "Gate threshold",
    "Gate range",
    "Gate attack",
    "Gate hold",
    "Gate release",
    "Low gain",
    "Low frequency",
    "Low-mid gain",
    "Low-mid frequency",
    "High-mid gain",
    "High-mid frequency",
    "High gain",
    "High frequency",
    "Comp threshold",
    "Comp ratio",
    "Comp attack",
    "Comp release",
    "Makeup",
    "Fader",
};

// The pixels that differ between two pictures of one area, in the area's own pixels.
std::vector<juce::Point<int>> changedPixels (const juce::Image& a, const juce::Image& b)
{
    std::vector<juce::Point<int>> changed;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                changed.push_back ({ x, y });
    return changed;
}

// Reached by Tab a knob or the fader draws the ring around its art, all of it on the art's edge;
// clicked, it has the keyboard and draws nothing.
TEST (FocusRing, EveryKnobAndTheFaderRingWhenTabBringsTheFocusNotWhenClicked)
{
    Face face;
    face.show();
    auto& editor = *face.editor;
    juce::Array<juce::Image> rings;

    for (const auto* title : turningControls)
    {
        SCOPED_TRACE (title);
        auto* focusable = facetest::findTitled (editor, title);
        ASSERT_NE (focusable, nullptr);
        auto& control = face.control (title);
        const auto area = facetest::boundsIn (editor, control);
        // The art: a knob's bounds are its art grown by 6 pixels on every side.
        const auto art = &control == focusable ? area : area.reduced (6);
        const auto away = juce::Point<float> (2.0f, 2.0f);

        juce::Component::unfocusAllComponents();
        const auto plain = face.snapshot().getClippedImage (area).createCopy();

        // Tab from the control before it.
        juce::Component* arrived = nullptr;
        for (int attempt = 0; attempt < 20 && arrived != focusable; ++attempt)
        {
            auto* before = face.keyTo (*focusable,
                                       juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0))
                               .second;
            if (before != nullptr && before != focusable)
                arrived = face.keyTo (*before, juce::KeyPress (juce::KeyPress::tabKey)).second;
        }
        ASSERT_EQ (arrived, focusable);
        const auto ringed = face.snapshot().getClippedImage (area).createCopy();
        rings.add (ringed);
        const auto changed = changedPixels (plain, ringed);
        EXPECT_GT (changed.size(), 40u) << "no ring";
        const auto artHere = art - area.getPosition();
        // The ring's glow is 4.2 ring units wide around a line 1.5 pixels inside the art; a unit
        // is a fortieth of the art's height, at least a pixel.
        const float unit = juce::jmax (1.0f, static_cast<float> (art.getHeight()) / 40.0f);
        const int inside = static_cast<int> (std::ceil (1.5f + 2.1f * unit)) + 1;
        const int outside = juce::jmax (0, static_cast<int> (std::ceil (2.1f * unit - 1.5f))) + 1;
        for (const auto& p : changed)
        {
            const bool onEdge = artHere.expanded (outside).contains (p) && ! artHere.reduced (inside).contains (p);
            EXPECT_TRUE (onEdge) << "a changed pixel at " << p.toString() << " is not around the art "
                                 << artHere.toString();
            if (! onEdge)
                break;
        }

        // A click takes the keyboard and hides the ring.
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            face.click (face.centreOf (*focusable));
            if (focusable->hasKeyboardFocus (false))
                break;
        }
        face.pointer (away, {});
        EXPECT_TRUE (focusable->hasKeyboardFocus (false)) << "the click did not give it the keyboard";
        EXPECT_TRUE (facetest::sameImages (plain, face.snapshot().getClippedImage (area))) << "a ring after a click";
    }

    // All the rings side by side, each control as Tab left it.
    int width = 0, height = 0;
    for (const auto& ring : rings)
    {
        width += ring.getWidth() + 4;
        height = juce::jmax (height, ring.getHeight());
    }
    juce::Image sheet (juce::Image::RGB, juce::jmax (1, width), juce::jmax (1, height), true);
    {
        juce::Graphics g (sheet);
        int x = 0;
        for (const auto& ring : rings)
        {
            g.drawImageAt (ring, x, 0);
            x += ring.getWidth() + 4;
        }
    }
    savePicture (sheet, "focus-rings.png");
}
} // namespace
