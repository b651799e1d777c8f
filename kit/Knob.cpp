/*
 * A rotary knob tied to a parameter through JUCE's slider attachment, with a label above it and a
 * value window that shows the slider's formatted value while the pointer is over it. bindArt
 * chooses the look: with knob art the text box goes, the label shows only when there is no panel
 * art, the value window is enabled if asked for, and the art's configured angles become the
 * slider's rotary range. Without knob art the label and text box come back and the value window
 * stays hidden. Value changes and mouse entry both refresh the window through updateValueWindow.
 */
#include "kit/Knob.h"

#include "kit/ArtDrawing.h"
#include "kit/LookAndFeel.h"
#include "kit/Palette.h"

#include <cmath>

namespace ostrel
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

// Shifts a rotary range by whole turns so that it starts within the first turn, as JUCE's
// slider requires, and keeps it to one turn so that its end stays below the slider's 4 pi.
juce::Range<float> wrappedRotaryRange (juce::Range<float> range)
{
    float start = range.getStart();
    float end = range.getEnd();

    if (start < 0.0f || start >= twoPi)
    {
        // For example, start -1 and end 5 give a shift of one negative turn (about -6.283), so the
        // range becomes about 5.283 to 11.283.
        const float shift = std::floor (start / twoPi) * twoPi;
        start -= shift;
        end -= shift;

        // Huge angles lose their fraction of a turn in single precision.
        if (! (start >= 0.0f && start < twoPi))
        {
            start = std::fmod (start, twoPi);
            start = start < 0.0f ? start + twoPi : start;
            // Adding a turn to a tiny negative remainder can round up to exactly two pi, which
            // counts as zero.
            start = start < twoPi ? start : 0.0f;
            end = start + range.getLength();
        }
    }

    // The end is capped by three limits. Start 1 and end 10 give 7.283, one turn on from the
    // start; the last limit is the largest float below 4 pi.
    return { start, juce::jmin (end, start + twoPi, std::nextafter (2.0f * twoPi, 0.0f)) };
}
} // namespace

//==============================================================================
ValueWindow::ValueWindow (const juce::String& title)
{
    setTitle (title);
    setInterceptsMouseClicks (true, false);
}

ValueWindow::~ValueWindow() = default;

void ValueWindow::show (const juce::String& newText, const juce::String& spoken)
{
    const auto description = getTitle() + ": " + spoken;

    // An unchanged text and description send no accessibility event and cause no repaint.
    if (newText == text && description == getDescription())
        return;

    text = newText;
    setDescription (description);

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);

    repaint();
}

void ValueWindow::setText (const juce::String& newText, const juce::String& spokenText)
{
    // With no spoken text given, the shown text is spoken.
    show (newText, spokenText.isNotEmpty() ? spokenText : newText);
}

void ValueWindow::setDimmed (bool shouldBeDimmed)
{
    if (dimmed == shouldBeDimmed)
        return;

    dimmed = shouldBeDimmed;
    repaint();
}

void ValueWindow::paint (juce::Graphics& g)
{
    static const ArtBundle noArt;
    const auto& art = bundle != nullptr ? *bundle : noArt;
    const auto r = getLocalBounds().toFloat();
    // Without a bundle the art is drawn at scale 1.
    const float scale = bundle != nullptr ? bundle->artScaleFor (g) : 1.0f;

    bool drewBezel = false;

    if (hasImage (art.bezel) && ! r.isEmpty())
    {
        const auto& image = art.bezel->imageFor (scale);

        if (image.isValid())
        {
            g.drawImage (image, r, juce::RectanglePlacement::stretchToFit);
            drewBezel = true;
        }
    }

    // A face with a panel but no bezel art gets no box: its art carries the window.
    if (! drewBezel && ! hasImage (art.panel))
    {
        g.setColour (Palette::background.darker (0.4f));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (Palette::outline);
        g.drawRoundedRectangle (r.reduced (0.5f).withSize (juce::jmax (0.0f, r.getWidth() - 1.0f),
                                                           juce::jmax (0.0f, r.getHeight() - 1.0f)),
                                4.0f, 1.0f);
    }

    if (text.isNotEmpty())
    {
        // The text keeps 6% of the width clear on each side and takes textHeight's share of the
        // height, centred vertically; a window 100 wide loses 6 pixels on each side.
        const auto textArea = r.reduced (0.06f * r.getWidth(), 0.5f * (1.0f - textHeight) * r.getHeight());
        drawGlyphText (g, art, text, textArea, juce::Justification::centred, scale,
                       dimmed ? Palette::textDim : Palette::text);
    }
}

std::unique_ptr<juce::AccessibilityHandler> ValueWindow::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

//==============================================================================
Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& paramID, const juce::String& labelText)
    : valueWindow ("Value")
{
    // An unknown parameter ID leaves the slider unattached.
    if (auto* parameter = state.getParameter (paramID))
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, state.undoManager);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    showTextBox();
    slider.setTitle (labelText);
    slider.setDescription (labelText);
    addAndMakeVisible (slider);

    label.setText (labelText, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (plainFont (14.0f));
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    valueWindow.setTitle (labelText);
    valueWindow.setInterceptsMouseClicks (false, false);
    addChildComponent (valueWindow);

    // Listening to the slider's children as well keeps enter and exit events coming while the
    // pointer crosses the text box or other child parts.
    slider.addMouseListener (this, true);
    slider.onValueChange = [this] { updateValueWindow(); };
}

Knob::~Knob()
{
    slider.removeMouseListener (this);
}

void Knob::showTextBox()
{
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 18);
}

void Knob::resized()
{
    auto b = getLocalBounds();

    if (label.isVisible())
        label.setBounds (b.removeFromTop (juce::jmin (18, b.getHeight())));

    slider.setBounds (b);

    const auto w = static_cast<float> (b.getWidth());
    const auto h = static_cast<float> (b.getHeight());
    const auto x = static_cast<float> (b.getX());
    const auto y = static_cast<float> (b.getY());

    // The window is 62% of the knob area's width and 24% of its height, centred across and pushed
    // 22% of the height below centre: a 100 by 100 area at the origin gives x 19, y 60, 62 by 24.
    valueWindow.setBounds (juce::roundToInt (x + (w - 0.62f * w) / 2.0f),
                           juce::roundToInt (y + (h - 0.24f * h) / 2.0f + 0.22f * h), juce::roundToInt (0.62f * w),
                           juce::roundToInt (0.24f * h));
}

void Knob::bindArt (const ArtBundle& artBundle, const juce::String& artName)
{
    bundle = &artBundle;
    slider.getProperties().set (LookAndFeel::knobArtProperty, artName);
    valueWindow.bundle = &artBundle;
    valueWindow.repaint();

    if (hasKnobArt())
    {
        label.setVisible (! hasImage (artBundle.panel));
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        valueWindowEnabled = wantsValueWindow;

        const auto current = slider.getRotaryParameters();
        // The fallback never ends before it starts.
        const juce::Range<float> fallback { current.startAngleRadians,
                                            juce::jmax (current.endAngleRadians, current.startAngleRadians) };
        const auto range = artBundle.config.knobDegrees (fallback);

        // Non-finite angles in the configuration leave the range as it was.
        if (std::isfinite (range.getStart()) && std::isfinite (range.getEnd()))
        {
            const auto wrapped = wrappedRotaryRange (range);

            // Only a range of positive length is applied; an empty one keeps the old angles.
            if (wrapped.getStart() < wrapped.getEnd())
                slider.setRotaryParameters (wrapped.getStart(), wrapped.getEnd(), true);
        }
    }
    else
    {
        label.setVisible (true);
        showTextBox();
        valueWindowEnabled = false;
        valueWindow.setVisible (false);
    }

    // The label's visibility may have changed, so the layout is redone.
    resized();
    repaint();
}

void Knob::setShowsValueWindow (bool show)
{
    wantsValueWindow = show;

    // The wish is stored either way, so a later bindArt with knob art can enable the window.
    if (show && hasKnobArt())
    {
        valueWindowEnabled = true;
    }
    else
    {
        valueWindowEnabled = false;
        valueWindow.setVisible (false);
    }
}

void Knob::setShowsLabel (bool show)
{
    label.setVisible (show);
    resized();
}

bool Knob::hasKnobArt() const
{
    if (bundle == nullptr)
        return false;

    const auto property = slider.getProperties()[LookAndFeel::knobArtProperty];
    // A slider with no art name set looks up art named "knob".
    return bundle->findArt (property.isVoid() ? juce::String ("knob") : property.toString()) != nullptr;
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    if (! valueWindowEnabled)
        return;

    updateValueWindow();
    valueWindow.setVisible (true);
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    // Moving onto the slider's children, or dragging, keeps the window shown.
    if (! isMouseOverOrDragging (true))
        valueWindow.setVisible (false);
}

void Knob::updateValueWindow()
{
    if (! valueWindowEnabled)
        return;

    // The value window shows the same text the slider's text box would.
    const auto text = slider.getTextFromValue (slider.getValue());
    valueWindow.show (text, text);
}
} // namespace ostrel
