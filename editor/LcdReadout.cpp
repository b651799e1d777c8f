/*
 * Decides what the console's LCD shows and draws it in design pixels. Touches and held presses
 * from the face, and keyboard changes to the focused control's value, pick a row of lcdRows;
 * updateLcd turns that row's parameter into a label, a value text and a lit flag, and repaints the
 * "lcd" rectangle only when something shown has changed. In stage-three mode it instead scrambles
 * the text into an LcdGlitch and schedules the next one through glitchDue. The 2 s expiry and the
 * glitch schedule are checked only when updateLcd runs. paint draws frame art, or a fixed
 * cracked-glass fallback, and then the dot-matrix text from the font table below.
 */
#include "editor/LcdReadout.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// Each glyph gives its character, its width in columns and seven rows of exactly that width, where
// '#' is a lit dot. drawDotMatrixText reads row[r][column] for column below width, so a row
// shorter than the width would read past its end.
const LcdGlyph lcdFont[] = {
    { '0', 5, { ".###.", "#...#", "#...#", "#.#.#", "#...#", "#...#", ".###." } },
    { '1', 5, { "..#..", "###..", "..#..", "..#..", "..#..", "..#..", "#####" } },
    { '2', 5, { "####.", "....#", "....#", ".###.", "#....", "#....", "#####" } },
    { '3', 5, { "#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###." } },
    { '4', 5, { "#..#.", "#..#.", "#..#.", "#####", "...#.", "...#.", "...#." } },
    { '5', 5, { "#####", "#....", "####.", "....#", "....#", "....#", "####." } },
    { '6', 5, { ".###.", "#....", "#....", "####.", "#...#", "#...#", ".###." } },
    { '7', 5, { "#####", "....#", "...#.", "..#..", "..#..", "..#..", "..#.." } },
    { '8', 5, { ".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###." } },
    { '9', 5, { ".###.", "#...#", "#...#", ".####", "....#", "....#", ".###." } },
    { '.', 2, { "..", "..", "..", "..", "..", "##", "##" } },
    { ':', 2, { "..", "##", "##", "..", "##", "##", ".." } },
    { '-', 4, { "....", "....", "....", "####", "....", "....", "...." } },
    { '+', 5, { ".....", "..#..", "..#..", "#####", "..#..", "..#..", "....." } },
    { '%', 5, { "##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##" } },
    { ' ', 2, { "..", "..", "..", "..", "..", "..", ".." } },
    { 'A', 5, { "..#..", ".#.#.", "#...#", "#...#", "#####", "#...#", "#...#" } },
    { 'B', 5, { "####.", "#...#", "#...#", "####.", "#...#", "#...#", "####." } },
    { 'C', 5, { ".####", "#....", "#....", "#....", "#....", "#....", ".####" } },
    { 'D', 5, { "####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####." } },
    { 'E', 5, { "#####", "#....", "#....", "####.", "#....", "#....", "#####" } },
    { 'F', 5, { "#####", "#....", "#....", "####.", "#....", "#....", "#...." } },
    { 'G', 5, { ".####", "#....", "#....", "#..##", "#...#", "#...#", ".###." } },
    { 'H', 5, { "#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#" } },
    { 'I', 3, { "###", ".#.", ".#.", ".#.", ".#.", ".#.", "###" } },
    { 'J', 5, { "..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.." } },
    { 'K', 5, { "#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#" } },
    { 'L', 5, { "#....", "#....", "#....", "#....", "#....", "#....", "#####" } },
    { 'M', 5, { "#...#", "##.##", "#.#.#", "#...#", "#...#", "#...#", "#...#" } },
    { 'N', 5, { "#...#", "#...#", "#..##", "#.#.#", "##..#", "#...#", "#...#" } },
    { 'O', 5, { ".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###." } },
    { 'P', 5, { "####.", "#...#", "#...#", "####.", "#....", "#....", "#...." } },
    { 'Q', 5, { ".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#" } },
    { 'R', 5, { "####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#" } },
    { 'S', 5, { ".####", "#....", "#....", ".###.", "....#", "....#", "####." } },
    { 'T', 5, { "#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.." } },
    { 'U', 5, { "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".####" } },
    { 'V', 5, { "#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.." } },
    { 'W', 5, { "#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", "#####" } },
    { 'X', 5, { "#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#" } },
    { 'Y', 5, { "#...#", "#...#", "#...#", ".####", "....#", "....#", "####." } },
    { 'Z', 5, { "#####", "....#", "...#.", "#####", ".#...", "#....", "#####" } },
};

// Glass colours of the fallback frame, used only when no frame art draws: lit, and dark.
const juce::Colour litBacklight { 0xffa8b878 };
const juce::Colour darkBacklight { 0xff66705a };

// The integer rectangle of four rounded numbers, for clipping in design space.
juce::Rectangle<int> roundedRect (float x, float y, float w, float h)
{
    // Each number is rounded on its own, so x 10.4 and w 20.6 give x 10 and w 21.
    return { juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (w), juce::roundToInt (h) };
}
} // namespace

// The characters a scramble draws from; each one has a glyph in lcdFont. Built once, on first use.
const juce::String& glitchAlphabet()
{
    static const juce::String alphabet ("0123456789.-+:%ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return alphabet;
}

// A linear search that returns the first match. It gives null for any character not in the table,
// lowercase included, which is why drawDotMatrixText upper-cases the text first.
const LcdGlyph* findLcdGlyph (juce::juce_wchar character)
{
    for (const auto& glyph : lcdFont)
        if (glyph.character == character)
            return &glyph;

    return nullptr;
}

//==============================================================================
LcdReadout::LcdReadout (const DesignSpace& designSpace, FaceClock& faceClock, juce::AudioProcessorValueTreeState& state,
                        std::vector<LcdRow> rows, juce::Random random)
    : design (designSpace),
      clock (faceClock),
      parameters (state),
      lcdRows (std::move (rows)),
      lcdRandom (random)
{
    // updateLcd falls back to the last row, so an empty list would index out of range.
    jassert (! lcdRows.empty());
}

void LcdReadout::touch (juce::Component* component, bool held, bool stageThree)
{
    // A component under no row gives -1, which touchLcdRow ignores.
    touchLcdRow (lcdRowFor (component), held, stageThree);
}

int LcdReadout::lcdRowFor (juce::Component* component) const
{
    // Walks up from the component through its parents, so a child of a row's component (a knob's
    // inner slider, say) maps to that row. The nearest ancestor wins, and among rows sharing one
    // component the lowest index does.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        for (size_t i = 0; i < lcdRows.size(); ++i)
            if (lcdRows[i].component == c)
                return static_cast<int> (i);

    return -1;
}

void LcdReadout::touchLcdRow (int row, bool held, bool stageThree)
{
    if (row < 0)
        return;

    lcdRow = row;
    lcdHeld = held;
    // The clock counts milliseconds; every LCD time is kept in seconds.
    lcdTouchTime = clock.nowMs() * 0.001;
    updateLcd (stageThree);
}

// The LCD shows the control under the hand while it is held and for 2 s after the last touch,
// else the fader, dark. A keyboard change of the focused control's value counts as a touch;
// moving the focus alone does not.
void LcdReadout::updateLcd (bool stageThree)
{
    const double now = clock.nowMs() * 0.001;
    auto& state = parameters;
    // The row of whatever holds the keyboard focus, or -1 when no row's component is at or above
    // it.
    const int focused = lcdRowFor (juce::Component::getCurrentlyFocusedComponent());

    if (focused >= 0)
    {
        if (auto* parameter = state.getParameter (lcdRows[static_cast<size_t> (focused)].paramID))
        {
            const float value = parameter->getValue();

            // Only a value change while the same row stays focused counts as a touch. For example,
            // tabbing to a knob at 0.5 just stores 0.5; an arrow key that takes it to 0.55 then
            // sets lcdRow and stamps the time.
            if (focused == focusRow && value != focusValue)
            {
                lcdRow = focused;
                lcdTouchTime = now;
            }

            focusValue = value;
        }
    }

    focusRow = focused;

    // Once no mouse button is down the hold ends, so the row then lasts 2 s from its last touch.
    if (! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        lcdHeld = false;

    // Example: touched at 10.0 s and released; at 11.5 s, 1.5 < 2 keeps the row lit, and at 12.0 s
    // the display falls back to the last row, dark.
    const bool explicitRow = lcdRow >= 0 && (lcdHeld || now - lcdTouchTime < 2.0);
    const auto& row = lcdRows[explicitRow ? static_cast<size_t> (lcdRow) : lcdRows.size() - 1];
    const juce::String rowLabel (row.label);
    juce::String value;

    if (auto* parameter = state.getParameter (row.paramID))
    {
        // The stage buttons read the stage's number, not the circuit's name.
        if (std::strcmp (row.paramID, "drive_stage") == 0)
            value = juce::String (juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())) + 1);
        else
            value = parameter->getCurrentValueAsText();
    }

    // Leaving stage three clears the label, so the comparison below is certain to differ and
    // repaint the plain text over the last glitch.
    if (! stageThree)
    {
        if (glitching)
        {
            glitching = false;
            label.clear();
        }

        // Repaints only on a visible change, with 1 design pixel of margin around the LCD.
        if (rowLabel != label || value != text || explicitRow != lcdLit)
        {
            label = rowLabel;
            text = value;
            lcdLit = explicitRow;
            design.repaintDesign (design.artRect ("lcd"), 1.0f);
        }
    }
    else if (! glitching || now >= glitchDue || explicitRow != lcdLit || value != text)
    {
        // In stage three a new scramble comes when glitching starts, when the due time has passed,
        // or at once when the lit state or the value changes.
        glitching = true;
        label = rowLabel;
        text = value;
        lcdLit = explicitRow;
        scrambleLcd (explicitRow, value, now);
        design.repaintDesign (design.artRect ("lcd"), 1.0f);
    }
}

bool LcdReadout::lcdBacklightOn() const noexcept
{
    // The shown lit state, as altered by the current glitch.
    return backlightOn (lcdLit, glitch());
}

// A flash lights the dark glass; a blackout darkens the lit one.
bool LcdReadout::backlightOn (bool lit, const LcdGlitch* glitch) noexcept
{
    if (glitch == nullptr)
        return lit;

    // No glitch: the lit state. A blackout is always off, a flash always on, and any other fault
    // keeps the lit state.
    return glitch->fault != LcdGlitch::blackout && (lit || glitch->fault == LcdGlitch::flash);
}

// A broken console's display: the value's own characters shuffled and partly replaced (or
// random junk on the idle row), now and then one of five faults, at uneven intervals that
// sometimes come in quick bursts.
void LcdReadout::scrambleLcd (bool explicitRow, const juce::String& value, double now)
{
    const auto& alphabet = glitchAlphabet();
    const int alphabetLength = alphabet.length();
    std::vector<juce::juce_wchar> chars;

    if (explicitRow)
    {
        // The lit row scrambles the value's own characters, upper-cased like the drawn text.
        for (const auto c : value.toUpperCase())
            chars.push_back (c);

        // Fisher–Yates: from the last index down to 1, each character swaps with one at a random
        // index from 0 to i, so every order is equally likely.
        for (int i = static_cast<int> (chars.size()) - 1; i >= 1; --i)
            std::swap (chars[static_cast<size_t> (i)], chars[static_cast<size_t> (lcdRandom.nextInt (i + 1))]);

        // Each character is then replaced from the alphabet with a 45% chance.
        for (auto& c : chars)
            if (lcdRandom.nextFloat() < 0.45f)
                c = alphabet[lcdRandom.nextInt (alphabetLength)];
    }
    else
    {
        // The idle row gets 3 to 8 characters (nextInt (6) gives 0 to 5), each a space with a 12%
        // chance.
        const int length = lcdRandom.nextInt (6) + 3;

        for (int i = 0; i < length; ++i)
            chars.push_back (lcdRandom.nextFloat() < 0.12f ? juce::juce_wchar (' ')
                                                           : alphabet[lcdRandom.nextInt (alphabetLength)]);
    }

    auto& glitch = currentGlitch;
    glitch.text.clear();
    for (const auto c : chars)
        glitch.text += juce::String::charToString (c);

    // Reset on every scramble so that a fault or column from the last glitch does not carry over.
    glitch.fault = LcdGlitch::plain;
    glitch.column = -1;

    // A fault comes 35% of the time, picked evenly among the five kinds.
    if (lcdRandom.nextFloat() < 0.35f)
    {
        switch (lcdRandom.nextInt (5))
        {
            case 0:
                glitch.fault = LcdGlitch::halfRows;
                glitch.topHalf = lcdRandom.nextBool();
                break;
            case 1:
            {
                glitch.fault = LcdGlitch::shifted;
                const float sign = lcdRandom.nextBool() ? 1.0f : -1.0f;
                // A sideways offset of 0.6 to 1.3 design pixels, in either direction.
                glitch.shift = sign * (lcdRandom.nextFloat() * 0.7f + 0.6f);
                break;
            }
            case 2: glitch.fault = LcdGlitch::flash; break;
            case 3: glitch.fault = LcdGlitch::blackout; break;
            default:
                glitch.fault = LcdGlitch::mirrored;
                // The index of the character drawn mirrored; std::max keeps nextInt's argument
                // positive when the text is empty.
                glitch.column = lcdRandom.nextInt (std::max (1, glitch.text.length()));
                break;
        }
    }

    double interval = 0.0;

    // Outside a burst there is a 25% chance of starting one: 2 to 6 further quick steps, the first
    // after 0.06 to 0.10 s. Otherwise the next step comes after 0.18 to 0.40 s.
    if (glitchBurst <= 0)
    {
        if (lcdRandom.nextFloat() < 0.25f)
        {
            glitchBurst = lcdRandom.nextInt (5) + 2;
            interval = lcdRandom.nextDouble() * 0.04 + 0.06;
        }
        else
        {
            interval = lcdRandom.nextDouble() * 0.22 + 0.18;
        }
    }
    else
    {
        // Inside a burst each step is 0.06 to 0.11 s apart and counts the burst down.
        --glitchBurst;
        interval = lcdRandom.nextDouble() * 0.05 + 0.06;
    }

    // A flash or a blackout is brief.
    if (glitch.fault == LcdGlitch::flash || glitch.fault == LcdGlitch::blackout)
        interval = std::min (interval, 0.09);

    // In seconds, on the same scale as now in updateLcd.
    glitchDue = now + interval;
}

//==============================================================================
void LcdReadout::paint (juce::Graphics& g) const
{
    // Nothing to do when the LCD lies wholly outside what is being painted.
    if (! design.isVisibleIn (g, design.artRect ("lcd")))
        return;

    const float imageScale = design.art().artScaleFor (g);
    const auto box = design.letterbox();

    juce::Graphics::ScopedSaveState saved (g);
    // From here on everything draws in design pixels: scaled by the design scale, then moved to
    // the letterbox's origin.
    g.addTransform (juce::AffineTransform::scale (design.scale())
                        .translated (static_cast<float> (box.getX()), static_cast<float> (box.getY())));

    const bool on = lcdBacklightOn();
    const auto area = design.artRect ("lcd");
    // The dim frame art is used while the backlight is off. Without it the lit frame is used, and
    // without any frame, or when its drawing fails, the fallback glass is drawn.
    auto* frame = design.artPiece (on ? "lcdFrame" : "lcdFrameDim");

    if (frame == nullptr)
        frame = design.artPiece ("lcdFrame");

    if (frame == nullptr || ! frame->drawArt (g, area, imageScale, juce::RectanglePlacement::stretchToFit))
        drawCrackedGlass (g, area, on ? litBacklight : darkBacklight);

    // The lit flag goes in unaltered; drawLcdText applies the glitch to it itself.
    drawLcdText (g, design.artRect ("lcdText"), text, lcdLit, glitch());
}

// The LCD's frame when its art is missing: a dark bezel with scratched rims around a glass with
// a crack in one corner, specks and a dead row. The same seed every time, so it never changes.
void LcdReadout::drawCrackedGlass (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour backlight)
{
    // A fixed seed makes every draw the same. The picture depends on the order and count of the
    // random calls below, so adding, removing or reordering one changes all that follows.
    juce::Random random (7378);
    const auto jitter = [&random] (float amount) { return (2.0f * random.nextFloat() - 1.0f) * amount; };
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // Each corner's y offset is drawn before its x offset.
    const auto corner = [&jitter] (float cx, float xAmount, float cy, float yAmount)
    {
        const float dy = jitter (yAmount);
        const float dx = jitter (xAmount);
        return juce::Point<float> (cx + dx, cy + dy);
    };

    juce::Path body;
    // A four-cornered bezel whose corners are jittered by up to 0.6 pixels, then rounded.
    body.startNewSubPath (corner (x, 0.5f, y, 0.5f));
    body.lineTo (corner (x + w, 0.5f, y, 0.6f));
    body.lineTo (corner (x + w, 0.6f, y + h, 0.5f));
    body.lineTo (corner (x, 0.6f, y + h, 0.5f));
    body.closeSubPath();
    body = body.createPathWithRoundedCorners (2.5f);
    g.setColour (juce::Colour (0xff23211d));
    g.fillPath (body);

    g.setColour (juce::Colours::white.withAlpha (0.16f));
    // Nine faint scratches, each 1.5 to 5.5 pixels long, lying along the top or the bottom rim.
    for (int i = 0; i < 9; ++i)
    {
        const bool top = random.nextBool();
        const float sx = random.nextFloat() * (w - 8.0f) + x + 2.0f;
        const float sy = top ? y + 0.8f + random.nextFloat() * 1.4f : y + h - 0.8f - random.nextFloat() * 1.4f;
        const float ey = sy + jitter (0.5f);
        const float ex = sx + 1.5f + random.nextFloat() * 4.0f;
        g.drawLine (sx, sy, ex, ey, 0.45f);
    }

    g.setColour (juce::Colour (0xff0d0c0a));
    g.strokePath (body, juce::PathStrokeType (0.9f));

    // The glass is inset 3 pixels inside the bezel and clamped to zero size in a small area.
    const juce::Rectangle<float> glass (x + 3.0f, y + 3.0f, std::max (0.0f, w - 6.0f), std::max (0.0f, h - 6.0f));
    g.setColour (backlight.darker (0.25f));
    g.fillRect (glass);
    g.setGradientFill (juce::ColourGradient (backlight.brighter (0.22f), glass.getX() + 0.3f * glass.getWidth(),
                                             glass.getY() + 0.5f * glass.getHeight() - 2.0f, backlight.darker (0.32f),
                                             glass.getRight() + 4.0f, glass.getBottom(), true));
    g.fillRect (glass);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillRect (glass.withHeight (0.45f * glass.getHeight()));

    // Seventy faint specks of 0.5 to 1.4 pixels scattered over the glass.
    for (int i = 0; i < 70; ++i)
    {
        const float size = random.nextFloat() * 0.9f + 0.5f;
        const float alpha = random.nextFloat() * 0.12f + 0.07f;
        const float cy = random.nextFloat() * glass.getHeight() + glass.getY();
        const float cx = random.nextFloat() * glass.getWidth() + glass.getX();
        g.setColour (juce::Colours::white.withAlpha (alpha));
        g.fillEllipse (cx, cy, size, size);
    }

    g.setColour (juce::Colours::black.withAlpha (0.22f));
    // The dead row: short dark dashes along the glass's bottom, each started 4 to 10 pixels after
    // the last one's start.
    for (float start = glass.getX() + 1.0f; start < glass.getRight() - 3.0f; start += random.nextFloat() * 6.0f + 4.0f)
        g.fillRect (start, glass.getBottom() - 1.6f, 2.0f + random.nextFloat() * 5.0f, 0.6f);

    // A jagged crack in the glass's top-left corner, drawn dark and then as a faint highlight
    // offset down and to the right.
    juce::Path crack;
    crack.startNewSubPath (glass.getX(), glass.getY() + 9.5f);
    crack.lineTo (glass.getX() + 3.5f, glass.getY() + 5.5f);
    crack.lineTo (glass.getX() + 4.5f, glass.getY() + 6.5f);
    crack.lineTo (glass.getX() + 8.5f, glass.getY());
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (crack, juce::PathStrokeType (0.55f));
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.strokePath (crack, juce::PathStrokeType (0.35f), juce::AffineTransform::translation (0.5f, 0.4f));

    // A 1-pixel shadow along the glass's top and left edges.
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillRect (glass.withHeight (1.0f));
    g.fillRect (glass.withWidth (1.0f));
}

// The text on the glass: the shown text, or while glitching the glitch's characters through its
// fault.
void LcdReadout::drawLcdText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool lit,
                              const LcdGlitch* glitch)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    juce::Graphics::ScopedSaveState saved (g);
    // The clip runs 1.5 pixels beyond the text area so that the glow around the edge dots is not
    // cut off.
    g.reduceClipRegion (roundedRect (x - 1.5f, y - 1.5f, std::max (0.0f, w + 3.0f), std::max (0.0f, h + 3.0f)));

    const bool on = backlightOn (lit, glitch);
    auto ink = on ? lcdInk : lcdDimInk.withMultipliedAlpha (0.55f);
    auto glow = lcdGlow.withMultipliedAlpha (on ? 0.3f : 0.1f);
    int mirrored = -1;

    if (glitch != nullptr)
    {
        switch (glitch->fault)
        {
            case LcdGlitch::halfRows:
                // Shows only the top 55% or the bottom 55% of the text; the two halves overlap by
                // 10% of the height.
                g.reduceClipRegion (
                    roundedRect (x - 1.5f, glitch->topHalf ? y : y + 0.45f * h, std::max (0.0f, w + 3.0f), 0.55f * h));
                break;
            case LcdGlitch::shifted: area = area.translated (glitch->shift, 0.0f); break;
            case LcdGlitch::flash:
                ink = lcdInk;
                glow = lcdGlow.withMultipliedAlpha (0.6f);
                break;
            // A blackout shows no text at all.
            case LcdGlitch::blackout: return;
            case LcdGlitch::mirrored: mirrored = glitch->column; break;
            case LcdGlitch::plain: break;
        }
    }

    // While glitching, the glitch's characters replace the shown text.
    drawDotMatrixText (g, glitch != nullptr ? glitch->text : text, area, ink, glow, mirrored);
}

// Right-aligned 5 x 7 dots with one blank column between glyphs, as large as the area allows.
// Each dot is a little wider than its pitch, so a row of lit dots reads as one bar.
void LcdReadout::drawDotMatrixText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                    juce::Colour ink, juce::Colour glow, int mirroredIndex)
{
    // Measures in dot columns: the sum of the glyph widths plus one blank column between each
    // pair. For "1.5", 5 + 2 + 5 = 12, plus 2 gaps, gives 14.
    const auto upper = text.toUpperCase();
    int found = 0, total = 0;

    for (const auto c : upper)
    {
        if (const auto* glyph = findLcdGlyph (c))
        {
            ++found;
            total += glyph->width;
        }
    }

    total += found - 1;

    // With no drawable glyph the total is -1, so there is nothing to draw.
    if (total <= 0)
        return;

    // The dot pitch is limited by both width and height; 7.4 rather than 7 leaves room above and
    // below. A 70 x 20 area with 14 columns gives min (5, 2.70) = 2.70.
    const float d = std::min (area.getWidth() / static_cast<float> (total), area.getHeight() / 7.4f);
    // The seven rows are centred vertically and the text is set against the right edge.
    const float top = area.getCentreY() - 3.5f * d;
    float left = area.getRight() - static_cast<float> (total) * d;
    juce::Path inkPath, glowPath;
    int index = 0;

    for (const auto c : upper)
    {
        if (const auto* glyph = findLcdGlyph (c))
        {
            for (int r = 0; r < 7; ++r)
            {
                for (int k = 0; k < glyph->width; ++k)
                {
                    // index counts every character, drawable or not, so it matches the glitch's
                    // column in its text. The mirrored glyph reads its columns in reverse but
                    // keeps its place.
                    const int column = index == mirroredIndex ? glyph->width - 1 - k : k;

                    if (glyph->rows[r][column] != '#')
                        continue;

                    const float dotX = left + static_cast<float> (k) * d;
                    const float dotY = top + static_cast<float> (r) * d;
                    // Ink is 1.3 pitches wide, so neighbouring lit dots run together, and 0.92
                    // tall, leaving a thin gap between rows.
                    inkPath.addRectangle (dotX, dotY + 0.04f * d, 1.3f * d, 0.92f * d);
                    // The glow is a larger rectangle spreading 0.35 pitch beyond each dot's left
                    // and top.
                    glowPath.addRectangle (dotX - 0.35f * d, dotY - 0.35f * d, 2.0f * d, 1.7f * d);
                }
            }

            left += static_cast<float> (glyph->width + 1) * d;
        }

        ++index;
    }

    // A fully transparent glow is skipped rather than filled.
    if (! glow.isTransparent())
    {
        g.setColour (glow);
        g.fillPath (glowPath);
    }

    // The ink goes on last, over its glow.
    g.setColour (ink);
    g.fillPath (inkPath);
}
