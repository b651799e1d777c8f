/*
 * Checks how ConfigStack layers JSON documents. Each added document whose root is an object is
 * appended. A lookup by dotted path is answered by the newest document that holds a non-void,
 * non-null value at that path, and earlier documents answer otherwise. Typed readers for layout
 * rectangles, frame counts, glyph order, design size and knob range build on that lookup, and they
 * return the caller's fallback when a value is missing or malformed. Most tests share the
 * two-document stack built by layered().
 */
#include "kit/ConfigStack.h"

#include <gtest/gtest.h>

namespace
{
using ostrel::ConfigStack;

// addDocument takes a pointer and an int length, so the string's size is cast to int here.
void add (ConfigStack& stack, const std::string& json)
{
    stack.addDocument (json.data(), static_cast<int> (json.size()));
}

// Shared defaults first, then the face's own document, as the art store loads them.
ConfigStack layered()
{
    ConfigStack stack;
    add (stack, R"({ "frames": { "button": 2, "lamp": 3 },
                     "glyphs": { "order": "0123456789" },
                     "knob": { "startDegrees": -150, "endDegrees": 150 },
                     "shade": { "tone": "common" },
                     "layout": { "knobDrive": [1, 2, 3, 4], "onlyCommon": [5, 6, 7, 8] } })");
    // This document overrides frames.lamp and knobDrive and leaves frames.button and onlyCommon to
    // the first one. Its null shade.tone lets the earlier "common" show through.
    add (stack, R"({ "design": { "width": 634, "height": 840 },
                     "shade": { "tone": null },
                     "frames": { "lamp": 4 },
                     "layout": { "knobDrive": [175.22, 206.85, 84.86, 84.86],
                                 "content": [0, 0, 634, 840],
                                 "short": [1, 2, 3],
                                 "long": [1, 2, 3, 4, 5],
                                 "hub": [0, 0, 0, 0] },
                     "counts": { "zero": 0, "one": 1, "minus": -4, "fraction": 2.9 } })");
    return stack;
}

TEST (ConfigStack, LaterDocumentsWinPathByPath)
{
    const auto stack = layered();

    // Both values come through: 4 from the later document and 2 from the earlier one. The later
    // "frames" object does not hide the earlier one, because the merge happens per path.
    EXPECT_EQ (static_cast<int> (stack.get ("frames.lamp")), 4);
    EXPECT_EQ (static_cast<int> (stack.get ("frames.button")), 2);
    EXPECT_EQ (static_cast<int> (stack.get ("knob.startDegrees")), -150);
    EXPECT_EQ (static_cast<int> (stack.get ("design.width")), 634);
    EXPECT_EQ (stack.layoutRect ("onlyCommon", {}), juce::Rectangle<float> (5, 6, 7, 8));
    // Arrays are replaced whole, not element by element, so all four values come from the later
    // document.
    EXPECT_EQ (stack.layoutRect ("knobDrive", {}), juce::Rectangle<float> (175.22f, 206.85f, 84.86f, 84.86f));
}

TEST (ConfigStack, VoidAndNullFallThroughToEarlierDocuments)
{
    const auto stack = layered();

    // A null in the later document falls through just like an absent key.
    EXPECT_EQ (stack.get ("shade.tone").toString(), "common");
    EXPECT_TRUE (stack.get ("missing").isVoid());
    EXPECT_TRUE (stack.get ("frames.missing").isVoid());
    EXPECT_TRUE (stack.get ("Frames.lamp").isVoid()) << "names are case-sensitive";
}

TEST (ConfigStack, PathsThatCannotResolve)
{
    const auto stack = layered();

    // Empty tokens never match (and never make an empty juce::Identifier); arrays are not indexed.
    for (const char* path : { "frames..lamp", "frames.", ".frames", ".", "..", "layout.knobDrive.0", "frames.lamp.x" })
        EXPECT_TRUE (stack.get (path).isVoid()) << path;

    // The empty path resolves to the root of the newest document, compared by object identity
    // rather than by content.
    EXPECT_EQ (stack.get ("").getDynamicObject(), stack.documents.back().getDynamicObject())
        << "an empty path gives the last document whole";
}

TEST (ConfigStack, LayoutRectangles)
{
    const auto stack = layered();
    const juce::Rectangle<float> fallback { 9, 9, 9, 9 };

    // Three numbers are too few, so the fallback comes back. Five numbers are read as their first
    // four.
    EXPECT_EQ (stack.layoutRect ("short", fallback), fallback);
    EXPECT_EQ (stack.layoutRect ("long", fallback), juce::Rectangle<float> (1, 2, 3, 4));
    EXPECT_EQ (stack.layoutRect ("content", fallback), juce::Rectangle<float> (0, 0, 634, 840));
    EXPECT_EQ (stack.layoutRect ("missing", fallback), fallback);

    // hasLayoutRect tells a real all-zero rectangle apart from a missing entry.
    EXPECT_TRUE (stack.hasLayoutRect ("hub")) << "all zeros still count as a rectangle";
    EXPECT_TRUE (stack.hasLayoutRect ("long"));
    EXPECT_FALSE (stack.hasLayoutRect ("short"));
    EXPECT_FALSE (stack.hasLayoutRect ("missing"));
}

TEST (ConfigStack, FrameCountsAndTheirFallback)
{
    ConfigStack stack;
    add (stack, R"({ "frames": { "zero": 0, "one": 1, "minus": -4, "fraction": 2.9, "five": 5 } })");

    // Counts below one become 1 and fractions truncate: 0 and -4 give 1, and 2.9 gives 2. The
    // fallback 7 is never reached for a present value.
    const std::pair<const char*, int> cases[] = {
        { "zero", 1 }, { "one", 1 }, { "minus", 1 }, { "fraction", 2 }, { "five", 5 }
    };

    for (const auto& [name, frames] : cases)
        EXPECT_EQ (stack.framesFor (name, 7), frames) << name;

    // A missing path returns fallback 0 as given, unlike stored values, which are raised to at
    // least 1.
    EXPECT_EQ (stack.framesFor ("missing", 0), 0) << "a missing path returns the fallback as it is";
}

TEST (ConfigStack, GlyphOrderDesignSizeAndKnobRange)
{
    const auto stack = layered();

    // An empty stack has no entries, so glyphOrder and designSize return what they are given.
    EXPECT_EQ (stack.glyphOrder ("fallback"), "0123456789");
    EXPECT_EQ (ConfigStack().glyphOrder ("fallback"), "fallback");

    EXPECT_EQ (stack.designSize (1, 2), juce::Point<int> (634, 840));
    EXPECT_EQ (ConfigStack().designSize (1, 2), juce::Point<int> (1, 2));

    const auto range = stack.knobDegrees ({ 0.5f, 1.0f });
    // Degrees become radians: 150 × π / 180 ≈ 2.6179938, and -150 gives the negative.
    EXPECT_FLOAT_EQ (range.getStart(), -2.6179938f);
    EXPECT_FLOAT_EQ (range.getEnd(), 2.6179938f);

    ConfigStack reversed;
    add (reversed, R"({ "knob": { "startDegrees": 150, "endDegrees": -150 } })");
    EXPECT_FLOAT_EQ (reversed.knobDegrees ({}).getStart(), 2.6179938f);
    // With the start above the end, the range is empty, because juce::Range raises an end below
    // the start up to the start.
    EXPECT_TRUE (reversed.knobDegrees ({}).isEmpty());

    ConfigStack half;
    add (half, R"({ "knob": { "startDegrees": 10 } })");
    // With only one of the two angles present, the fallback range comes back unchanged.
    EXPECT_EQ (half.knobDegrees ({ 0.5f, 1.0f }), juce::Range<float> (0.5f, 1.0f));
}

TEST (ConfigStack, DocumentsThatAreNotObjectsAreDropped)
{
    ConfigStack stack;
    add (stack, "{ not json");
    add (stack, "[1, 2, 3]");
    add (stack, "42");
    // A null pointer and a zero length are dropped, like text that is not JSON, an array or a bare
    // number. Only documents whose root is an object are kept.
    stack.addDocument (nullptr, 10);
    stack.addDocument ("{}", 0);
    EXPECT_TRUE (stack.documents.empty());

    // After the rejected inputs, a valid object still becomes the first document.
    add (stack, R"({ "a": 1 })");
    EXPECT_EQ (stack.documents.size(), 1u);
}
} // namespace
