#pragma once

// Small resource tables made inside a test: PNG images encoded with JUCE, JSON documents as
// strings, handed to the kit as an ArtSource the way a face hands over its generated table.

#include "kit/ArtSource.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <string>
#include <vector>

namespace kittest
{
class FakeArt
{
public:
    FakeArt();
    ~FakeArt();

    // Adds a file under its identifier name ("knob1x_png", "art_json").
    void addFile (const std::string& name, const void* data, size_t size);
    void addText (const std::string& name, const std::string& text);
    void addPng (const std::string& name, const juce::Image& image);

    // Names, count and lookup of this table; add every file before asking for it.
    ostrel::ArtSource source() const;

    // How many times the table's lookup has been called.
    int lookups() const;

private:
    int slot = -1;

    JUCE_DECLARE_NON_COPYABLE (FakeArt)
};

// An image of one colour.
juce::Image solidImage (int width, int height, juce::Colour colour);

// The bytes of an image as a PNG file.
juce::MemoryBlock pngBytes (const juce::Image& image);

// Renders a component alone, at its own size and the given scale.
juce::Image snapshot (juce::Component& component, float scale = 1.0f);

// Whether two colours are the same within a small difference per channel.
bool near (juce::Colour a, juce::Colour b, int tolerance = 3);

// The number of pixels of an image close to a colour.
int countPixels (const juce::Image& image, juce::Colour colour, int tolerance = 3);

// Runs the messages that are waiting, such as a button's posted click.
void pumpMessages();
} // namespace kittest
