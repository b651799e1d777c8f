// The shared object's one exported symbol, clap_entry, and the plug-in factory behind it.

#include "clap/ClapAbi.h"
#include "clap/ClapPlugin.h"

#include <cstring>

namespace
{
const char* const features[] = { "audio-effect", "distortion", "filter", "gate", "equalizer",
                                 "compressor",   "stereo",     "mono",   nullptr };

const clapabi::PluginDescriptor descriptor {
    clapabi::builtAgainst,
    TARNWICK_CLAP_ID,
    "Tarnwick",
    "Brassmoth",
    TARNWICK_WEBSITE,
    "",
    "",
    TARNWICK_VERSION,
    "A channel strip off a broken old console: drive, filters, gate, EQ and compressor in any order, at zero latency.",
    features,
};

const clapabi::PluginFactory factory {
    [] (const clapabi::PluginFactory*) -> std::uint32_t { return 1; },
    [] (const clapabi::PluginFactory*, std::uint32_t index) -> const clapabi::PluginDescriptor*
    { return index == 0 ? &descriptor : nullptr; },
    [] (const clapabi::PluginFactory*, const clapabi::Host* host, const char* pluginId) -> const clapabi::Plugin*
    {
        if (host == nullptr || pluginId == nullptr || std::strcmp (pluginId, descriptor.id) != 0
            || host->clapVersion.major < 1)
            return nullptr;
        return (new ClapPlugin (*host, descriptor))->getClapPlugin();
    },
};

// init holds nothing: JUCE is brought up by each instance, so init and deinit may come in any
// number of pairs.
bool entryInit (const char*)
{
    return true;
}
void entryDeinit() {}

const void* entryGetFactory (const char* factoryId)
{
    if (factoryId != nullptr && std::strcmp (factoryId, clapabi::pluginFactoryId) == 0)
        return &factory;
    return nullptr;
}
} // namespace

extern "C" __attribute__ ((visibility ("default"))) const clapabi::PluginEntry clap_entry {
    clapabi::builtAgainst,
    entryInit,
    entryDeinit,
    entryGetFactory,
};
