/*
 * Paints the about panel's logo badge and builds the about panel itself. The badge draws the
 * bundle's "logo" piece at the context's physical pixel scale times the bundle's scale. It adds a
 * faint hover glow and a focus ring over the same ellipse. The panel is an opaque, fixed-size
 * column of three labels and two buttons. The web button passes the product's address to
 * openAddress, and Close only hides the panel.
 */
#include "kit/ArtDrawing.h"
#include "kit/EditorBase.h"
#include "kit/Palette.h"
#include "kit/ProductInfo.h"

namespace ostrel
{
EditorBase::LogoBadge::LogoBadge (const juce::String& name) : juce::Button (name) {}

EditorBase::LogoBadge::~LogoBadge() = default;

// The logo shrinks while pressed and glows faintly under the mouse; a ring shows keyboard focus.
void EditorBase::LogoBadge::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Without a bundle or a "logo" piece the badge paints nothing at all, not even the focus ring.
    if (bundle == nullptr)
        return;

    auto* logo = bundle->findArt ("logo");

    if (logo == nullptr)
        return;

    auto r = getLocalBounds().toFloat();

    if (down)
    {
        // The inset is taken from the width for both axes, e.g. a 50 px badge is inset 2 px and
        // drawn at 46 by 46; jmax keeps a tiny badge from going negative.
        const float inset = 0.04f * r.getWidth();
        r = { r.getX() + inset, r.getY() + inset, juce::jmax (0.0f, r.getWidth() - 2.0f * inset),
              juce::jmax (0.0f, r.getHeight() - 2.0f * inset) };
    }

    if (! r.isEmpty())
    {
        // This is the same product artScaleFor gives, so the image is chosen for the physical
        // pixels.
        const auto& image = logo->imageFor (g.getInternalContext().getPhysicalPixelScaleFactor() * bundle->scale);

        if (image.isValid())
            g.drawImage (image, r, juce::RectanglePlacement::stretchToFit);
    }

    // The glow fills the same, possibly shrunk, rectangle as the logo, and only while the button
    // is not held.
    if (highlighted && ! down)
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillEllipse (r);
    }

    if (hasKeyboardFocus (false))
    {
        g.setColour (Palette::accent);
        // Inset 1 px so the 1.5 px stroke stays inside the bounds.
        g.drawEllipse ({ r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax (0.0f, r.getWidth() - 2.0f),
                         juce::jmax (0.0f, r.getHeight() - 2.0f) },
                       1.5f);
    }
}

//==============================================================================
EditorBase::AboutPanel::AboutPanel()
    : openAddress ([] (const juce::URL& address) { address.launchInDefaultBrowser(); }),
      webButton (ProductInfo::websiteText()),
      closeButton ("Close")
{
    setOpaque (true);
    setLookAndFeel (&lookAndFeel);

    // Each row refers to the member label it sets, so one loop styles all three.
    const struct
    {
        juce::Label& label;
        juce::String text;
        juce::Font font;
        juce::Colour colour;
    } labels[] = {
        { titleLabel, ProductInfo::name(), boldFont (26.0f), Palette::text },
        { versionLabel, "Version " + ProductInfo::version(), plainFont (13.0f), Palette::textDim },
        { makerLabel, "Free, from " + ProductInfo::maker() + ".", plainFont (14.0f), Palette::textDim },
    };

    for (const auto& row : labels)
    {
        row.label.setText (row.text, juce::dontSendNotification);
        row.label.setFont (row.font);
        row.label.setColour (juce::Label::textColourId, row.colour);
        row.label.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (row.label);
    }

    // openAddress is set in the initialiser to launch the default browser.
    webButton.onClick = [this] { openAddress (juce::URL (ProductInfo::website())); };
    // Close only hides the panel; the component stays alive for its owner to show again.
    closeButton.onClick = [this] { setVisible (false); };
    webButton.setTitle ("Open " + ProductInfo::websiteText());
    addAndMakeVisible (webButton);
    addAndMakeVisible (closeButton);
}

EditorBase::AboutPanel::~AboutPanel()
{
    // Detached before the members go, so no child is left pointing at the panel's own lookAndFeel.
    setLookAndFeel (nullptr);
}

void EditorBase::AboutPanel::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
    g.setColour (Palette::copper);
    // A copper strip 3 px tall along the top; jmin keeps it inside a panel shorter than that.
    g.fillRect (getLocalBounds().withHeight (juce::jmin (3, getHeight())));
}

// A column of fixed pixel size in the middle of the panel; it does not follow the design scale.
void EditorBase::AboutPanel::resized()
{
    const auto b = getLocalBounds();
    // At least 12 px of margin each side, capped at 300 px: a 400 px panel gives width 300 at x
    // 50.
    const int width = juce::jmin (b.getWidth() - 24, 300);
    const int x = b.getX() + (b.getWidth() - width) / 2;
    // 166 is the column's height: 38 + 28 + 28, a 12 px gap, 28, a 4 px gap, 28; a 300 px panel
    // starts it at 67.
    const int top = b.getY() + (b.getHeight() - 166) / 2;

    titleLabel.setBounds (x, top, width, 38);
    versionLabel.setBounds (x, top + 38, width, 28);
    makerLabel.setBounds (x, top + 66, width, 28);
    webButton.setBounds (x, top + 106, width, 28);
    closeButton.setBounds (x, top + 138, width, 28);
}
} // namespace ostrel
