/*
 * Answers the host's audio-ports and audio-ports-config queries from the stored portLayout, and
 * lets the host switch that layout. The extension tables are captureless lambdas, which convert to
 * the C function pointers the ABI expects. Each lambda checks its output pointer and forwards to a
 * ClapPlugin member. selectAudioPortsConfig changes portLayout only while the plug-in is inactive,
 * and only after the processor accepts the matching bus layout.
 */
#include "clap/ClapPlugin.h"

#include "clap/ClapText.h"

// The audio-ports and audio-ports-config extensions: one main port in and out, stereo or mono.

const clapabi::PluginAudioPorts ClapPlugin::audioPortsExtension {
    [] (const clapabi::Plugin*, bool) -> std::uint32_t { return 1; },
    [] (const clapabi::Plugin* p, std::uint32_t index, bool isInput, clapabi::AudioPortInfo* info)
    { return info != nullptr && index == 0 && from (p).getAudioPort (isInput ? 0 : 1, *info); },
};

// Two configurations: index 0 is stereo and index 1 is mono. Their ids are PortLayout values, so
// the id a host passes to select is one that get handed out.
const clapabi::PluginAudioPortsConfig ClapPlugin::audioPortsConfigExtension {
    [] (const clapabi::Plugin*) -> std::uint32_t { return 2; },
    [] (const clapabi::Plugin* p, std::uint32_t index, clapabi::AudioPortsConfig* config)
    { return config != nullptr && from (p).getAudioPortsConfig (index, *config); },
    [] (const clapabi::Plugin* p, clapabi::Id id) { return from (p).selectAudioPortsConfig (id); },
};

//==============================================================================
bool ClapPlugin::getAudioPort (std::uint32_t, clapabi::AudioPortInfo& info) const
{
    // Zeroing first leaves every field that is not set below at zero.
    info = {};
    info.id = 0;
    info.flags = clapabi::audioPortIsMain;
    info.channelCount = portLayout == PortLayout::mono ? 1 : 2;
    info.portType = portLayout == PortLayout::mono ? clapabi::portMono : clapabi::portStereo;
    // Input and output both report id 0, so each names the same-id port on the other side as its
    // in-place partner.
    info.inPlacePair = 0;
    copyText ("Main", info.name, sizeof (info.name));
    return true;
}

bool ClapPlugin::getAudioPortsConfig (std::uint32_t index, clapabi::AudioPortsConfig& config) const
{
    // Any index of 2 or more gets false, matching the count of 2.
    if (index > 1)
        return false;

    // Stereo first: it is the layout a host should pick when it has no reason to choose.
    const bool mono = index == 1;
    config = {};
    config.id = (clapabi::Id) (mono ? PortLayout::mono : PortLayout::stereo);
    copyText (mono ? "Mono" : "Stereo", config.name, sizeof (config.name));
    config.inputPortCount = 1;
    config.outputPortCount = 1;
    config.hasMainInput = true;
    config.mainInputChannelCount = mono ? 1 : 2;
    config.mainInputPortType = mono ? clapabi::portMono : clapabi::portStereo;
    config.hasMainOutput = true;
    config.mainOutputChannelCount = mono ? 1 : 2;
    config.mainOutputPortType = mono ? clapabi::portMono : clapabi::portStereo;
    return true;
}

bool ClapPlugin::selectAudioPortsConfig (clapabi::Id id)
{
    // Refused while active, and for any id other than the two that getAudioPortsConfig hands out.
    if (active || (id != (clapabi::Id) PortLayout::mono && id != (clapabi::Id) PortLayout::stereo))
        return false;

    const auto set = id == (clapabi::Id) PortLayout::mono ? juce::AudioChannelSet::mono()
                                                          : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // If the processor refuses the layout, portLayout is left as it was, so the ports keep
    // reporting the old layout.
    if (! processor->setBusesLayout (layout))
        return false;

    // The cast is valid because id has already been checked to be one of the two PortLayout
    // values.
    portLayout = (PortLayout) id;
    return true;
}
