#pragma once

#include "kit/ArtStore.h"

namespace ostrel
{
// What a face and the kit's components draw with: the store, the pieces the kit's controls
// look for by fixed names, the configuration and the face's current design scale.
struct ArtBundle
{
    ArtBundle() = default;
    explicit ArtBundle (const ArtStore& artStore);

    // The store's piece of that name, null without a store.
    ArtEntry* findArt (const juce::String& name) const;

    // The scale to draw art at: the context's physical pixel scale times the design scale.
    float artScaleFor (juce::Graphics& g) const;

    ArtEntry* knob = nullptr;
    ArtEntry* toggle = nullptr;
    ArtEntry* button = nullptr;
    ArtEntry* lamp = nullptr;
    ArtEntry* bezel = nullptr;
    ArtEntry* glyphs = nullptr;
    ArtEntry* panel = nullptr;
    ArtEntry* lettering = nullptr;
    ArtEntry* selector = nullptr;
    ConfigStack config;
    const ArtStore* store = nullptr;
    float scale = 1.0f;
};

// Whether a piece is there with at least one image.
inline bool hasImage (const ArtEntry* entry)
{
    return entry != nullptr && entry->maxScale > 0;
}
} // namespace ostrel
