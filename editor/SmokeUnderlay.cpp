#include "editor/SmokeUnderlay.h"

#include "editor/LayerCache.h"

// Takes a watched component's place in the window's paint, painting it just as JUCE would, and
// tells the underlay of every repaint that passes up through it, before letting it go on.
class SmokeUnderlay::RepaintWatch final : public juce::CachedComponentImage
{
public:
    RepaintWatch (juce::Component& component, SmokeUnderlay& underlayToTell)
        : owner (component),
          underlay (underlayToTell)
    {}

    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }

    bool invalidateAll() override
    {
        underlay.beneathChanged (owner.getBounds());
        return true;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        underlay.beneathChanged (area + owner.getPosition());
        return true;
    }

    // JUCE calls this when the component is hidden, which repaints around it, not through it.
    void releaseResources() override { underlay.beneathChanged (owner.getBounds()); }

private:
    juce::Component& owner;
    SmokeUnderlay& underlay;
};

SmokeUnderlay::SmokeUnderlay()
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    setWantsKeyboardFocus (false);
}

SmokeUnderlay::~SmokeUnderlay()
{
    // The watches tell this underlay: the components that outlive it lose theirs first.
    for (auto& component : watched)
        if (component != nullptr && dynamic_cast<RepaintWatch*> (component->getCachedComponentImage()) != nullptr)
            component->setCachedComponentImage (nullptr);
}

void SmokeUnderlay::cover (juce::Rectangle<int> area)
{
    const auto standing = isVisible() ? getBounds() : juce::Rectangle<int>();

    if (area == standing)
        return;

    // Standing somewhere, the underlay cuts the window's paint of everything it stands in: art
    // turned or scaled there is resampled from where the cuts leave it, a step apart from a
    // paint without them. The whole canvas is painted again when it comes, goes or moves.
    if (auto* canvas = getParentComponent())
        canvas->repaint();

    image = {};

    if (area.isEmpty())
    {
        setVisible (false);
        return;
    }

    setBounds (area);
    setVisible (true);
}

void SmokeUnderlay::beneathChanged (juce::Rectangle<int> area)
{
    if (image.isValid() && area.intersects (getBounds()))
        image = {};
}

void SmokeUnderlay::watchWhatIsBeneath()
{
    auto* canvas = getParentComponent();
    jassert (canvas != nullptr);

    for (auto* beneath : canvas->getChildren())
    {
        if (beneath == this)
            break;

        jassert (beneath->getCachedComponentImage() == nullptr);
        beneath->setCachedComponentImage (new RepaintWatch (*beneath, *this));
        watched.emplace_back (beneath);
    }
}

// As the window paints the canvas, less what stands over the underlay.
void SmokeUnderlay::paintBeneath (juce::Graphics& g)
{
    auto* canvas = getParentComponent();

    if (canvas == nullptr)
        return;

    canvas->paint (g);

    for (auto* beneath : canvas->getChildren())
    {
        if (beneath == this)
            break;

        juce::Graphics::ScopedSaveState saved (g);

        if (beneath->isVisible() && g.reduceClipRegion (beneath->getBounds()))
        {
            g.setOrigin (beneath->getPosition());
            beneath->paintEntireComponent (g, false);
        }
    }
}

void SmokeUnderlay::paint (juce::Graphics& g)
{
    const auto drawBeneath = [this] (juce::Graphics& target)
    {
        juce::Graphics::ScopedSaveState saved (target);
        target.reduceClipRegion (getLocalBounds());
        target.setOrigin (-getPosition());
        paintBeneath (target);
    };

    // Kept at the display's own pixels only, where copying it is exact.
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        drawBeneath (g);
        return;
    }

    if (! image.isValid())
    {
        juce::Image fresh (juce::Image::ARGB, getWidth(), getHeight(), true);
        {
            juce::Graphics layer (fresh);
            drawBeneath (layer);
        }
        image = LayerCache::withoutAlphaIfOpaque (fresh);
    }

    g.drawImageAt (image, 0, 0);
}
