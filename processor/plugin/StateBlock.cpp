#include "processor/plugin/StateBlock.h"

#include "processor/plugin/ParameterText.h"
#include "processor/plugin/StrictUtf8.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{
namespace
{
// The first four bytes of JUCE's binary XML block.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;

// A saved state nests two deep; anything much deeper is not ours.
constexpr int deepestStateNesting = 64;

// Whether the text after an "&" is a whole reference ending in ";" ("&amp;", "&#60;", "&#x3C;").
bool isWholeReference (const char* text, size_t length) noexcept
{
    for (size_t i = 0; i < std::min<size_t> (length, 16); ++i)
    {
        if (text[i] == ';')
            return i > 0;
        if (! juce::CharacterFunctions::isLetterOrDigit (text[i]) && text[i] != '#')
            return false;
    }
    return false;
}

// Whether XML text is safe to hand to JUCE's parser, which recurses once per nesting level and
// once per entity reference, loops for ever on text that follows a processing instruction inside
// an element, and reads past the end of a text cut off inside a reference. A state never holds a
// document type, comment or CDATA section ("<!"), nor a processing instruction ("<?") other than
// the declaration before its root, nor an unfinished reference, so such text is refused outright.
// Elements are counted without parsing ("<name" opens, "</" and "/>" close), which can only
// overestimate the nesting: a block nested deeper than any state would overflow the stack.
bool isParsableState (const char* text, size_t length) noexcept
{
    int depth = 0;
    bool inTag = false;
    bool rootOpened = false;
    char quote = 0;

    for (size_t i = 0; i < length; ++i)
    {
        const char c = text[i];
        const char next = i + 1 < length ? text[i + 1] : 0;

        // A state writes "<" inside a tag or a value as "&lt;"; a raw one there would leave
        // this count and the parser out of step.
        if ((quote != 0 || inTag) && c == '<')
            return false;
        if (c == '&' && ! isWholeReference (text + i + 1, length - i - 1))
            return false;

        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (inTag)
        {
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                inTag = false;
            else if (c == '/' && next == '>')
                depth = std::max (0, depth - 1);
        }
        else if (c == '<')
        {
            if (next == '!' || (next == '?' && rootOpened))
                return false;
            if (next == '/')
                depth = std::max (0, depth - 1);
            else if (next != '?')
            {
                inTag = rootOpened = true;
                if (++depth > deepestStateNesting)
                    return false;
            }
        }
    }
    return true;
}

// JUCE's parser takes a text cut short for a whole document, one with fewer parameters or none;
// a whole state ends by closing its root element.
bool isWholeState (const juce::XmlElement& root, const juce::String& text)
{
    const auto end = text.trimEnd();
    const auto lastTag = end.fromLastOccurrenceOf ("<", true, false).removeCharacters (" \t\r\n");
    return lastTag == "</" + root.getTagName() + ">" || (root.getNumChildElements() == 0 && end.endsWith ("/>"));
}
} // namespace

std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes, const juce::String& rootTag)
{
    // JUCE's binary XML block: magic number, length of the text, the text, a zero byte.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return {};

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textLength <= 0)
        return {};

    // The text runs to its length or the end of the data, whichever comes first; its zero byte
    // lies inside when the length counts it or runs past the data. Zero bytes anywhere else, and
    // text that is not strict UTF-8 (overlong, surrogate, cut short), refuse the block: JUCE's
    // string copies overrun on overlong forms, and its parser reads past a character cut short.
    const auto* text = static_cast<const char*> (data) + 8;
    auto length = (size_t) std::min (sizeInBytes - 8, textLength);
    while (length > 0 && text[length - 1] == 0)
        --length;
    const auto xmlText = stringFromStrictUtf8 (text, length);
    if (! xmlText.has_value() || length == 0 || ! isParsableState (text, length))
        return {};

    // The root must be "STATE" exactly: JUCE's own tag check ignores case.
    auto xml = juce::parseXML (*xmlText);
    if (xml == nullptr || xml->getTagName() != rootTag || ! isWholeState (*xml, *xmlText))
        return {};

    // A parameter whose saved value is not a finite number is left out: it takes its default,
    // as a parameter missing from the block does. The others are written back as plain numbers,
    // which JUCE's own reading of them cannot overflow on.
    for (auto* param = xml->getFirstChildElement(); param != nullptr;)
    {
        auto* following = param->getNextElement();
        if (param->hasAttribute ("value"))
        {
            const double value = ParameterText::readNumber (param->getStringAttribute ("value"));
            if (std::isfinite (value))
                param->setAttribute ("value", value);
            else
                xml->removeChildElement (param, true);
        }
        param = following;
    }
    return xml;
}

} // namespace tarnwick
