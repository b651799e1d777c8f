#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace tarnwick
{
// Text from outside (a host, a saved state) becomes a juce::String only through these. JUCE's
// own check lets overlong forms through, and its string copies then write past the end of the
// buffer they sized for the shorter form, so the bytes are held to the standard first.

// Whether the bytes are well-formed UTF-8 in the strict sense: every character in its shortest
// form, no surrogate halves, nothing above U+10FFFF, no sequence cut short, and no zero byte.
bool isStrictUtf8 (const char* bytes, std::size_t size) noexcept;

// The text the bytes spell, or nothing when they are not strict UTF-8.
std::optional<juce::String> stringFromStrictUtf8 (const char* bytes, std::size_t size);

// The same for a text that ends at its zero byte; a null pointer is no text.
std::optional<juce::String> stringFromStrictUtf8 (const char* nulTerminated);

} // namespace tarnwick
