/*
 * Draws the kit's controls. The constructor maps JUCE colour IDs to palette colours. Each drawing
 * override first tries the bundle's art (a knob filmstrip or rotating image, button and toggle
 * frames), and falls back to vector drawing in the palette when there is no bundle or no art, or
 * when the art fails to draw. The menu overrides parent pop-ups to the enclosing
 * AudioProcessorEditor and show combo lists from their first item when the whole list fits.
 */
#include "kit/LookAndFeel.h"

#include "kit/ArtDrawing.h"
#include "kit/Palette.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <cmath>

namespace ostrel
{
LookAndFeel::LookAndFeel()
{
    // Text boxes get no fill or outline, so a slider's value text sits straight on the face.
    const juce::Colour transparent { 0x00000000 };

    const std::pair<int, juce::Colour> scheme[] = {
        { juce::ResizableWindow::backgroundColourId, Palette::background },
        { juce::Slider::rotarySliderFillColourId, Palette::accent },
        { juce::Slider::rotarySliderOutlineColourId, Palette::copper },
        { juce::Slider::thumbColourId, Palette::text },
        { juce::Slider::textBoxTextColourId, Palette::text },
        { juce::Slider::textBoxBackgroundColourId, transparent },
        { juce::Slider::textBoxOutlineColourId, transparent },
        { juce::Label::textColourId, Palette::text },
        { juce::TextButton::buttonColourId, Palette::surface },
        { juce::TextButton::buttonOnColourId, Palette::accent },
        { juce::TextButton::textColourOffId, Palette::text },
        { juce::TextButton::textColourOnId, Palette::background },
        { juce::ToggleButton::textColourId, Palette::text },
        { juce::ToggleButton::tickColourId, Palette::accent },
        { juce::ComboBox::backgroundColourId, Palette::surface },
        { juce::ComboBox::textColourId, Palette::text },
        { juce::ComboBox::outlineColourId, Palette::outline },
        { juce::PopupMenu::backgroundColourId, Palette::surface },
        { juce::PopupMenu::textColourId, Palette::text },
        { juce::PopupMenu::highlightedBackgroundColourId, Palette::accent },
        { juce::PopupMenu::highlightedTextColourId, Palette::background },
    };

    for (const auto& [id, colour] : scheme)
        setColour (id, colour);
}

ArtEntry* LookAndFeel::findArt (const juce::String& name) const
{
    // With no bundle every lookup misses, which sends drawing to the vector fallbacks.
    return bundle != nullptr ? bundle->findArt (name) : nullptr;
}

//==============================================================================
void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                    float startAngle, float endAngle, juce::Slider& slider)
{
    // Leaves a 6 px margin on each side; jmax keeps a slider under 12 px from getting negative
    // sizes.
    const juce::Rectangle<float> area { static_cast<float> (x + 6), static_cast<float> (y + 6),
                                        static_cast<float> (juce::jmax (width - 12, 0)),
                                        static_cast<float> (juce::jmax (height - 12, 0)) };
    const float radius = 0.5f * juce::jmin (area.getWidth(), area.getHeight());
    // Maps position linearly: start 0 and end 5 with position 0.4 gives angle 2.
    const float angle = startAngle + position * (endAngle - startAngle);
    const bool enabled = slider.isEnabled();

    if (bundle != nullptr)
    {
        const auto property = slider.getProperties()[knobArtProperty];
        const auto name = property.isVoid() ? juce::String ("knob") : property.toString();

        if (auto* art = findArt (name))
        {
            const float scale = bundle->artScaleFor (g);
            int frames = 1;

            // The frame count comes from the config key "frames.<name>"; a missing key means one
            // rotating image, and counts below 1 are raised to 1.
            if (const auto value = bundle->config.get ("frames." + name); ! value.isVoid())
                frames = juce::jmax (1, static_cast<int> (value));

            juce::Rectangle<float> drawn;

            if (frames > 1)
            {
                // A filmstrip: the frame nearest the position, halves to even.
                const auto index = static_cast<int> (std::nearbyint (static_cast<float> (frames - 1) * position));

                if (art->drawFrame (g, area, scale, index, frames))
                    drawn = area;
            }
            else
            {
                // A single image rotates inside the largest centred square, so a non-square slider
                // does not stretch it.
                const float side = 2.0f * radius;
                const juce::Rectangle<float> square { area.getX() + 0.5f * (area.getWidth() - side),
                                                      area.getY() + 0.5f * (area.getHeight() - side), side, side };
                const auto& image = art->imageFor (scale);

                // Unless the side, the image and drawRotated's result all hold, drawn stays empty
                // and the vector knob is painted instead.
                if (side > 0.0f && image.isValid() && image.getWidth() >= 1
                    && art->drawRotated (g, square, scale, angle))
                    drawn = square;
            }

            if (! drawn.isEmpty())
            {
                if (! enabled)
                {
                    // A disabled knob is dimmed by a background wash (alpha 140 of 255) over just
                    // the region the art covered.
                    g.setColour (Palette::background.withAlpha (static_cast<juce::uint8> (140)));
                    g.fillRect (drawn);
                }

                return;
            }
        }
    }

    drawVectorKnob (g, area, position, startAngle, angle, endAngle, enabled);
}

// Every part needs a positive radius: a small knob loses its pointer and body before its arcs,
// and below about 1.5 px draws nothing at all instead of mirrored shapes.
void LookAndFeel::drawVectorKnob (juce::Graphics& g, juce::Rectangle<float> area, float position, float startAngle,
                                  float angle, float endAngle, bool enabled)
{
    const float radius = 0.5f * juce::jmin (area.getWidth(), area.getHeight());
    const float cx = area.getCentreX();
    const float cy = area.getCentreY();
    // The stroke is 14% of the radius but at least 3 px; arcRadius pulls the arc in by half a
    // stroke so it stays inside the area.
    const float lineWidth = juce::jmax (0.14f * radius, 3.0f);
    const float arcRadius = radius - 0.5f * lineWidth;

    // Written as a negated "greater than zero" test so that a NaN radius also returns.
    if (! (arcRadius > 0.0f))
        return;

    const juce::PathStrokeType stroke { lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };

    juce::Path background;
    background.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, startAngle, endAngle, true);
    g.setColour (enabled ? Palette::copper : Palette::outline);
    g.strokePath (background, stroke);

    // At position 0 the value arc would have no length, so it is skipped.
    if (position > 0.0f)
    {
        juce::Path value;
        value.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, startAngle, angle, true);
        g.setColour (enabled ? Palette::accent : Palette::textDim);
        g.strokePath (value, stroke);
    }

    // The body sits 1.4 strokes inside the arc: radius 50 gives a stroke of 7, an arc at 46.5 and
    // a body of 36.7.
    const float bodyRadius = arcRadius - 1.4f * lineWidth;

    if (! (bodyRadius > 0.0f))
        return;

    g.setColour (Palette::surface);
    g.fillEllipse (cx - bodyRadius, cy - bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius);
    g.setColour (Palette::outline);
    g.drawEllipse (cx - bodyRadius, cy - bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius, 1.5f);

    const float pointerWidth = juce::jmax (0.12f * bodyRadius, 3.0f);
    juce::Path pointer;
    // The pointer is built pointing up from the origin, starting 4 px inside the body's top and
    // 45% of the body radius long, then rotated by angle and moved to the centre.
    pointer.addRoundedRectangle (-0.5f * pointerWidth, 4.0f - bodyRadius, pointerWidth, 0.45f * bodyRadius,
                                 0.5f * pointerWidth);
    g.setColour (Palette::text);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (cx, cy));
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // Keeps the base text box and changes only its font and centring.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (plainFont (14.0f));
    label->setJustificationType (juce::Justification::centred);
    return label;
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                        bool down)
{
    // The 1 px inset keeps the outline stroke inside the button's bounds.
    const juce::Rectangle<float> area { 1.0f, 1.0f, static_cast<float> (juce::jmax (button.getWidth() - 2, 0)),
                                        static_cast<float> (juce::jmax (button.getHeight() - 2, 0)) };

    if (bundle != nullptr && hasImage (bundle->button))
    {
        const int frames = bundle->config.framesFor ("button", 2);
        // Frame 0 is up, frame 1 is down or toggled on, and frame 2 (used only when there are more
        // than two frames) is hover over an up button; a two-frame strip shows frame 0 when
        // hovered.
        int index = (down || button.getToggleState()) ? 1 : 0;

        if (frames > 2 && highlighted && index == 0)
            index = 2;

        // Clamps for strips with fewer frames than the state needs: a one-frame strip always uses
        // frame 0.
        index = juce::jmin (index, frames - 1);

        if (bundle->button->drawFrame (g, area, bundle->artScaleFor (g), index, frames))
            return;
    }

    // Toggled-on buttons use the accent. Pressing darkens by 0.2 and hovering brightens by 0.08,
    // and press wins over hover.
    auto colour = button.getToggleState() ? Palette::accent : Palette::surface;

    if (down)
        colour = colour.darker (0.2f);
    else if (highlighted)
        colour = colour.brighter (0.08f);

    g.setColour (colour);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (area, 6.0f, 1.0f);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto area = button.getLocalBounds().toFloat();

    if (bundle != nullptr && hasImage (bundle->toggle))
    {
        const int frames = bundle->config.framesFor ("toggle", 2);
        // Only two looks, off and on; a one-frame strip shows frame 0 for both.
        const int index = juce::jmin (button.getToggleState() ? 1 : 0, frames - 1);
        const float scale = bundle->artScaleFor (g);

        if (bundle->toggle->drawFrame (g, area, scale, index, frames))
        {
            // Hover is a faint text-coloured wash (alpha 20 of 255) over the art rather than a
            // frame of its own.
            if (highlighted && ! down)
            {
                g.setColour (Palette::text.withAlpha (static_cast<juce::uint8> (20)));
                g.fillRoundedRectangle (area, 4.0f);
            }

            // A face with a panel carries its captions in its art.
            if (! hasImage (bundle->panel))
            {
                // The caption takes the middle 40% of the height, 2 px in from each side.
                const juce::Rectangle<float> textArea { area.getX() + 2.0f, area.getY() + 0.3f * area.getHeight(),
                                                        juce::jmax (area.getWidth() - 4.0f, 0.0f),
                                                        juce::jmax (0.4f * area.getHeight(), 0.0f) };
                drawGlyphText (g, *bundle, button.getButtonText(), textArea, juce::Justification::centred, scale,
                               Palette::text);
            }

            return;
        }
    }

    // The caption turns to the background colour on the accent fill of a toggled-on button, so it
    // stays readable.
    drawButtonBackground (g, button, juce::Colours::transparentBlack, highlighted, down);
    g.setColour (button.getToggleState() ? Palette::background : Palette::text);
    g.setFont (plainFont (14.0f));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
juce::Component* LookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* parent = options.getParentComponent())
        return parent;

    if (auto* target = options.getTargetComponent())
    {
        // Without an explicit parent, the menu is parented to the enclosing editor, so it opens
        // inside the plug-in's component rather than as its own desktop window.
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (target))
            return editor;

        if (auto* editor = target->findParentComponentOfClass<juce::AudioProcessorEditor>())
            return editor;
    }

    return juce::LookAndFeel_V4::getParentComponentForMenuOptions (options);
}

juce::PopupMenu::Options LookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    auto options = juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label);

    if (auto* editor = box.findParentComponentOfClass<juce::AudioProcessorEditor>())
    {
        // Estimates the list height as the item count times the label height, plus both borders
        // and 8 px: 10 items at 24 px with a 2 px border gives 252.
        const int listHeight = box.getNumItems() * juce::jmax (label.getHeight(), 1)
                               + 2 * getPopupMenuBorderSizeWithOptions (options) + 8;

        // The whole list fits inside the editor: show it from its first item.
        if (editor->getHeight() - 32 >= listHeight)
            options = options.withItemThatMustBeVisible (0);
    }

    return options;
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    // Uses the font set on the label itself, such as the one createSliderTextBox gives.
    return label.getFont();
}
} // namespace ostrel
