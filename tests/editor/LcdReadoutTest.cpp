#include "FaceFixture.h"
#include "editor/LayoutDefaults.h"
#include "editor/LcdReadout.h"
#include "resources/ResourceTable.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace
{
using facetest::sameImages;

// Holds the mouse buttons down as far as JUCE's modifier state is concerned, until it ends.
struct ButtonHeld
{
    ButtonHeld() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    ~ButtonHeld() { release(); }
    void release() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
};

bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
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

//==============================================================================
// The readout alone: a knob with a child of its own, the three stage buttons and a fader on a
// bare panel, over a fresh processor's parameters, a design space at 1x and the test clock.
struct Readout
{
    explicit Readout (juce::int64 seed = 1235, const ostrel::ArtStore* store = nullptr)
        : lcd (design, clock, processor.parameters,
               { { &knob, "drive", "drive" },
                 { &stage[0], "drive_stage", "stage" },
                 { &stage[1], "drive_stage", "stage" },
                 { &stage[2], "drive_stage", "stage" },
                 { &fader, "fader", "fader" } },
               juce::Random (seed))
    {
        bundle.store = store;
        canvas.setSize (634, 840);
        design.place ({ 0, 0, 634, 840 }, 1.0f);
        knob.addAndMakeVisible (knobInner);
        panel.addAndMakeVisible (knob);
        panel.addAndMakeVisible (fader);
        for (auto& button : stage)
            panel.addAndMakeVisible (button);
        lcd.updateLcd (false);
    }

    void ticks (double milliseconds, bool stageThree = false)
    {
        for (double t = 0.0; t < milliseconds - 1.0e-9; t += 10.0)
        {
            clock.advance (std::min (10.0, milliseconds - t));
            lcd.updateLcd (stageThree);
        }
    }

    void setParameter (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    juce::String valueText (const char* id) const
    {
        return processor.parameters.getParameter (id)->getCurrentValueAsText();
    }

    // A picture of the glass's area, painted by the readout or by the function given.
    juce::Image picture (std::function<void (juce::Graphics&)> paint = {}) const
    {
        const auto area = design.artRect ("lcd").expanded (2.0f).getSmallestIntegerContainer();
        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        juce::Graphics g (image);
        g.setOrigin (-area.getPosition());

        if (paint)
            paint (g);
        else
            lcd.paint (g);

        return image;
    }

    tarnwick::TarnwickProcessor processor;
    facetest::TestClock clock;
    juce::Component canvas;
    ostrel::ArtBundle bundle;
    DesignSpace design { canvas, bundle };
    juce::Component panel, knob, knobInner, fader, elsewhere;
    std::array<juce::Component, 3> stage;
    LcdReadout lcd;
};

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
        Readout r;
        auto& lcd = r.lcd;
        EXPECT_FALSE (lcd.isLit());
        EXPECT_EQ (lcd.shownLabel(), "fader");

        ButtonHeld button;

        if (c.gesture == wheelStep)
        {
            button.release();
            lcd.touch (&r.knobInner, false, false);
        }
        else
        {
            lcd.touch (&r.knobInner, true, false);

            for (double t = 0.0; t < c.holdMs; t += 100.0)
            {
                if (c.gesture == dragRelease)
                    lcd.touch (&r.knobInner, true, false);

                r.ticks (100.0);
                ASSERT_TRUE (lcd.isLit()) << t;
                ASSERT_EQ (lcd.shownLabel(), "drive");
            }

            button.release();
            lcd.touch (&r.knobInner, false, false);
        }

        EXPECT_TRUE (lcd.isLit());
        EXPECT_TRUE (lcd.lcdBacklightOn());
        EXPECT_EQ (lcd.shownLabel(), "drive");
        EXPECT_EQ (lcd.shownText(), r.valueText ("drive"));

        r.ticks (1990.0);
        EXPECT_TRUE (lcd.isLit());
        EXPECT_EQ (lcd.shownLabel(), "drive");

        r.ticks (20.0);
        EXPECT_FALSE (lcd.isLit());
        EXPECT_FALSE (lcd.lcdBacklightOn());
        EXPECT_EQ (lcd.shownLabel(), "fader");
        EXPECT_EQ (lcd.shownText(), r.valueText ("fader"));
    }
}

// A held press counts only while the button is down: with it already up, the 2 s start at once.
TEST (LcdReadout, AHeldTouchWithTheButtonUpLastsTwoSeconds)
{
    Readout r;
    r.lcd.touch (&r.knob, true, false);
    r.ticks (1990.0);
    EXPECT_TRUE (r.lcd.isLit());
    r.ticks (20.0);
    EXPECT_FALSE (r.lcd.isLit());
}

TEST (LcdReadout, EventsFindTheirRowByWalkingUpFromTheChild)
{
    Readout r;
    r.panel.addAndMakeVisible (r.elsewhere);

    const struct
    {
        juce::Component* component;
        int row;
    } cases[] = {
        { &r.knobInner, 0 }, { &r.knob, 0 },       { &r.stage[1], 2 }, { &r.fader, 4 },
        { &r.panel, -1 },    { &r.elsewhere, -1 }, { &r.canvas, -1 },  { nullptr, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (r.lcd.lcdRowFor (c.component), c.row) << c.row;

    // A touch on what is no control changes nothing.
    r.lcd.touch (&r.elsewhere, false, false);
    EXPECT_FALSE (r.lcd.isLit());
    EXPECT_EQ (r.lcd.shownLabel(), "fader");
}

TEST (LcdReadout, KeyboardFocusShowsNothingUntilAKeyChangesTheValue)
{
    Readout r;
    facetest::forgiveXErrors();
    r.panel.setBounds (0, 0, 200, 100);
    r.knob.setBounds (10, 10, 50, 50);
    r.knobInner.setBounds (0, 0, 50, 50);
    r.knobInner.setWantsKeyboardFocus (true);
    r.panel.addToDesktop (0);
    r.panel.setVisible (true);

    // Another test's window on the same display may take the focus at the wrong moment.
    for (int attempt = 0; attempt < 10 && ! r.knobInner.hasKeyboardFocus (false); ++attempt)
    {
        r.panel.toFront (true);
        facetest::focus (r.knobInner);
    }

    ASSERT_TRUE (r.knobInner.hasKeyboardFocus (false)) << "the virtual display gives no keyboard focus";

    r.ticks (100.0);
    EXPECT_FALSE (r.lcd.isLit());
    EXPECT_EQ (r.lcd.shownLabel(), "fader");

    // A key's change of the focused control's value, as a knob's slider makes it.
    const auto before = r.valueText ("drive");
    r.setParameter ("drive", 4.0f);
    r.ticks (10.0);
    EXPECT_TRUE (r.lcd.isLit());
    EXPECT_EQ (r.lcd.shownLabel(), "drive");
    EXPECT_NE (r.lcd.shownText(), before);
    EXPECT_EQ (r.lcd.shownText(), r.valueText ("drive"));

    // The key's change was seen on that tick: 2 s from there.
    r.ticks (1980.0);
    EXPECT_TRUE (r.lcd.isLit());
    r.ticks (30.0);
    EXPECT_FALSE (r.lcd.isLit());
    EXPECT_EQ (r.lcd.shownLabel(), "fader");

    r.panel.removeFromDesktop();
}

TEST (LcdReadout, StageButtonsReadTheStageNumber)
{
    Readout r;

    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE (k);
        r.setParameter ("drive_stage", static_cast<float> (k));
        r.lcd.touch (&r.stage[static_cast<size_t> (k)], false, false);

        EXPECT_EQ (r.lcd.shownLabel(), "stage");
        EXPECT_EQ (r.lcd.shownText(), juce::String (k + 1));
    }
}

//==============================================================================
// Text drawn alone into a transparent picture of the text area at 4 px a design pixel.
juce::Image textPicture (const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& draw)
{
    juce::Image image (juce::Image::ARGB, 320, 60, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (4.0f));
    draw (g, { 1.0f, 1.0f, 78.0f, 13.0f });
    return image;
}

juce::Image dotMatrix (const juce::String& text)
{
    return textPicture ([&text] (juce::Graphics& g, juce::Rectangle<float> area)
                        { LcdReadout::drawDotMatrixText (g, text, area, lcdInk, lcdGlow.withAlpha (0.3f), -1); });
}

juce::Image lcdText (const juce::String& text, bool lit, const LcdGlitch* glitch = nullptr)
{
    return textPicture ([&] (juce::Graphics& g, juce::Rectangle<float> area)
                        { LcdReadout::drawLcdText (g, area, text, lit, glitch); });
}

TEST (LcdReadout, DotMatrixUpperCasesAndSkipsWhatTheFontLacks)
{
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
        const auto drawn = dotMatrix (c.text);
        EXPECT_FALSE (isBlank (drawn));
        EXPECT_TRUE (sameImages (drawn, dotMatrix (c.drawnAs)));
    }

    // Nothing the font has draws nothing at all.
    for (const auto* nothing : { "", "/", "_~/" })
        EXPECT_TRUE (isBlank (dotMatrix (nothing))) << nothing;

    // Every glyph is there, and lower case finds the same ones.
    for (const auto c : glitchAlphabet() + " ")
        EXPECT_NE (findLcdGlyph (c), nullptr) << juce::String::charToString (c);
    EXPECT_EQ (findLcdGlyph ('a'), nullptr);
    EXPECT_FALSE (sameImages (dotMatrix ("12"), dotMatrix ("21")));
}

// An empty text, or one the font lacks, leaves the glass as the frame drew it.
TEST (LcdReadout, AnEmptyTextDrawsNothingOverTheFrame)
{
    const LcdGlitch empty;

    for (const bool lit : { false, true })
    {
        SCOPED_TRACE (lit);
        EXPECT_FALSE (isBlank (lcdText ("-12.5 dB", lit)));
        EXPECT_TRUE (isBlank (lcdText ({}, lit)));
        EXPECT_TRUE (isBlank (lcdText ("///", lit)));
        EXPECT_TRUE (isBlank (lcdText ("-12.5 dB", lit, &empty))) << "a glitch draws its own characters";
    }
}

TEST (LcdReadout, GlitchFaultsFlashOrKillTheBacklight)
{
    const struct
    {
        bool glitching;
        LcdGlitch::Fault fault;
        bool lit, backlight;
    } cases[] = {
        { false, LcdGlitch::flash, false, false },   { false, LcdGlitch::blackout, true, true },
        { true, LcdGlitch::plain, false, false },    { true, LcdGlitch::plain, true, true },
        { true, LcdGlitch::flash, false, true },     { true, LcdGlitch::blackout, true, false },
        { true, LcdGlitch::mirrored, true, true },   { true, LcdGlitch::shifted, false, false },
        { true, LcdGlitch::halfRows, false, false }, { true, LcdGlitch::halfRows, true, true },
    };

    for (const auto& c : cases)
    {
        LcdGlitch glitch;
        glitch.fault = c.fault;
        EXPECT_EQ (LcdReadout::backlightOn (c.lit, c.glitching ? &glitch : nullptr), c.backlight)
            << c.glitching << " fault " << c.fault << " lit " << c.lit;
    }
}

// Each fault draws differently from the plain scramble; a blackout draws no text at all.
TEST (LcdReadout, GlitchFaultsChangeTheDrawnText)
{
    LcdGlitch glitch;
    glitch.text = "R4TI0";
    const auto plain = lcdText ("12", true, &glitch);
    EXPECT_TRUE (sameImages (plain, lcdText ("R4TI0", true))) << "the plain scramble is the glitch's text, lit";

    const struct
    {
        LcdGlitch::Fault fault;
        bool topHalf;
        float shift;
        int column;
    } cases[] = { { LcdGlitch::halfRows, true, 0.0f, -1 }, { LcdGlitch::halfRows, false, 0.0f, -1 },
                  { LcdGlitch::shifted, true, 1.0f, -1 },  { LcdGlitch::shifted, true, -0.8f, -1 },
                  { LcdGlitch::flash, true, 0.0f, -1 },    { LcdGlitch::mirrored, true, 0.0f, 0 },
                  { LcdGlitch::mirrored, true, 0.0f, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.fault << " " << c.topHalf << " " << c.shift << " " << c.column);
        glitch.fault = c.fault;
        glitch.topHalf = c.topHalf;
        glitch.shift = c.shift;
        glitch.column = c.column;
        const auto drawn = lcdText ("12", true, &glitch);
        EXPECT_FALSE (isBlank (drawn));
        EXPECT_FALSE (sameImages (drawn, plain));
    }

    // A flash lights the dark glass's text as if lit.
    glitch.fault = LcdGlitch::flash;
    EXPECT_FALSE (sameImages (lcdText ("12", false, &glitch), lcdText ("R4TI0", false)));

    glitch.fault = LcdGlitch::blackout;
    EXPECT_TRUE (isBlank (lcdText ("12", true, &glitch)));
}

//==============================================================================
// What the glass should show: the frame art of that name, or cracked glass in that backlight
// colour, under the readout's own text.
juce::Image expectedGlass (const Readout& r, const char* frameArt, juce::Colour backlight)
{
    return r.picture (
        [&] (juce::Graphics& g)
        {
            const auto area = r.design.artRect ("lcd");

            if (frameArt != nullptr)
                r.design.artPiece (frameArt)->drawArt (g, area, 1.0f, juce::RectanglePlacement::stretchToFit);
            else
                LcdReadout::drawCrackedGlass (g, area, backlight);

            LcdReadout::drawLcdText (g, r.design.artRect ("lcdText"), r.lcd.shownText(), r.lcd.isLit(), nullptr);
        });
}

TEST (LcdReadout, FrameFallsBackToTheLitArtThenToCrackedGlass)
{
    const juce::Colour litGlass (0xffa8b878), darkGlass (0xff66705a);
    const struct
    {
        std::vector<juce::String> missing;
        bool lit;
        const char* frameArt;
        juce::Colour glass;
    } cases[] = {
        { {}, false, "lcdFrameDim", {} },
        { {}, true, "lcdFrame", {} },
        { { "lcdFrameDim" }, false, "lcdFrame", {} },
        { { "lcdFrameDim" }, true, "lcdFrame", {} },
        { { "lcdFrame", "lcdFrameDim" }, false, nullptr, darkGlass },
        { { "lcdFrame", "lcdFrameDim" }, true, nullptr, litGlass },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.missing.size() << " pieces missing, lit " << c.lit);
        StoreWithout art (c.missing);
        Readout r (1235, art.store.get());
        ButtonHeld button;

        if (c.lit)
            r.lcd.touch (&r.knob, true, false);

        ASSERT_EQ (r.lcd.isLit(), c.lit);
        const auto painted = r.picture();
        EXPECT_FALSE (isBlank (painted));
        EXPECT_TRUE (sameImages (painted, expectedGlass (r, c.frameArt, c.glass)));
    }
}

//==============================================================================
struct Glitch
{
    juce::String text;
    int fault;
    double interval;
    float shift;
    int column;
    bool operator== (const Glitch& other) const
    {
        return text == other.text && fault == other.fault && interval == other.interval && shift == other.shift
               && column == other.column;
    }
};

// Every glitch of 3 s of stage 3, looked at 60 times a second.
std::vector<Glitch> glitches (Readout& r)
{
    std::vector<Glitch> seen;
    double due = -1.0;

    for (int i = 0; i < 180; ++i)
    {
        r.clock.advance (1000.0 / 60.0);
        r.lcd.updateLcd (true);
        const auto* glitch = r.lcd.glitch();

        if (glitch == nullptr)
        {
            ADD_FAILURE() << "no glitch in stage 3";
            break;
        }

        if (r.lcd.nextGlitchTime() != due)
        {
            due = r.lcd.nextGlitchTime();
            seen.push_back ({ glitch->text, glitch->fault, due - r.clock.now * 0.001, glitch->shift, glitch->column });
        }
    }

    return seen;
}

TEST (LcdReadout, StageThreeGlitchesFromItsOwnRandomSource)
{
    Readout r;
    const auto first = glitches (r);

    // The idle row's junk: 3 to 8 characters of the alphabet and spaces, at 60 ms to 0.4 s.
    ASSERT_GT (first.size(), 7u);
    for (const auto& g : first)
    {
        EXPECT_GE (g.text.length(), 3);
        EXPECT_LE (g.text.length(), 8);
        EXPECT_TRUE (g.text.containsOnly (glitchAlphabet() + " ")) << g.text;
        // A slip of 0.6 to 1.3 characters either way; a mirrored character is one of the text's.
        if (g.fault == LcdGlitch::shifted)
        {
            EXPECT_GE (std::abs (g.shift), 0.6f - 1.0e-6f);
            EXPECT_LE (std::abs (g.shift), 1.3f + 1.0e-6f);
        }
        if (g.fault == LcdGlitch::mirrored)
        {
            EXPECT_GE (g.column, 0);
            EXPECT_LT (g.column, g.text.length());
        }
        else
        {
            EXPECT_EQ (g.column, -1);
        }
        EXPECT_GE (g.interval, 0.06 - 1.0e-9);
        EXPECT_LE (g.interval, (g.fault == LcdGlitch::flash || g.fault == LcdGlitch::blackout ? 0.09 : 0.4) + 1.0e-9);
    }

    // Now and then one of the faults; mostly plain scrambles.
    const auto faulty = std::count_if (first.begin(), first.end(),
                                       [] (const auto& g) { return g.fault != LcdGlitch::plain; });
    EXPECT_GT (faulty, 0);
    EXPECT_LT (faulty * 2, static_cast<std::ptrdiff_t> (first.size()));

    // The same seed glitches alike; another does not.
    {
        Readout again;
        EXPECT_TRUE (glitches (again) == first);
        Readout other (100);
        EXPECT_FALSE (glitches (other) == first);
    }

    // A touched row scrambles its own value text, upper-cased, and re-scrambles when it changes.
    r.lcd.touch (&r.knob, false, true);
    const auto drive = r.valueText ("drive").toUpperCase();
    ASSERT_NE (r.lcd.glitch(), nullptr);
    EXPECT_TRUE (r.lcd.isLit());
    EXPECT_EQ (r.lcd.shownText(), r.valueText ("drive"));
    EXPECT_EQ (r.lcd.glitch()->text.length(), drive.length());
    EXPECT_TRUE (r.lcd.glitch()->text.containsOnly (glitchAlphabet() + drive)) << r.lcd.glitch()->text;

    const auto due = r.lcd.nextGlitchTime();
    r.setParameter ("drive", 7.0f);
    r.clock.advance (1.0);
    r.lcd.updateLcd (true);
    EXPECT_NE (r.lcd.nextGlitchTime(), due) << "a new value scrambles before its time";
    EXPECT_EQ (r.lcd.shownText(), r.valueText ("drive"));

    // Stage 3 off: the next update shows the plain text again.
    r.ticks (10.0);
    EXPECT_EQ (r.lcd.glitch(), nullptr);
    EXPECT_EQ (r.lcd.shownLabel(), "drive");
    EXPECT_EQ (r.lcd.shownText(), r.valueText ("drive"));
}

//==============================================================================
// Every component under the root whose accessible title matches the pattern, depth first.
void titled (juce::Component& root, const juce::String& pattern, std::vector<juce::Component*>& found)
{
    for (auto* child : root.getChildren())
    {
        if (child->getTitle().matchesWildcard (pattern, false))
            found.push_back (child);

        titled (*child, pattern, found);
    }
}

// A face in a window at its design size, its LCD looked at as painted.
struct LcdFace : facetest::Face
{
    explicit LcdFace (juce::int64 seed = 1234)
    {
        editor = std::make_unique<TarnwickEditor> (processor, clock, seed);
        show();
        editor->setSize (634, 840);
    }

    juce::Image lcdPicture() const
    {
        const auto area = facetest::designRect ("lcd").expanded (2.0f).getSmallestIntegerContainer();
        return editor->createComponentSnapshot (area, true, 1.0f);
    }
};

// The face's pointer reaches its readout: a press on each of its controls shows that control's
// parameter while held and 2 s after the release; a press elsewhere shows nothing.
TEST (LcdReadout, TheFaceShowsTheControlUnderThePointer)
{
    const struct
    {
        const char* title; // null: the panel's corner, which is no control
        size_t index;      // among the controls of that title
        const char* parameter;
    } cases[] = {
        { "Input", 0, "input" },
        { "Drive", 0, "drive" },
        { "Stage *", 0, "drive_stage" },
        { "Stage *", 1, "drive_stage" },
        { "Stage *", 2, "drive_stage" },
        { "Drive in", 0, "drive_in" },
        { "High-pass", 0, "hpf" },
        { "Low-pass", 0, "lpf" },
        { "Filters in", 0, "filt_in" },
        { "Gate threshold", 0, "gate_thr" },
        { "Gate range", 0, "gate_range" },
        { "Gate attack", 0, "gate_att" },
        { "Gate hold", 0, "gate_hold" },
        { "Gate release", 0, "gate_rel" },
        { "Gate in", 0, "gate_in" },
        { "Low gain", 0, "eq_lf_gain" },
        { "Low-mid gain", 0, "eq_lmf_gain" },
        { "High-mid gain", 0, "eq_hmf_gain" },
        { "High gain", 0, "eq_hf_gain" },
        { "Low frequency", 0, "eq_lf_freq" },
        { "Low-mid frequency", 0, "eq_lmf_freq" },
        { "High-mid frequency", 0, "eq_hmf_freq" },
        { "High frequency", 0, "eq_hf_freq" },
        { "Low bell", 0, "eq_lf_bell" },
        { "High bell", 0, "eq_hf_bell" },
        { "EQ in", 0, "eq_in" },
        { "Comp threshold", 0, "comp_thr" },
        { "Comp ratio", 0, "comp_ratio" },
        { "Comp attack", 0, "comp_att" },
        { "Comp release", 0, "comp_rel" },
        { "Makeup", 0, "comp_makeup" },
        { "Auto makeup", 0, "comp_auto" },
        { "Compressor in", 0, "comp_in" },
        { "Fader", 0, "fader" },
        { nullptr, 0, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.title != nullptr ? c.title : "the panel") << " " << c.index);
        LcdFace face;

        // Each parameter at one end of its range, then at the other: two texts that differ.
        const auto setNormalised = [&face] (const char* id, float value)
        { face.processor.parameters.getParameter (id)->setValueNotifyingHost (value); };

        if (c.parameter != nullptr)
            setNormalised (c.parameter, 0.0f);

        face.tick (10.0);
        const auto dark = face.lcdPicture();

        juce::Point<float> at (4.0f, 4.0f);

        if (c.title != nullptr)
        {
            std::vector<juce::Component*> found;
            titled (*face.editor, c.title, found);
            ASSERT_GT (found.size(), c.index);
            at = face.centreOf (*found[c.index]);
        }

        face.press (at);
        face.tick (100.0);
        const auto touched = face.lcdPicture();

        if (c.parameter == nullptr)
        {
            EXPECT_TRUE (sameImages (touched, dark));
            face.release (at);
            continue;
        }

        EXPECT_FALSE (sameImages (touched, dark));

        // Another control's parameter moving changes nothing; this one's does.
        setNormalised (std::strcmp (c.parameter, "input") == 0 ? "lpf" : "input", 0.7f);
        face.tick (100.0);
        EXPECT_TRUE (sameImages (face.lcdPicture(), touched));
        setNormalised (c.parameter, 1.0f);
        face.tick (100.0);
        EXPECT_FALSE (sameImages (face.lcdPicture(), touched));

        // Held for 3 s, then released: lit for 2 s more.
        setNormalised (c.parameter, 0.0f);
        face.tick (3000.0);
        face.release (at);
        face.tick (1990.0);
        EXPECT_FALSE (sameImages (face.lcdPicture(), dark));
        face.tick (20.0);
        EXPECT_TRUE (sameImages (face.lcdPicture(), dark));
    }
}

// Stage 3's glitches come from the face's seed: the same seed glitches alike, another does not.
TEST (LcdReadout, TheFaceGlitchesFromItsSeed)
{
    const auto stageThree = [] (juce::int64 seed)
    {
        LcdFace face (seed);
        face.setParameter ("drive_in", 1.0f);
        face.setParameter ("drive_stage", 2.0f);
        std::vector<juce::Image> pictures;

        for (int i = 0; i < 60; ++i)
        {
            face.tick (1000.0 / 60.0);
            pictures.push_back (face.lcdPicture());
        }

        return pictures;
    };

    const auto same = [] (const std::vector<juce::Image>& a, const std::vector<juce::Image>& b)
    { return std::equal (a.begin(), a.end(), b.begin(), b.end(), sameImages); };

    const auto first = stageThree (1234);
    EXPECT_TRUE (same (first, stageThree (1234)));
    EXPECT_FALSE (same (first, stageThree (99)));

    int changes = 0;
    for (size_t i = 1; i < first.size(); ++i)
        changes += sameImages (first[i], first[i - 1]) ? 0 : 1;
    EXPECT_GT (changes, 2) << "the glass keeps glitching";
}
} // namespace
