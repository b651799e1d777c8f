#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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
