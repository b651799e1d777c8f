/*
 * Paints a text button from the bundle's "button" strip. Whenever the art cannot be drawn, it
 * falls back to TextButton's own painting. paintArt picks the strip's frame from the pressed,
 * toggled and hover state. It then draws the caption: one frame of the "words" strip when setWords
 * gave a usable index and count, otherwise the button text in glyphs.
 */
#include "kit/ArtButton.h"

#include "kit/ArtDrawing.h"
#include "kit/Palette.h"

namespace ostrel
{
ArtButton::ArtButton (const juce::String& name) : juce::TextButton (name)
{
    // The name also serves as the accessible title and description.
    setTitle (name);
    setDescription (name);
}

ArtButton::~ArtButton() = default;

void ArtButton::setWords (int index, int count)
{
    wordsIndex = index;
    wordsCount = count;
    // Repainted because the caption's source has changed.
    repaint();
}

void ArtButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (! paintArt (g, highlighted, down))
        juce::TextButton::paintButton (g, highlighted, down);
}

// The frame: on when held or toggled, hover only when the strip has a third frame.
bool ArtButton::paintArt (juce::Graphics& g, bool highlighted, bool down)
{
    if (bundle == nullptr || ! hasImage (bundle->button))
        return false;

    const auto r = getLocalBounds().toFloat();
    const float scale = bundle->artScaleFor (g);
    // The frame count comes from the configuration, two when it names none.
    const int frames = bundle->config.framesFor ("button", 2);
    const bool on = down || getToggleState();
    int index = on ? 1 : 0;

    // With three frames, hovering an off button gives frame 2; with two frames it stays 0.
    if (frames > 2 && highlighted && ! on)
        index = 2;

    // A one-frame strip always shows frame 0.
    index = juce::jmin (index, frames - 1);

    // An undecodable strip draws nothing: the plain button stands in for it.
    if (! bundle->button->drawFrame (g, r, scale, index, frames))
        return false;

    if (wordsIndex >= 0 && wordsCount > 0)
    {
        auto* words = bundle->findArt ("words");

        // If the words frame cannot be drawn, the caption falls through to glyph text.
        if (hasImage (words) && words->drawFrame (g, r, scale, wordsIndex, wordsCount))
            return true;
    }

    // Trims 10% of the width and 30% of the height from each side: a 100 by 40 button gets an 80
    // by 16 caption.
    const auto textArea = r.reduced (0.1f * r.getWidth(), 0.3f * r.getHeight());
    // The colour is used only when there are no glyphs to draw with; a toggled button gets the
    // background colour.
    drawGlyphText (g, *bundle, getButtonText(), textArea, juce::Justification::centred, scale,
                   getToggleState() ? Palette::background : Palette::text);
    return true;
}
} // namespace ostrel
