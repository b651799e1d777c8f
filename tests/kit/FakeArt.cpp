/*
 * Holds test resource tables in six static slots and serves each one through a plain lookup
 * function. A FakeArt claims the first free slot when built and resets it when destroyed.
 * lookupIn<Slot> has one instantiation per slot, so a function pointer with no context still
 * reaches its own table. addFile stores each file with a trailing zero byte and rebuilds the name
 * pointers, so source() must be read after the last add. The free functions make, encode, render
 * and compare images for the tests.
 */
#include "FakeArt.h"

#include <array>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace kittest
{
namespace
{
// The table's lookup is a plain function, so each fake table takes one of a few slots,
// each with a lookup function of its own.
struct Table
{
    bool used = false;
    std::map<std::string, juce::MemoryBlock> files;
    std::vector<std::string> names;
    // Point into the strings of names; rebuilt on every add because growing names may move those
    // strings.
    std::vector<const char*> namePointers;
    // Counts every call, including null and unknown names.
    int lookups = 0;
};

// At most six FakeArt objects can exist at once.
constexpr int numSlots = 6;
std::array<Table, numSlots> tables;

template <int Slot>
const char* lookupIn (const char* name, int& size)
{
    auto& table = tables[Slot];
    ++table.lookups;
    // A miss reports size 0 as well as null.
    size = 0;

    if (name == nullptr)
        return nullptr;

    const auto found = table.files.find (name);

    if (found == table.files.end())
        return nullptr;

    // Leaves out the zero byte added by addFile: a 5-byte text is stored as 6 bytes and reported
    // as 5.
    size = static_cast<int> (found->second.getSize()) - 1;
    return static_cast<const char*> (found->second.getData());
}

using Lookup = const char* (*) (const char*, int&);
// Entry i is lookupIn<i>, so lookupFunctions[slot] reads tables[slot].
const Lookup lookupFunctions[numSlots] = {
    lookupIn<0>, lookupIn<1>, lookupIn<2>, lookupIn<3>, lookupIn<4>, lookupIn<5>
};
} // namespace

FakeArt::FakeArt()
{
    for (int i = 0; i < numSlots; ++i)
    {
        if (! tables[static_cast<size_t> (i)].used)
        {
            slot = i;
            // A fresh Table clears the files and lookup count left by an earlier owner.
            tables[static_cast<size_t> (i)] = Table {};
            tables[static_cast<size_t> (i)].used = true;
            return;
        }
    }

    // Every slot is taken; slot stays -1.
    jassertfalse;
}

FakeArt::~FakeArt()
{
    if (slot >= 0)
        tables[static_cast<size_t> (slot)] = Table {};
}

void FakeArt::addFile (const std::string& name, const void* data, size_t size)
{
    auto& table = tables[static_cast<size_t> (slot)];
    juce::MemoryBlock bytes (data, size);
    bytes.append ("", 1); // the zero byte after every file

    // Replacing a file keeps its name once, at its first position.
    if (table.files.find (name) == table.files.end())
        table.names.push_back (name);

    table.files[name] = std::move (bytes);
    table.namePointers.clear();

    for (const auto& n : table.names)
        table.namePointers.push_back (n.c_str());
}

void FakeArt::addText (const std::string& name, const std::string& text)
{
    addFile (name, text.data(), text.size());
}

void FakeArt::addPng (const std::string& name, const juce::Image& image)
{
    const auto bytes = pngBytes (image);
    addFile (name, bytes.getData(), bytes.getSize());
}

ostrel::ArtSource FakeArt::source() const
{
    const auto& table = tables[static_cast<size_t> (slot)];
    // The pointers stay valid only until the next addFile or this object's destruction.
    return { table.namePointers.data(), static_cast<int> (table.namePointers.size()), lookupFunctions[slot] };
}

int FakeArt::lookups() const
{
    return tables[static_cast<size_t> (slot)].lookups;
}

//==============================================================================
juce::Image solidImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

juce::MemoryBlock pngBytes (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

juce::Image snapshot (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    // Each channel is checked on its own: with tolerance 3, red 200 against 203 passes and 204
    // fails.
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

int countPixels (const juce::Image& image, juce::Colour colour, int tolerance)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (near (image.getPixelAt (x, y), colour, tolerance))
                ++count;

    return count;
}

void pumpMessages()
{
    // Dispatches until the call returns false.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {}
}
} // namespace kittest
