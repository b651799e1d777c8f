#include "kit/Selector.h"

#include "kit/Palette.h"

namespace ostrel
{
Selector::Selector (const juce::String& title, int selectorMode) : juce::ComboBox (juce::String()), mode (selectorMode)
{
    setTitle (title);
    setDescription (title);
}

Selector::~Selector() = default;

void Selector::setArt (const ArtBundle* newBundle, const juce::String& newArtName)
{
    bundle = newBundle;
    artName = newArtName;

    // JUCE's own text would show through the art's captions.
    setColour (juce::ComboBox::textColourId, hasArt() ? juce::Colours::transparentBlack : Palette::text);
    repaint();
}

bool Selector::hasArt() const
{
    return bundle != nullptr && hasImage (bundle->findArt (artName));
}

void Selector::paint (juce::Graphics& g)
{
    if (hasArt())
    {
        const int frames = bundle->config.framesFor (artName, juce::jmax (1, getNumItems()));
        const int index = juce::jmin (juce::jmax (0, getSelectedItemIndex()), frames - 1);

        if (bundle->findArt (artName)->drawFrame (g, getLocalBounds().toFloat(), bundle->artScaleFor (g), index,
                                                  frames))
            return;
    }

    juce::ComboBox::paint (g);
}

void Selector::mouseDown (const juce::MouseEvent& e)
{
    const int count = getNumItems();

    if (mode != stepMode || count == 0)
    {
        juce::ComboBox::mouseDown (e);
        return;
    }

    // The right button is the way to the list here. JUCE's combo box ignores pop-up-menu
    // clicks, so it is handed the same press as a plain one and opens its list as usual.
    if (e.mods.isRightButtonDown())
    {
        const juce::MouseEvent plainPress { e.source,
                                            e.position,
                                            e.mods.withoutMouseButtons().withFlags (
                                                juce::ModifierKeys::leftButtonModifier),
                                            e.pressure,
                                            e.orientation,
                                            e.rotation,
                                            e.tiltX,
                                            e.tiltY,
                                            e.eventComponent,
                                            e.originalComponent,
                                            e.eventTime,
                                            e.mouseDownPosition,
                                            e.mouseDownTime,
                                            e.getNumberOfClicks(),
                                            e.mouseWasDraggedSinceMouseDown() };
        juce::ComboBox::mouseDown (plainPress);
        return;
    }

    // JUCE delivers clicks to disabled components too.
    if (isEnabled())
        setSelectedItemIndex ((getSelectedItemIndex() + 1) % count, juce::sendNotificationSync);
}
} // namespace ostrel
