#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tarnwick
{
// Reads a saved state block (JUCE's binary XML: magic number, text length, text, zero byte)
// whose root element is `rootTag`, exactly. The text is checked before JUCE's parser sees it,
// since that parser can be crashed or hung by hostile input, and a block cut short is refused.
// Parameter values that are not finite numbers are left out, so they take their defaults.
// Returns null for a block that is refused.
std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes, const juce::String& rootTag);

} // namespace tarnwick
