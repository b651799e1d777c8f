#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>

namespace ostrel
{
// One art piece at up to three scales. The PNG bytes stay in the resource table; each scale is
// decoded the first time it is asked for and kept for the entry's lifetime.
class ArtEntry
{
public:
    struct Slot
    {
        const void* data = nullptr;
        int size = 0;
        juce::Image image;
    };

    // The best image for a drawing scale: the smallest scale at least as fine, else the finest
    // present. A shared empty image when the entry has none.
    const juce::Image& imageFor (float scale);

    // The image of exactly that scale (1 to 3); invalid when that scale has no data.
    const juce::Image& imageAt (int scale);

    // The piece's size in design pixels, taken from its finest image.
    juce::Point<int> nominalSize();

    void addScale (int scale, const void* data, int size);

    // Drawing; each reports whether it drew, so the caller can draw its vector form instead.
    bool drawArt (juce::Graphics& g, juce::Rectangle<float> area, float scale, juce::RectanglePlacement placement);
    bool drawFrame (juce::Graphics& g, juce::Rectangle<float> area, float scale, int index, int frames);
    bool drawRotated (juce::Graphics& g, juce::Rectangle<float> area, float scale, float angleRadians);

    std::array<Slot, 3> slots;
    int maxScale = 0;

private:
    const juce::Image& decodedSlot (int index);
};
} // namespace ostrel
