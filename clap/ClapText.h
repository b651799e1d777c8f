#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

// Copies a text into one of the host's fixed-size fields, always terminated.
inline void copyText (const juce::String& text, char* destination, std::size_t capacity)
{
    if (capacity == 0)
        return;
    // Cut at a character boundary, never inside a UTF-8 sequence.
    const auto bytes = (std::size_t) text.getNumBytesAsUTF8();
    std::size_t length = std::min (bytes, capacity - 1);
    const char* utf8 = text.toRawUTF8();
    while (length > 0 && length < bytes && (utf8[length] & 0xc0) == 0x80)
        --length;
    std::memcpy (destination, utf8, length);
    destination[length] = '\0';
}
