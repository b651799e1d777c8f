#pragma once

#include <juce_core/juce_core.h>

namespace ostrel
{
// The identity of the plug-in the kit is built into, from the plug-in's own build settings.
struct ProductInfo
{
#if defined(JucePlugin_Name) && defined(JucePlugin_VersionString) && defined(JucePlugin_Manufacturer)                  \
    && defined(JucePlugin_ManufacturerWebsite)
    static juce::String name()
    {
        return JucePlugin_Name;
    }
    static juce::String version()
    {
        return JucePlugin_VersionString;
    }
    static juce::String maker()
    {
        return JucePlugin_Manufacturer;
    }
    static juce::String website()
    {
        return JucePlugin_ManufacturerWebsite;
    }
#else
    static juce::String name()
    {
        return {};
    }
    static juce::String version()
    {
        return {};
    }
    static juce::String maker()
    {
        return {};
    }
    static juce::String website()
    {
        return {};
    }
#endif

    // The web address as shown: without its scheme.
    static juce::String websiteText()
    {
        const auto address = website();
        const int scheme = address.indexOf ("://");
        return scheme >= 0 ? address.substring (scheme + 3) : address;
    }
};
} // namespace ostrel
