/*
 * Answers dotted-path queries against a stack of parsed JSON objects. addDocument appends only
 * parses that yield an object. get walks the path through each document, newest first, and returns
 * the first value that is neither void nor undefined. The typed helpers prefix a section name,
 * convert the value and return the caller's fallback when nothing is found. Tokens are matched
 * only as object member names, so a path cannot index into an array.
 */
#include "kit/ConfigStack.h"

namespace ostrel
{
namespace
{
// Splits at every dot, keeping empty tokens so that "a..b", "a." and ".a" cannot match.
juce::StringArray splitPath (const juce::String& path)
{
    juce::StringArray tokens;

    // With no tokens, get returns the newest document itself.
    if (path.isEmpty())
        return tokens;

    int start = 0;

    for (;;)
    {
        const int dot = path.indexOfChar (start, '.');

        if (dot < 0)
        {
            tokens.add (path.substring (start));
            return tokens;
        }

        // "a..b" gives "a", "", "b", and findMember refuses the empty token, so that path fails in
        // every document.
        tokens.add (path.substring (start, dot));
        start = dot + 1;
    }
}

// The named member of an object; an empty name never matches (an empty juce::Identifier
// is not allowed), nor does anything on a value that is not an object.
const juce::var* findMember (const juce::var& value, const juce::String& name)
{
    if (name.isEmpty())
        return nullptr;

    auto* object = value.getDynamicObject();

    if (object == nullptr)
        return nullptr;

    // getVarPointer gives null for an absent property, which ends the walk in this document.
    return object->getProperties().getVarPointer (juce::Identifier (name));
}

bool isNothing (const juce::var& value)
{
    // Void and undefined both count as no value, so get passes over them to older documents.
    return value.isVoid() || value.isUndefined();
}

bool isRectangle (const juce::var& value)
{
    // Only the first four elements are read; any further ones are ignored.
    return value.isArray() && value.size() >= 4;
}

constexpr float radiansPerDegree = 0.017453292f;
} // namespace

void ConfigStack::addDocument (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return;

    auto parsed = juce::JSON::parse (juce::String::fromUTF8 (data, size));

    // A parse failure or a non-object root, such as a bare array, has no dynamic object and is not
    // kept.
    if (parsed.getDynamicObject() != nullptr)
        documents.push_back (std::move (parsed));
}

juce::var ConfigStack::get (const juce::String& path) const
{
    const auto tokens = splitPath (path);

    // Newest first, so a later document overrides an earlier one path by path.
    for (auto document = documents.rbegin(); document != documents.rend(); ++document)
    {
        const juce::var* current = &*document;

        for (const auto& token : tokens)
        {
            current = findMember (*current, token);

            // A missing member ends the search in this document only; the next older one is tried.
            if (current == nullptr)
                break;
        }

        if (current != nullptr && ! isNothing (*current))
            return *current;
    }

    return {};
}

juce::Rectangle<float> ConfigStack::layoutRect (const juce::String& name, juce::Rectangle<float> fallback) const
{
    const auto value = get ("layout." + name);

    if (! isRectangle (value))
        return fallback;

    // [10, 20, 100, 50] gives a rectangle at x 10, y 20 that is 100 wide and 50 high.
    return { static_cast<float> (value[0]), static_cast<float> (value[1]), static_cast<float> (value[2]),
             static_cast<float> (value[3]) };
}

bool ConfigStack::hasLayoutRect (const juce::String& name) const
{
    return isRectangle (get ("layout." + name));
}

int ConfigStack::framesFor (const juce::String& name, int fallback) const
{
    const auto value = get ("frames." + name);

    if (isNothing (value))
        return fallback;

    const int frames = static_cast<int> (value);
    // Zero, negatives and 1 all become 1, so the result is never below 1; 24 stays 24.
    return frames < 2 ? 1 : frames;
}

juce::String ConfigStack::glyphOrder (const juce::String& fallback) const
{
    const auto value = get ("glyphs.order");
    // A non-string value is turned into text by var::toString.
    return isNothing (value) ? fallback : value.toString();
}

juce::Range<float> ConfigStack::knobDegrees (juce::Range<float> fallback) const
{
    const auto start = get ("knob.startDegrees");
    const auto end = get ("knob.endDegrees");

    // Both ends must be present; one alone falls back for the whole range.
    if (isNothing (start) || isNothing (end))
        return fallback;

    // −135 and 135 degrees become about −2.356 and 2.356 radians.
    return { static_cast<float> (start) * radiansPerDegree, static_cast<float> (end) * radiansPerDegree };
}

juce::Point<int> ConfigStack::designSize (int fallbackWidth, int fallbackHeight) const
{
    const auto width = get ("design.width");
    const auto height = get ("design.height");

    if (isNothing (width) || isNothing (height))
        return { fallbackWidth, fallbackHeight };

    return { static_cast<int> (width), static_cast<int> (height) };
}
} // namespace ostrel
