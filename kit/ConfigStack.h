#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

namespace ostrel
{
// A face's JSON documents layered on top of each other, answering dotted paths such as
// "layout.knobDrive" or "knob.startDegrees". The last document that holds a value for the
// whole path wins; documents are never merged. Copies share the parsed documents.
class ConfigStack
{
public:
    // Parses UTF-8 JSON and keeps it when it is an object; anything else is dropped.
    void addDocument (const char* data, int size);

    // The value at the path in the last document that has one, void when none has.
    juce::var get (const juce::String& path) const;

    juce::Rectangle<float> layoutRect (const juce::String& name, juce::Rectangle<float> fallback) const;
    bool hasLayoutRect (const juce::String& name) const;
    int framesFor (const juce::String& name, int fallback) const;
    juce::String glyphOrder (const juce::String& fallback) const;

    // The knob's rotary range in radians, from "knob.startDegrees" and "knob.endDegrees".
    juce::Range<float> knobDegrees (juce::Range<float> fallback) const;

    // Width and height from "design.width" and "design.height".
    juce::Point<int> designSize (int fallbackWidth, int fallbackHeight) const;

    std::vector<juce::var> documents;
};
} // namespace ostrel
