#include "FaceFixture.h"
#include "resources/ResourceTable.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Holds the mouse buttons down as far as JUCE's modifier state is concerned, until it ends.
struct ButtonHeld
{
    ButtonHeld() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    ~ButtonHeld() { release(); }
    void release() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
};

// A face on screen, touched the way the editor sees its children's mouse events.
struct LcdFace : facetest::Face
{
    LcdFace() { show(); }

    juce::MouseEvent eventOn (juce::Component& component) const
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 {},
                 juce::ModifierKeys::currentModifiers,
                 juce::MouseInputSource::defaultPressure,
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

    void ticks (double milliseconds)
    {
        for (double t = 0.0; t < milliseconds - 1.0e-9; t += 10.0)
            tick (std::min (10.0, milliseconds - t));
    }

    juce::String valueText (const char* id) const
    {
        return processor.parameters.getParameter (id)->getCurrentValueAsText();
    }

    // The LCD alone, painted by the editor, at the design size times the scale.
    juce::Image lcdPicture (float scale = 1.0f)
    {
        editor->setSize (634, 840);
        const auto area = editor->design.artRect ("lcd").expanded (2.0f).getSmallestIntegerContainer();
        return editor->createComponentSnapshot (area, true, scale);
    }
};

using facetest::sameImages;

bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

// Press and hold, wheel, and drag: lit on the touched control while held and 2 s after.
TEST (LcdReadout, ShowsTheTouchedControlWhileHeldAndTwoSecondsAfter)
{
    enum Gesture
    {
        pressHoldRelease,
        wheelStep,
        dragRelease
    };
    const struct
    {
        const char* name;
        Gesture gesture;
        double holdMs;
    } cases[] = {
        { "press, hold 5 s, release", pressHoldRelease, 5000.0 },
        { "a wheel step", wheelStep, 0.0 },
        { "drag for 1 s, release", dragRelease, 1000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LcdFace face;
        auto& editor = *face.editor;
        auto& slider = editor.driveKnob.slider;
        ButtonHeld button;

        if (c.gesture == wheelStep)
        {
            button.release();
            editor.mouseWheelMove (face.eventOn (slider), {});
            EXPECT_FALSE (editor.lcdHeld);
        }
        else
        {
            editor.mouseDown (face.eventOn (slider));

            for (double t = 0.0; t < c.holdMs; t += 100.0)
            {
                if (c.gesture == dragRelease)
                    editor.mouseDrag (face.eventOn (slider));

                face.ticks (100.0);
                ASSERT_TRUE (editor.lcdLit) << t;
                ASSERT_EQ (editor.shownLabel, "drive");
            }

            button.release();
            editor.mouseUp (face.eventOn (slider));
        }

        EXPECT_TRUE (editor.lcdLit);
        EXPECT_EQ (editor.shownLabel, "drive");
        EXPECT_EQ (editor.shownText, face.valueText ("drive"));

        face.ticks (1990.0);
        EXPECT_TRUE (editor.lcdLit);
        EXPECT_EQ (editor.shownLabel, "drive");

        face.ticks (20.0);
        EXPECT_FALSE (editor.lcdLit);
        EXPECT_EQ (editor.shownLabel, "fader");
        EXPECT_EQ (editor.shownText, face.valueText ("fader"));
    }
}

TEST (LcdReadout, EventsFindTheirRowByWalkingUpFromTheChild)
{
    LcdFace face;
    auto& editor = *face.editor;

    const struct
    {
        juce::Component* component;
        const char* label;
    } cases[] = {
        { &editor.driveKnob.slider, "drive" },
        { editor.eqFreqKnobs[2].get(), "hi mid freq" },
        { &facetest::plateOf (editor, 4).inSwitch(), "comp in" },
        { &editor.fader, "fader" },
        { &facetest::plateOf (editor, 1).grip(), nullptr },
        { &editor, nullptr },
        { &editor.overlay, nullptr },
    };

    ASSERT_EQ (editor.lcdRows.size(), 34u);

    for (const auto& c : cases)
    {
        const int row = editor.lcdRowFor (c.component);

        if (c.label == nullptr)
            EXPECT_EQ (row, -1);
        else
            EXPECT_STREQ (row >= 0 ? editor.lcdRows[static_cast<size_t> (row)].label : "none", c.label);
    }
}

TEST (LcdReadout, KeyboardFocusShowsNothingUntilAKeyChangesTheValue)
{
    LcdFace face;
    auto& editor = *face.editor;
    auto& slider = editor.hpfKnob.slider;

    // Another test's window on the same display may take the focus at the wrong moment.
    for (int attempt = 0; attempt < 10 && ! slider.hasKeyboardFocus (false); ++attempt)
    {
        editor.toFront (true);
        slider.grabKeyboardFocus();
    }

    ASSERT_TRUE (slider.hasKeyboardFocus (false)) << "the virtual display gives no keyboard focus";

    face.ticks (100.0);
    EXPECT_FALSE (editor.lcdLit);
    EXPECT_EQ (editor.shownLabel, "fader");

    const auto before = face.valueText ("hpf");
    ASSERT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    face.ticks (10.0);
    EXPECT_TRUE (editor.lcdLit);
    EXPECT_EQ (editor.shownLabel, "hpf");
    EXPECT_NE (editor.shownText, before);
    EXPECT_EQ (editor.shownText, face.valueText ("hpf"));

    // The key's change was seen on that tick: 2 s from there.
    face.ticks (1980.0);
    EXPECT_TRUE (editor.lcdLit);
    face.ticks (30.0);
    EXPECT_FALSE (editor.lcdLit);
    EXPECT_EQ (editor.shownLabel, "fader");
}

TEST (LcdReadout, StageButtonsReadTheStageNumber)
{
    LcdFace face;
    auto& editor = *face.editor;

    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE (k);
        face.setParameter ("drive_stage", static_cast<float> (k));
        editor.mouseUp (face.eventOn (editor.stageButtons[static_cast<size_t> (k)]));

        EXPECT_EQ (editor.shownLabel, "stage");
        EXPECT_EQ (editor.shownText, juce::String (k + 1));
    }
}

// The dot-matrix writer alone, into a transparent picture of the text area at 4 px a design pixel.
juce::Image dotMatrix (TarnwickEditor& editor, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 320, 60, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (4.0f));
    editor.drawDotMatrixText (g, text, { 1.0f, 1.0f, 78.0f, 13.0f }, lcdInk, lcdGlow.withAlpha (0.3f), -1);
    return image;
}

TEST (LcdReadout, DotMatrixUpperCasesAndSkipsWhatTheFontLacks)
{
    LcdFace face;
    auto& editor = *face.editor;

    const struct
    {
        const char* text;
        const char* drawnAs;
    } cases[] = {
        { "-3.5 dB", "-3.5 DB" }, { "4.0:1", "4.0:1" }, { "1/2", "12" }, { "q_z", "QZ" }, { "100 Hz", "100 HZ" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto drawn = dotMatrix (editor, c.text);
        EXPECT_FALSE (isBlank (drawn));
        EXPECT_TRUE (sameImages (drawn, dotMatrix (editor, c.drawnAs)));
    }

    // Nothing the font has draws nothing at all.
    for (const auto* nothing : { "", "/", "_~/" })
        EXPECT_TRUE (isBlank (dotMatrix (editor, nothing))) << nothing;

    // Every glyph is there, and lower case finds the same ones.
    for (const auto c : glitchAlphabet() + " ")
        EXPECT_NE (findLcdGlyph (c), nullptr) << juce::String::charToString (c);
    EXPECT_EQ (findLcdGlyph ('a'), nullptr);
    EXPECT_FALSE (sameImages (dotMatrix (editor, "12"), dotMatrix (editor, "21")));
}

TEST (LcdReadout, AnEmptyTextDrawsOnlyTheFrame)
{
    for (const bool lit : { false, true })
    {
        SCOPED_TRACE (lit);
        LcdFace face;
        auto& editor = *face.editor;
        editor.lcdLit = lit;
        const auto withText = face.lcdPicture();
        editor.shownText = {};
        const auto empty = face.lcdPicture();
        editor.shownText = "///";
        EXPECT_FALSE (sameImages (withText, empty));
        EXPECT_TRUE (sameImages (face.lcdPicture(), empty));
    }
}

// An art store of the embedded files less the named pieces.
struct StoreWithout
{
    explicit StoreWithout (std::vector<juce::String> missing)
    {
        for (int i = 0; i < numResources; ++i)
        {
            const juce::String name (resourceNames[i]);
            const bool dropped = std::any_of (missing.begin(), missing.end(),
                                              [&name] (const juce::String& piece)
                                              { return name.matchesWildcard (piece + "?x_png", false); });
            if (! dropped)
                names.push_back (resourceNames[i]);
        }

        store = std::make_unique<ostrel::ArtStore> (
            ostrel::ArtSource { names.data(), static_cast<int> (names.size()), lookupResource });
    }

    std::vector<const char*> names;
    std::unique_ptr<ostrel::ArtStore> store;
};

// Only the frames are compared: the text is emptied, which draws nothing over them.
TEST (LcdReadout, FrameFallsBackToTheLitArtThenToCrackedGlass)
{
    // The face's background with the cracked glass of a backlight colour drawn over it by hand.
    const auto crackedGlass = [] (LcdFace& face, juce::Colour backlight)
    {
        auto& editor = *face.editor;
        const auto area = editor.design.artRect ("lcd").expanded (2.0f).getSmallestIntegerContainer();
        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        juce::Graphics g (image);
        g.setOrigin (-area.getPosition());
        g.reduceClipRegion (area);
        editor.ostrel::EditorBase::paint (g);
        editor.drawCrackedGlass (g, editor.design.artRect ("lcd"), backlight);
        return image;
    };

    const auto frames = [] (LcdFace& face, bool lit)
    {
        face.editor->shownText = {};
        face.editor->lcdLit = lit;
        return face.lcdPicture();
    };

    LcdFace full;
    const auto fullDark = frames (full, false);
    const auto fullLit = frames (full, true);
    ASSERT_FALSE (sameImages (fullDark, fullLit));

    {
        SCOPED_TRACE ("only the lit frame: it serves both states");
        StoreWithout art ({ "lcdFrameDim" });
        LcdFace face;
        face.editor->artBundle.store = art.store.get();
        EXPECT_TRUE (sameImages (frames (face, true), fullLit));
        EXPECT_TRUE (sameImages (frames (face, false), fullLit));
        face.editor->artBundle.store = full.editor->artBundle.store;
    }

    {
        SCOPED_TRACE ("no frame art: cracked glass in the backlight colour of the moment");
        StoreWithout art ({ "lcdFrame", "lcdFrameDim" });
        LcdFace face;
        face.editor->artBundle.store = art.store.get();
        EXPECT_TRUE (sameImages (frames (face, true), crackedGlass (face, juce::Colour (0xffa8b878))));
        EXPECT_TRUE (sameImages (frames (face, false), crackedGlass (face, juce::Colour (0xff66705a))));
        EXPECT_FALSE (sameImages (frames (face, true), fullLit));
        face.editor->artBundle.store = full.editor->artBundle.store;
    }
}
struct Glitch
{
    juce::String text;
    int mode;
    double interval;
    bool operator== (const Glitch& other) const
    {
        return text == other.text && mode == other.mode && interval == other.interval;
    }
};

// Every glitch of 3 s of stage 3 on the face, ticked at 60 Hz.
std::vector<Glitch> glitches (LcdFace& face)
{
    auto& editor = *face.editor;
    std::vector<Glitch> seen;
    double due = -1.0;

    for (int i = 0; i < 180; ++i)
    {
        face.tick (1000.0 / 60.0);

        if (editor.nextGlitchTime != due)
        {
            due = editor.nextGlitchTime;
            seen.push_back ({ editor.glitchText, editor.glitchMode, due - face.clock.now * 0.001 });
        }
    }

    return seen;
}

TEST (LcdReadout, StageThreeGlitchesFromTheEditorsOwnRandomSource)
{
    LcdFace face;
    face.setParameter ("drive_in", 1.0f);
    face.setParameter ("drive_stage", 2.0f);
    const auto first = glitches (face);

    // The idle row's junk: 3 to 8 characters of the alphabet and spaces, at 60 ms to 0.4 s.
    ASSERT_GT (first.size(), 7u);
    for (const auto& g : first)
    {
        EXPECT_GE (g.text.length(), 3);
        EXPECT_LE (g.text.length(), 8);
        EXPECT_TRUE (g.text.containsOnly (glitchAlphabet() + " ")) << g.text;
        EXPECT_GE (g.mode, 0);
        EXPECT_LE (g.mode, 5);
        EXPECT_GE (g.interval, 0.06 - 1.0e-9);
        EXPECT_LE (g.interval, (g.mode == 3 || g.mode == 4 ? 0.09 : 0.4) + 1.0e-9);
    }

    // The same seed glitches alike; another does not.
    {
        LcdFace again;
        again.setParameter ("drive_in", 1.0f);
        again.setParameter ("drive_stage", 2.0f);
        EXPECT_TRUE (glitches (again) == first);

        again.editor = std::make_unique<TarnwickEditor> (again.processor, again.clock, juce::int64 { 99 });
        again.show();
        EXPECT_FALSE (glitches (again) == first);
    }

    // A touched row scrambles its own value text, upper-cased, and re-scrambles when it changes.
    auto& editor = *face.editor;
    editor.mouseWheelMove (face.eventOn (editor.compRatioKnob.slider), {});
    const auto ratio = face.valueText ("comp_ratio").toUpperCase();
    EXPECT_TRUE (editor.glitching);
    EXPECT_TRUE (editor.lcdLit);
    EXPECT_EQ (editor.shownText, face.valueText ("comp_ratio"));
    EXPECT_EQ (editor.glitchText.length(), ratio.length());
    EXPECT_TRUE (editor.glitchText.containsOnly (glitchAlphabet() + ratio)) << editor.glitchText;

    // Stage 3 off: the next update shows the plain text again.
    face.setParameter ("drive_in", 0.0f);
    face.tick (10.0);
    EXPECT_FALSE (editor.glitching);
    EXPECT_EQ (editor.shownLabel, "ratio");
    EXPECT_EQ (editor.shownText, face.valueText ("comp_ratio"));
}

TEST (LcdReadout, GlitchModesFlashOrKillTheBacklight)
{
    const struct
    {
        bool glitching;
        int mode;
        bool lit, backlight;
    } cases[] = {
        { false, 3, false, false }, { false, 4, true, true }, { true, 0, false, false }, { true, 0, true, true },
        { true, 3, false, true },   { true, 4, true, false }, { true, 5, true, true },   { true, 2, false, false },
    };

    LcdFace face;
    auto& editor = *face.editor;

    for (const auto& c : cases)
    {
        editor.glitching = c.glitching;
        editor.glitchMode = c.mode;
        editor.lcdLit = c.lit;
        EXPECT_EQ (editor.lcdBacklightOn(), c.backlight) << c.glitching << " mode " << c.mode << " lit " << c.lit;
    }
}

// Each fault mode paints differently from the plain scramble; mode 4 paints no text at all.
TEST (LcdReadout, GlitchModesChangeThePaintedText)
{
    LcdFace face;
    auto& editor = *face.editor;
    editor.glitching = true;
    editor.lcdLit = true;
    editor.glitchText = "R4TI0";
    editor.glitchMode = 0;
    const auto plain = face.lcdPicture();

    editor.glitchText = {};
    const auto noText = face.lcdPicture();
    editor.glitchText = "R4TI0";

    const struct
    {
        int mode;
        bool topHalf;
        float shift;
        int column;
    } cases[] = { { 1, true, 0.0f, -1 }, { 1, false, 0.0f, -1 }, { 2, true, 1.0f, -1 }, { 2, true, -0.8f, -1 },
                  { 3, true, 0.0f, -1 }, { 5, true, 0.0f, 0 },   { 5, true, 0.0f, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        editor.glitchMode = c.mode;
        editor.glitchTopHalf = c.topHalf;
        editor.glitchShift = c.shift;
        editor.glitchColumn = c.column;
        EXPECT_FALSE (sameImages (face.lcdPicture(), plain));
    }

    // Off: the dark frame alone.
    editor.glitchMode = 4;
    const auto blackout = face.lcdPicture();
    editor.glitching = false;
    editor.lcdLit = false;
    editor.shownText = {};
    EXPECT_TRUE (sameImages (blackout, face.lcdPicture()));
    EXPECT_FALSE (sameImages (blackout, noText));
}
} // namespace
