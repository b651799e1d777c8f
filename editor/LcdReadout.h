#pragma once

#include "editor/DesignSpace.h"
#include "editor/FaceClock.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// One control the LCD can show: the control, its parameter and the row's name. The component
// is the control itself, so an event on a knob's inner slider finds it by walking up.
struct LcdRow
{
    juce::Component* component;
    const char* paramID;
    const char* label;
};

// The glass and its dots: text on the lit glass, text on the dark glass, the glow around dots.
inline const juce::Colour lcdInk { 0xff075a4c };
inline const juce::Colour lcdDimInk { 0xff6fe8c8 };
inline const juce::Colour lcdGlow { 0xff3dffd0 };

// The characters a stage-3 glitch scrambles with.
const juce::String& glitchAlphabet();

// One glyph of the LCD's 5 x 7 dot-matrix font; "#" is a lit dot.
struct LcdGlyph
{
    juce::juce_wchar character;
    int width;
    const char* rows[7];
};

// The glyph of a character, null for one the font does not have.
const LcdGlyph* findLcdGlyph (juce::juce_wchar character);

// One frame of the broken display of stage 3: the scrambled characters and the fault, if any,
// that shows them.
struct LcdGlitch
{
    enum Fault
    {
        plain,
        halfRows, // only the top or the bottom rows of dots light
        shifted,  // the text slips sideways
        flash,    // the backlight flares on
        blackout, // the backlight and the text die
        mirrored  // one character is drawn back to front
    };

    juce::String text;
    Fault fault = plain;
    bool topHalf = true;
    float shift = 0.0f;
    int column = -1;
};

// The LCD readout under the fader: the value of the control under the hand while it is held and
// for 2 s after the last touch, else the fader's, dark. In stage 3 it glitches, drawing its
// chance from a random source of its own.
class LcdReadout
{
public:
    // The rows are the controls it can show; the last one is shown when nothing else is.
    LcdReadout (const DesignSpace& design, FaceClock& clock, juce::AudioProcessorValueTreeState& parameters,
                std::vector<LcdRow> rows, juce::Random random);

    // A press, drag, release or wheel step on a component: the row holding it is touched.
    void touch (juce::Component* component, bool held, bool stageThree);

    // The row of the control that is or holds the component, -1 for none.
    int lcdRowFor (juce::Component* component) const;
    void touchLcdRow (int row, bool held, bool stageThree);

    // One look at the touch, the keyboard focus and the values; repaints the glass if it changed.
    void updateLcd (bool stageThree);

    // Showing a touched control: it must be looked at again to go dark in time.
    bool isLit() const noexcept { return lcdLit; }
    bool lcdBacklightOn() const noexcept;
    const juce::String& shownLabel() const noexcept { return label; }
    const juce::String& shownText() const noexcept { return text; }

    // The glitch on the glass now, null outside stage 3, and when the next one is due, in seconds.
    const LcdGlitch* glitch() const noexcept { return glitching ? &currentGlitch : nullptr; }
    double nextGlitchTime() const noexcept { return glitchDue; }

    // The frame and the text, in the design space; nothing when the glass lies outside the clip.
    void paint (juce::Graphics& g) const;

    static bool backlightOn (bool lit, const LcdGlitch* glitch) noexcept;
    static void drawCrackedGlass (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour backlight);
    static void drawLcdText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool lit,
                             const LcdGlitch* glitch);
    static void drawDotMatrixText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                   juce::Colour ink, juce::Colour glow, int mirroredIndex);

private:
    void scrambleLcd (bool explicitRow, const juce::String& value, double now);

    const DesignSpace& design;
    FaceClock& clock;
    juce::AudioProcessorValueTreeState& parameters;
    const std::vector<LcdRow> lcdRows;

    int lcdRow = -1;
    bool lcdHeld = false;
    double lcdTouchTime = -100.0;
    int focusRow = -1;
    float focusValue = 0.0f;
    juce::String label, text;
    bool lcdLit = false;

    bool glitching = false;
    LcdGlitch currentGlitch;
    double glitchDue = 0.0;
    int glitchBurst = 0;
    juce::Random lcdRandom;

    JUCE_DECLARE_NON_COPYABLE (LcdReadout)
};
