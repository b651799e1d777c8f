/*
 * Draws the indicator lamp and keeps its spoken description in step with its state: setState
 * stores both and announces a change, and paint draws a frame of the lamp strip or a palette disc
 * with a halo.
 */
#include "kit/Lamp.h"

#include "kit/Palette.h"

namespace ostrel
{
Lamp::Lamp (const juce::String& title)
{
    setTitle (title);
    setDescription (title + ": off");
    setInterceptsMouseClicks (false, false);
}

Lamp::~Lamp() = default;

void Lamp::setState (int newState, const juce::String& spokenState)
{
    // State and description are both compared, so new words for an unchanged state still update
    // and announce, while an identical call does nothing.
    const auto description = getTitle() + ": " + (spokenState.isNotEmpty() ? spokenState : juce::String ("off"));

    if (newState == state && description == getDescription())
        return;

    state = newState;
    setDescription (description);

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);

    repaint();
}

void Lamp::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat();
    // Unknown states share look 3, which is then clamped to the strip's last frame: with three
    // frames, state 7 draws frame 2.
    const int look = (state >= 0 && state <= 2) ? state : 3;

    if (bundle != nullptr && hasImage (bundle->lamp))
    {
        const int frames = bundle->config.framesFor ("lamp", 3);

        if (bundle->lamp->drawFrame (g, r, bundle->artScaleFor (g), juce::jmin (frames - 1, look), frames))
            return;
    }

    const float d = juce::jmin (r.getWidth(), r.getHeight());
    const auto square = r.withSizeKeepingCentre (d, d);
    // The disc takes 76% of the centred square, and the halo adds 0.14·d on each side, so d = 20
    // gives a 15.2 disc inside a 20.8 halo.
    const float diameter = juce::jmax (0.0f, 0.76f * d);
    const auto disc = square.withSizeKeepingCentre (diameter, diameter);

    const auto colour = state == 0   ? Palette::outline
                        : state == 1 ? Palette::amber
                        : state == 2 ? Palette::green
                                     : Palette::accent;

    g.setColour (colour);
    g.fillEllipse (disc);

    if (state != 0)
    {
        g.setColour (colour.withAlpha (0.25f));
        g.fillEllipse (disc.expanded (0.14f * d));
    }

    g.setColour (Palette::background.withAlpha (0.6f));
    g.drawEllipse (disc, juce::jmax (1.0f, 0.06f * d));
}

std::unique_ptr<juce::AccessibilityHandler> Lamp::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}
} // namespace ostrel
