/*
 * Runs a letterboxed plug-in editor. The constructor takes the shared art store cache, builds the
 * bundle from the store for its source, and wires up the look-and-feel, logo badge and keyboard
 * helpers. resized pushes the current design scale into the bundle, places the badge and hands the
 * content rectangle to layoutContent. paint draws either the panel art layers or a plain text
 * header. Every rectangle is mapped through letterbox and designScale, so layout rectangles from
 * JSON are in design pixels.
 */
#include "kit/EditorBase.h"

#include "kit/ArtDrawing.h"
#include "kit/Palette.h"
#include "kit/ProductInfo.h"

#include <cmath>

namespace ostrel
{
namespace
{
// Passed by setupResizable as the largest width and height, both to the editor's limits and to the
// LV2 host window.
constexpr int maximumSide = 6000;
// In design pixels, shared by the fallback content rectangle and the plain header so that the two
// line up.
constexpr float headerHeight = 30.0f;
constexpr float headerMargin = 12.0f;
} // namespace

// storeCache is declared before artBundle, so it already exists when artBundle is built from its
// store; reordering those members would dereference an empty pointer.
EditorBase::EditorBase (juce::AudioProcessor& owner, const ArtSource& source, int width, int height)
    : juce::AudioProcessorEditor (owner),
      storeCache (acquireArtStoreCache()),
      artBundle (*storeCache->get (source)),
      logoBadge (ProductInfo::maker()),
      designWidth (width),
      designHeight (height)
{
    // The bundle is set before the look-and-feel is installed, so anything it draws already sees
    // the art.
    lookAndFeel.bundle = &artBundle;
    setLookAndFeel (&lookAndFeel);

    logoBadge.bundle = &artBundle;
    logoBadge.setTitle (ProductInfo::maker());
    logoBadge.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logoBadge.onClick = [this] { showAboutPanel(); };
    // addChildComponent leaves the badge hidden; resized shows it only when the bundle has "logo"
    // art.
    addChildComponent (logoBadge);

    setOpaque (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    focusKeeper = std::make_unique<KeyboardFocusKeeper> (*this);
    // The standalone app's window is its own: its keys are all the face's.
    if (owner.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        hostKeys = std::make_unique<HostKeys> (*this);
}

// With no table, the cache maps the null names pointer to one empty store, so the editor uses the
// plain header and the default layout.
EditorBase::EditorBase (juce::AudioProcessor& owner, int width, int height)
    : EditorBase (owner, ArtSource { nullptr, 0, nullptr }, width, height)
{}

EditorBase::~EditorBase()
{
    // The helpers created with a reference to this editor are released first, while the editor is
    // still whole.
    hostKeys.reset();
    focusKeeper.reset();
    hostWindow.reset();
    // Components must not keep a pointer to a look-and-feel that is being destroyed, and the
    // member lookAndFeel goes with this object.
    setLookAndFeel (nullptr);
}

void EditorBase::timerCallback()
{
    stopTimer();
}

void EditorBase::layoutContent (juce::Rectangle<int>) {}

//==============================================================================
juce::Rectangle<int> EditorBase::letterbox() const
{
    const auto bounds = getLocalBounds();

    // With no design size, the whole window is used.
    if (designWidth <= 0 || designHeight <= 0)
        return bounds;

    // Window 1000 x 600 with design 500 x 200: fit = min (2, 3) = 2, giving a 1000 x 400 box at y
    // 100.
    const float fit = juce::jmin (static_cast<float> (bounds.getWidth()) / static_cast<float> (designWidth),
                                  static_cast<float> (bounds.getHeight()) / static_cast<float> (designHeight));
    const int width = juce::roundToInt (fit * static_cast<float> (designWidth));
    const int height = juce::roundToInt (fit * static_cast<float> (designHeight));

    // Each half is rounded down on its own, so an odd leftover pixel falls to the right or the
    // bottom.
    return { bounds.getX() + bounds.getWidth() / 2 - width / 2, bounds.getY() + bounds.getHeight() / 2 - height / 2,
             width, height };
}

float EditorBase::designScale() const
{
    if (designWidth < 1)
        return 1.0f;

    // Uses the rounded letterbox width, so the scale matches the drawn box; it is 2.0 in the
    // example above.
    return static_cast<float> (letterbox().getWidth()) / static_cast<float> (designWidth);
}

juce::Rectangle<int> EditorBase::screenRect (const juce::String& name, juce::Rectangle<float> fallback) const
{
    const auto r = artBundle.config.layoutRect (name, fallback);
    const auto box = letterbox();
    const float s = designScale();

    // Each edge is scaled and rounded separately: (10, 20, 100, 50) at scale 2 in a box at (0,
    // 100) becomes (20, 140, 200, 100).
    return { box.getX() + juce::roundToInt (r.getX() * s), box.getY() + juce::roundToInt (r.getY() * s),
             juce::roundToInt (r.getWidth() * s), juce::roundToInt (r.getHeight() * s) };
}

juce::Rectangle<int> EditorBase::contentRect() const
{
    if (hasImage (artBundle.panel) || artBundle.config.hasLayoutRect ("content"))
    {
        const auto w = static_cast<float> (designWidth);
        const auto h = static_cast<float> (designHeight);
        // The default for design 500 x 200 is (12, 30, 476, 158): below the header and inset by
        // the margin on the other three sides.
        return screenRect ("content",
                           { headerMargin, headerHeight, w - 2.0f * headerMargin, h - headerHeight - headerMargin });
    }

    // Below the fallback header, inset by its margin.
    const float s = designScale();
    const int header = juce::roundToInt (headerHeight * s);
    const int margin = juce::roundToInt (headerMargin * s);
    const auto below = letterbox().withTrimmedTop (header);

    // Clamped so that a window smaller than the insets gives an empty rectangle rather than a
    // negative size.
    return { below.getX() + margin, below.getY() + margin, juce::jmax (0, below.getWidth() - 2 * margin),
             juce::jmax (0, below.getHeight() - 2 * margin) };
}

juce::Rectangle<int> EditorBase::logoRect() const
{
    // Only panel art together with a "logo" layout uses the JSON rectangle. Otherwise a 24-pixel
    // square sits 12 design pixels from the right edge and 3 from the top; with design width 500
    // its x is 464 × s.
    if (hasImage (artBundle.panel) && artBundle.config.hasLayoutRect ("logo"))
        return screenRect ("logo", {});

    const auto box = letterbox();
    const float s = designScale();
    const int side = juce::roundToInt (24.0f * s);

    return { box.getX() + juce::roundToInt (static_cast<float> (designWidth - 12 - 24) * s),
             box.getY() + juce::roundToInt (3.0f * s), side, side };
}

//==============================================================================
void EditorBase::resized()
{
    // Updated before anything else here, so every layout below works at the new scale.
    artBundle.scale = designScale();

    if (aboutPanel != nullptr)
        aboutPanel->setBounds (getLocalBounds());

    if (artBundle.findArt ("logo") != nullptr)
    {
        logoBadge.setBounds (logoRect());
        logoBadge.setVisible (true);
    }
    else
    {
        logoBadge.setVisible (false);
    }

    // The face lays out last, after the badge is placed; the LV2 host window then follows the new
    // size.
    layoutContent (contentRect());

    if (hostWindow != nullptr)
        hostWindow->editorResized();
}

void EditorBase::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();
    // Each helper that exists is told that the editor has a new place in the component tree.
    if (hostWindow != nullptr)
        hostWindow->editorMoved();
    if (focusKeeper != nullptr)
        focusKeeper->editorMoved();
    if (hostKeys != nullptr)
        hostKeys->editorMoved();
}

namespace
{
// Tab and Shift+Tab go round the face's controls; no control takes the keyboard by default, for a
// click on the panel or for the window gaining the focus (KeyboardFocusKeeper).
struct NoDefaultFocusTraverser : juce::KeyboardFocusTraverser
{
    juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
};
} // namespace

std::unique_ptr<juce::ComponentTraverser> EditorBase::createKeyboardFocusTraverser()
{
    return std::make_unique<NoDefaultFocusTraverser>();
}

void EditorBase::paint (juce::Graphics& g)
{
    // The area outside the letterbox keeps this colour unless a backdrop covers it.
    g.fillAll (Palette::background);

    const auto box = letterbox();

    if (hasImage (artBundle.panel))
    {
        const float scale = artBundle.artScaleFor (g);
        paintBackdrop (g);

        if (box.getWidth() > 0 && box.getHeight() > 0)
        {
            // The panel is drawn before the lettering, so the lettering lies on top; both are
            // stretched over the whole letterbox.
            for (auto* layer : { artBundle.panel, artBundle.lettering })
            {
                if (! hasImage (layer))
                    continue;

                const auto& image = layer->imageFor (scale);

                if (image.isValid())
                    g.drawImage (image, box.toFloat(), juce::RectanglePlacement::stretchToFit);
            }
        }

        // With panel art, the plain header below is never drawn.
        return;
    }

    // No panel art: a plain header with the product's name and version.
    const float s = designScale();
    // The header is clamped to the box height, so a very short window does not draw text below the
    // box.
    const int header = juce::jlimit (0, box.getHeight(), juce::roundToInt (headerHeight * s));
    const int margin = juce::roundToInt (headerMargin * s);
    int textX = box.getX() + margin;
    int textWidth = juce::jmax (0, box.getWidth() - 2 * margin);

    g.setColour (Palette::text);
    g.setFont (boldFont (16.0f * s));
    g.drawText (ProductInfo::name(), textX, box.getY(), textWidth, header, juce::Justification::centredLeft, true);

    // With the badge shown, the version text ends 6 design pixels left of it. textX is pulled left
    // as well when the badge sits left of the margin, so the width never goes negative.
    if (logoBadge.isVisible())
    {
        const int right = logoBadge.getX() - juce::roundToInt (6.0f * s);
        textX = juce::jmin (textX, right);
        textWidth = right - textX;
    }

    g.setColour (Palette::textDim);
    g.setFont (plainFont (12.0f * s));
    g.drawText ("v" + ProductInfo::version(), textX, box.getY(), textWidth, header, juce::Justification::centredRight,
                true);

    g.setColour (Palette::outline);
    // A one-pixel rule under the header, as wide as the version text's area.
    g.fillRect (textX, box.getY() + header, textWidth, 1);
}

// Tiles the "backdrop" piece behind the letterbox and darkens only the corners that lie outside
// the letterbox's circumscribed circle.
void EditorBase::paintBackdrop (juce::Graphics& g)
{
    auto* backdrop = artBundle.findArt ("backdrop");

    if (backdrop == nullptr)
        return;

    const auto& image = backdrop->imageFor (artBundle.artScaleFor (g));

    if (! image.isValid())
        return;

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setTiledImageFill (image, 0, 0, 1.0f);
        g.fillAll();
    }

    const auto box = letterbox();
    const auto bounds = getLocalBounds().toFloat();
    const float letterboxRadius = 0.5f
                                  * std::hypot (static_cast<float> (box.getWidth()),
                                                static_cast<float> (box.getHeight()));
    const float boundsRadius = 0.5f * std::hypot (bounds.getWidth(), bounds.getHeight());

    // No vignette when the letterbox nearly fills the window. With 1000 x 600 and a 1000 x 400
    // box, the half-diagonals are about 583.1 and 538.5; 538.5 × 1.02 ≈ 549.3 is smaller, so the
    // vignette is drawn.
    if (letterboxRadius * 1.02f >= boundsRadius)
        return;

    const auto centre = bounds.getCentre();
    // A radial gradient from clear at the centre to the dark colour at the window's half-diagonal.
    juce::ColourGradient vignette { juce::Colours::transparentBlack, centre, juce::Colour (0x4d000000),
                                    centre.translated (boundsRadius, 0.0f), true };
    // A clear stop at the letterbox's radius (≈ 0.924 in the example) keeps everything inside that
    // circle undarkened. The clamp keeps the stop strictly between the two ends.
    vignette.addColour (juce::jlimit (0.001, 0.999, static_cast<double> (letterboxRadius / boundsRadius)),
                        juce::Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.fillAll();
}

void EditorBase::setupResizable()
{
    setResizable (true, true);
    // The lower limit is the design size, so the window never shrinks below it.
    setResizeLimits (designWidth, designHeight, maximumSide, maximumSide);

    // JUCE's LV2 client embeds the editor in a wrapper whose window it marks as fixed-size.
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_LV2 && hostWindow == nullptr)
        hostWindow = std::make_unique<EmbeddedHostWindow> (*this, designWidth, designHeight, maximumSide);
    setSize (designWidth, designHeight);
}

void EditorBase::showAboutPanel()
{
    if (aboutPanel == nullptr)
    {
        // Created on first use and kept afterwards; resized keeps it covering the editor.
        aboutPanel = std::make_unique<AboutPanel>();
        addChildComponent (*aboutPanel);
    }

    aboutPanel->setBounds (getLocalBounds());
    aboutPanel->setVisible (true);
    // Raised above the face and given the keyboard focus.
    aboutPanel->toFront (true);
}
} // namespace ostrel
