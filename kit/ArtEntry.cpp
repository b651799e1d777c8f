/*
 * Picks and lazily decodes one art piece's PNG bytes per scale. addScale records a byte pointer
 * and size in slot scale − 1 and raises maxScale. imageFor and imageAt choose a slot, and
 * decodedSlot turns its bytes into an image once and keeps it in that slot. Lookups that find
 * nothing return a reference to one shared, function-local empty image.
 */
#include "kit/ArtEntry.h"

#include "kit/PngDecode.h"

#include <cmath>

namespace ostrel
{
namespace
{
const juce::Image& emptyImage()
{
    // A function-local static, so the reference returned to callers outlives each call.
    static const juce::Image empty;
    return empty;
}

// The scale to look for first: ceil (s - 0.001) within 1 to 3. Clamped while still in
// floating point, so NaN (1x), infinities and huge scales never reach an int conversion.
int preferredScale (float scale)
{
    // The negated test also catches NaN, which compares false with everything.
    if (! (scale > 1.0f))
        return 1;

    // Subtracting 0.001 stops float noise from asking for a coarser-than-needed step up: 2.0004
    // gives ceil (1.9994) = 2, while 2.5 gives 3.
    const float wanted = std::ceil (scale - 0.001f);
    return wanted >= 3.0f ? 3 : juce::jmax (1, static_cast<int> (wanted));
}
} // namespace

const juce::Image& ArtEntry::decodedSlot (int index)
{
    auto& slot = slots[static_cast<size_t> (index)];

    // Decodes only when the slot has bytes and no image yet, and stores the result so later calls
    // skip decoding.
    if (! slot.image.isValid() && slot.data != nullptr)
        slot.image = decodePng (slot.data, static_cast<size_t> (slot.size));

    return slot.image;
}

const juce::Image& ArtEntry::imageFor (float scale)
{
    // maxScale stays 0 until addScale accepts some data, so zero means no slot has bytes.
    if (maxScale == 0)
        return emptyImage();

    // The slot index is scale − 1: scale 1.5 prefers 2, so slots 1 and 2 are searched upward
    // before slot 0.
    const int first = preferredScale (scale) - 1;

    for (int i = first; i < 3; ++i)
        if (slots[static_cast<size_t> (i)].data != nullptr)
            return decodedSlot (i);

    for (int i = first - 1; i >= 0; --i)
        if (slots[static_cast<size_t> (i)].data != nullptr)
            return decodedSlot (i);

    return emptyImage();
}

const juce::Image& ArtEntry::imageAt (int scale)
{
    if (scale < 1 || scale > 3)
        return emptyImage();

    return decodedSlot (scale - 1);
}

juce::Point<int> ArtEntry::nominalSize()
{
    if (maxScale == 0)
        return {};

    const auto& image = imageAt (maxScale);

    if (! image.isValid())
        return {};

    // A 300 x 120 image at scale 3 reports 100 x 40 design pixels.
    return { image.getWidth() / maxScale, image.getHeight() / maxScale };
}

void ArtEntry::addScale (int scale, const void* data, int size)
{
    if (scale < 1 || scale > 3 || data == nullptr || size <= 0)
        return;

    // A second call for the same scale replaces the bytes and drops any image decoded from the old
    // ones.
    slots[static_cast<size_t> (scale - 1)] = { data, size, {} };
    maxScale = juce::jmax (maxScale, scale);
}
} // namespace ostrel
