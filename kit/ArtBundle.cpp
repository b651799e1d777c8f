/*
 * Looks up each of the kit's fixed-name pieces once, copies the configuration and keeps the store
 * for lookups by other names.
 */
#include "kit/ArtBundle.h"

namespace ostrel
{
ArtBundle::ArtBundle (const ArtStore& artStore)
    : knob (artStore.find ("knob")),
      toggle (artStore.find ("toggle")),
      button (artStore.find ("button")),
      lamp (artStore.find ("lamp")),
      bezel (artStore.find ("bezel")),
      glyphs (artStore.find ("glyphs")),
      panel (artStore.find ("panel")),
      lettering (artStore.find ("lettering")),
      selector (artStore.find ("selector")),
      config (artStore.config),
      store (&artStore)
{}

ArtEntry* ArtBundle::findArt (const juce::String& name) const
{
    // A default-built bundle has no store, so every lookup there gives null.
    return store != nullptr ? store->find (name) : nullptr;
}

float ArtBundle::artScaleFor (juce::Graphics& g) const
{
    return g.getInternalContext().getPhysicalPixelScaleFactor() * scale;
}
} // namespace ostrel
