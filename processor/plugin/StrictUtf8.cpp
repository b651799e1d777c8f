#include "processor/plugin/StrictUtf8.h"

#include <climits>
#include <cstring>

namespace tarnwick
{
// The well-formed byte sequences of the Unicode standard: a lead byte fixes the sequence's
// length and the range its second byte may take; every later byte is a plain continuation
// (80..BF). The narrowed second-byte ranges after E0 and F0 rule out overlong forms, after ED
// the surrogates, after F4 everything past U+10FFFF; C0, C1 and F5..FF never lead.
bool isStrictUtf8 (const char* bytes, std::size_t size) noexcept
{
    if (bytes == nullptr)
        return size == 0;

    const auto* text = reinterpret_cast<const unsigned char*> (bytes);
    for (std::size_t i = 0; i < size;)
    {
        const unsigned lead = text[i];
        if (lead == 0)
            return false;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t length = 0;
        unsigned low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
            length = 3;
        else if (lead >= 0xf0 && lead <= 0xf4)
            length = 4;
        else
            return false;

        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
        else if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;

        if (size - i < length || text[i + 1] < low || text[i + 1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((text[i + k] & 0xc0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

std::optional<juce::String> stringFromStrictUtf8 (const char* bytes, std::size_t size)
{
    if (size > (std::size_t) INT_MAX || ! isStrictUtf8 (bytes, size))
        return std::nullopt;
    return juce::String::fromUTF8 (bytes, (int) size);
}

std::optional<juce::String> stringFromStrictUtf8 (const char* nulTerminated)
{
    if (nulTerminated == nullptr)
        return std::nullopt;
    return stringFromStrictUtf8 (nulTerminated, std::strlen (nulTerminated));
}

} // namespace tarnwick
