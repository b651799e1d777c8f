/*
 * Draws the bar meter: setValue and setTick limit and store their input, then repaint. Paint draws
 * the frame (bezel art, a drawn box, or nothing when the face's panel holds it), then the fill,
 * then each visible tick.
 */
#include "kit/Lane.h"

#include <cmath>

namespace ostrel
{
namespace
{
// Limits to 0 to 1; not a number is no value at all and gives the fallback.
float unitValue (float v, float fallback)
{
    return std::isnan (v) ? fallback : juce::jlimit (0.0f, 1.0f, v);
}
} // namespace

Lane::Lane (const juce::String& title)
{
    setTitle (title);
    setInterceptsMouseClicks (true, false);
}

Lane::~Lane() = default;

void Lane::setValue (float newValue, const juce::String& spokenValue)
{
    // A NaN value keeps the current one, so the bar stays where it was.
    const float a = unitValue (newValue, value);

    // A spoken value always passes, so the description stays current; a move from 0.500 to 0.501
    // with no words is dropped.
    if (std::abs (a - value) < 0.002f && spokenValue.isEmpty())
        return;

    value = a;

    if (spokenValue.isNotEmpty())
        setDescription (getTitle() + ": " + spokenValue);

    repaint();
}

void Lane::setTick (int index, float position, juce::Colour tickColour, const juce::String& label)
{
    if (index < 0 || index >= numTicks)
        return;

    ticks[static_cast<size_t> (index)] = { unitValue (position, 0.0f), tickColour, label, true };
    repaint();
}

void Lane::clearTicks()
{
    ticks.fill ({});
    repaint();
}

void Lane::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat();
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    bool drewBezel = false;

    if (bundle != nullptr && hasImage (bundle->bezel) && ! r.isEmpty())
    {
        const auto& image = bundle->bezel->imageFor (bundle->artScaleFor (g));

        if (image.isValid())
        {
            g.drawImage (image, r, juce::RectanglePlacement::stretchToFit);
            drewBezel = true;
        }
    }

    // A face with a panel but no bezel carries the lane's box in its art.
    if (! drewBezel && (bundle == nullptr || ! hasImage (bundle->panel)))
    {
        g.setColour (Palette::background.darker (0.4f));
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (Palette::outline);
        g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.0f);
    }

    // The fill is inset by 22% of the height on every side, while ticks still span the full
    // height.
    const float inset = 0.22f * h;
    const float x0 = x + inset;
    const float y0 = y + inset;
    const float w0 = juce::jmax (0.0f, w - 2.0f * inset);
    const float h0 = juce::jmax (0.0f, h - 2.0f * inset);

    if (w0 <= 0.0f || h0 <= 0.0f)
        return;

    g.setColour (colour);

    if (bipolar)
    {
        const float centre = x0 + 0.5f * w0;
        // The fill runs from the centre: value 0.75 over w0 = 100 gives v = 25, a bar 25 wide
        // right of centre; 0.25 gives v = -25, a bar to its left.
        const float v = (value - 0.5f) * w0;
        g.fillRect (juce::jmin (centre + v, centre), y0, std::abs (v), h0);
    }
    else
    {
        g.fillRect (x0, y0, juce::jmax (0.0f, value * w0), h0);
    }

    for (const auto& tick : ticks)
    {
        if (! tick.visible)
            continue;

        g.setColour (tick.colour);
        // Each tick is 2 px wide and centred on its position.
        g.fillRect (x0 + w0 * tick.position - 1.0f, y, 2.0f, h);
    }
}

std::unique_ptr<juce::AccessibilityHandler> Lane::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}
} // namespace ostrel
