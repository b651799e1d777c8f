/*
 * Runs one plug-in instance's life cycle and its audio. The constructor fills the C function
 * table, and each entry in it finds this object through pluginData. It then builds the processor
 * and its parameter slots, and registers as the processor's listener. activate prepares the
 * processor; process sends the editor's queued changes, then renders the block in pieces split at
 * the host's parameter events. Processor changes that arrive on other threads are only flagged in
 * atomics, and they reach the host later through onMainThread or the next activate.
 */
#include "clap/ClapPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// JUCE's plug-in factory hook, defined with the processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

//==============================================================================
const clapabi::PluginLatency ClapPlugin::latencyExtension {
    [] (const clapabi::Plugin* p) { return (std::uint32_t) std::max (0, from (p).processor->getLatencySamples()); },
};

//==============================================================================
ClapPlugin::ClapPlugin (const clapabi::Host& hostToUse, const clapabi::PluginDescriptor& descriptor) : host (hostToUse)
{
    clapPlugin.desc = &descriptor;
    // Every callback below gets back to this object only through this pointer, by way of from().
    clapPlugin.pluginData = this;
    clapPlugin.init = [] (const clapabi::Plugin* p) { return from (p).init(); };
    clapPlugin.destroy = [] (const clapabi::Plugin* p) { delete &from (p); };
    clapPlugin.activate = [] (const clapabi::Plugin* p, double rate, std::uint32_t minFrames, std::uint32_t maxFrames)
    { return from (p).activate (rate, minFrames, maxFrames); };
    clapPlugin.deactivate = [] (const clapabi::Plugin* p) { from (p).deactivate(); };
    // Processing needs nothing beyond activation, so starting always succeeds and stopping does
    // nothing.
    clapPlugin.startProcessing = [] (const clapabi::Plugin*) { return true; };
    clapPlugin.stopProcessing = [] (const clapabi::Plugin*) {};
    clapPlugin.reset = [] (const clapabi::Plugin* p) { from (p).reset(); };
    clapPlugin.process = [] (const clapabi::Plugin* p, const clapabi::Process* data) -> std::int32_t
    { return data != nullptr ? from (p).process (*data) : clapabi::processError; };
    clapPlugin.getExtension = [] (const clapabi::Plugin* p, const char* id)
    { return id != nullptr ? from (p).getExtension (id) : nullptr; };
    clapPlugin.onMainThread = [] (const clapabi::Plugin* p) { from (p).onMainThread(); };

    // The processor must exist before makeParameterSlots reads its parameters. Its buses must be
    // enabled before the output channel count below is read.
    processor.reset (createPluginFilter());
    processor->enableAllBuses();

    makeParameterSlots();

    // The vector holds at least two pointers. process never uses more channels than this size,
    // because numChannels is clamped to it.
    channelPointers.resize ((size_t) std::max (2, processor->getTotalNumOutputChannels()));
    // The listener is registered last, once the slots exist, because its callbacks index into
    // them.
    processor->addListener (this);
}

ClapPlugin::~ClapPlugin()
{
    // The editor is torn down first because it was made on the processor. The event loop that
    // drove it goes next, and only then is the processor released.
    editor.reset();
    eventLoop.reset();
    if (active)
        deactivate();
    processor->removeListener (this);
}

ClapPlugin& ClapPlugin::from (const clapabi::Plugin* plugin)
{
    // plugin must not be null; nothing here checks it.
    return *static_cast<ClapPlugin*> (plugin->pluginData);
}

bool ClapPlugin::init()
{
    // If the host has no getExtension, no event loop is ever made, and createEditor then refuses
    // every request.
    if (host.getExtension != nullptr)
    {
        hostParams = static_cast<const clapabi::HostParams*> (host.getExtension (&host, clapabi::extParams));
        hostLatency = static_cast<const clapabi::HostLatency*> (host.getExtension (&host, clapabi::extLatency));
        hostGui = static_cast<const clapabi::HostGui*> (host.getExtension (&host, clapabi::extGui));
        hostState = static_cast<const clapabi::HostState*> (host.getExtension (&host, clapabi::extState));
        eventLoop = std::make_unique<HostEventLoop> (host);
    }
    return true;
}

bool ClapPlugin::activate (double sampleRate, std::uint32_t, std::uint32_t maxFrames)
{
    // A second activation is refused, and so are a rate that is not finite or not positive and a
    // zero maxFrames. minFrames is ignored.
    if (active || ! std::isfinite (sampleRate) || sampleRate <= 0.0 || maxFrames == 0)
        return false;

    // The block size is clamped to int: a maxFrames of 4294967295 becomes 2147483647.
    const int maximumBlockSize = (int) std::min<std::uint32_t> (maxFrames,
                                                                (std::uint32_t) std::numeric_limits<int>::max());
    processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor->prepareToPlay (sampleRate, maximumBlockSize);
    active = true;

    // A latency change flagged while the plug-in was active, which led to requestRestart, is
    // reported only now. The exchange clears the flag, so the change is reported once.
    if (latencyChanged.exchange (false) && hostLatency != nullptr && hostLatency->changed != nullptr)
        hostLatency->changed (&host);
    return true;
}

void ClapPlugin::deactivate()
{
    if (! active)
        return;
    active = false;
    processor->releaseResources();
}

// JUCE's reset hook clears nothing unless the processor overrides it, and ours does not.
// Preparing again at the active rate and block size clears every filter, envelope and ramp
// and keeps the parameter values, as CLAP asks; our processor allocates nothing doing so.
void ClapPlugin::reset()
{
    // The reset re-prepares at the current rate and block size, so it is only done while active.
    if (! active)
        return;
    processor->prepareToPlay (processor->getSampleRate(), processor->getBlockSize());
    processor->reset();
}

const void* ClapPlugin::getExtension (const char* id) const
{
    // id is never null here, because the table's getExtension wrapper checks it.
    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (clapabi::extAudioPorts))
        return &audioPortsExtension;
    if (is (clapabi::extAudioPortsConfig))
        return &audioPortsConfigExtension;
    if (is (clapabi::extParams))
        return &paramsExtension;
    if (is (clapabi::extState))
        return &stateExtension;
    if (is (clapabi::extLatency))
        return &latencyExtension;
    // The gui extension is offered only when the processor has an editor.
    if (is (clapabi::extGui) && processor->hasEditor())
        return &guiExtension;
    if (is (clapabi::extTimerSupport))
        return &timerExtension;
    if (is (clapabi::extPosixFdSupport))
        return &fdExtension;
    return nullptr;
}

void ClapPlugin::onMainThread()
{
    // Both flags are set on other threads. Each exchange clears its flag, so a change set once is
    // delivered once.
    if (dirtyToMark.exchange (false) && hostState != nullptr && hostState->markDirty != nullptr)
        hostState->markDirty (&host);
    if (parameterInfoChanged.exchange (false) && hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, clapabi::paramRescanValues | clapabi::paramRescanText);
}

//==============================================================================
// The block is cut at every parameter event: the audio before the event's sample is rendered
// with the old value, the rest with the new one, so a change starts exactly where it lands.
clapabi::ProcessStatus ClapPlugin::process (const clapabi::Process& data)
{
    // Editor changes queued since the last call go out before this block's host events are
    // applied.
    sendQueuedChanges (data.outEvents);

    const auto* in = data.inEvents;
    // If the event table is incomplete, numEvents is zero, so in is never used below.
    const std::uint32_t numEvents = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0;
    const std::uint32_t frames = data.framesCount;

    // Without audio to render the host's changes still take effect, so that none is lost.
    const auto applyAllEvents = [&] (clapabi::ProcessStatus status)
    {
        for (std::uint32_t i = 0; i < numEvents; ++i)
            if (const auto* event = in->get (in, i))
                applyParameterEvent (*event);
        return status;
    };

    // With no output or no frames nothing is rendered, but the host's events are still applied.
    if (data.audioOutputsCount == 0 || data.audioOutputs == nullptr || frames == 0)
        return applyAllEvents (clapabi::processContinue);

    // Only as many channels as the port has are processed; any more the host hands in are
    // silenced below.
    auto& output = data.audioOutputs[0];
    // For example, a host port with 4 channels and a processor with 2 outputs gives 2 channels
    // here; channels 2 and 3 are silenced further down.
    const auto numChannels = std::min ({ output.channelCount, (std::uint32_t) processor->getTotalNumOutputChannels(),
                                         (std::uint32_t) channelPointers.size() });
    // Output channels with no data pointer are an error, but the events are still applied first.
    if (output.data32 == nullptr && output.channelCount > 0)
        return applyAllEvents (clapabi::processError);
    for (std::uint32_t channel = 0; channel < numChannels; ++channel)
        if (output.data32[channel] == nullptr)
            return applyAllEvents (clapabi::processError);

    // No output channel is promised to be constant, whatever the host left in the mask.
    output.constantMask = 0;

    // Run in place on the output: bring the input over where the host did not share buffers,
    // and silence output channels that have no input.
    const clapabi::AudioBuffer* input = data.audioInputsCount > 0 ? data.audioInputs : nullptr;
    // If the input or its data pointer is missing, numInputs is zero and every processed channel
    // is zeroed.
    const std::uint32_t numInputs = input != nullptr && input->data32 != nullptr ? input->channelCount : 0;
    for (std::uint32_t channel = 0; channel < numChannels; ++channel)
    {
        float* destination = output.data32[channel];
        channelPointers[channel] = destination;
        if (channel < numInputs && input->data32[channel] != nullptr)
        {
            // When the host shares one buffer for input and output, the copy is skipped.
            if (input->data32[channel] != destination)
                std::memcpy (destination, input->data32[channel], sizeof (float) * frames);
        }
        else
        {
            std::fill_n (destination, frames, 0.0f);
        }
    }

    for (std::uint32_t channel = numChannels; channel < output.channelCount; ++channel)
        if (output.data32[channel] != nullptr)
            std::fill_n (output.data32[channel], frames, 0.0f);

    // done counts the frames already rendered.
    std::uint32_t done = 0;
    for (std::uint32_t i = 0; i < numEvents; ++i)
    {
        const auto* event = in->get (in, i);
        // Only parameter value events split the block; every other event is skipped.
        if (event == nullptr || event->spaceId != clapabi::coreEventSpace || event->type != clapabi::eventParamValue)
            continue;

        // Events at 100 and 300 in a 512-frame block render 0–100, apply the first, render
        // 100–300, apply the second, then render 300–512. An event timed past the end is clamped
        // to frames, so it is applied after the whole block. An event earlier than done is applied
        // without a split.
        const std::uint32_t time = std::min (event->time, frames);
        if (time > done)
        {
            renderRange (numChannels, done, time);
            done = time;
        }
        applyParameterEvent (*event);
    }
    if (done < frames)
        renderRange (numChannels, done, frames);

    return clapabi::processContinue;
}

void ClapPlugin::renderRange (std::uint32_t numChannels, std::uint32_t start, std::uint32_t end) noexcept
{
    // The buffer points at the output channels from start onward, so the processor writes in
    // place.
    juce::AudioBuffer<float> buffer (channelPointers.data(), (int) numChannels, (int) start, (int) (end - start));

    // A suspended processor yields silence for the range.
    if (processor->isSuspended())
    {
        buffer.clear();
        return;
    }
    // Each range starts with an empty MIDI buffer, whatever processBlock left in it last time.
    midi.clear();
    processor->processBlock (buffer, midi);
}

//==============================================================================
// The processor's own changes that the host must hear of.
void ClapPlugin::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.latencyChanged)
    {
        // Latency is reported to the host only from activate, so a restart is requested to get
        // there.
        latencyChanged.store (true);
        if (host.requestRestart != nullptr)
            host.requestRestart (&host);
    }
    if (details.parameterInfoChanged || details.programChanged)
    {
        // The rescan must run on the main thread, so it is deferred to onMainThread through
        // requestCallback.
        parameterInfoChanged.store (true);
        if (host.requestCallback != nullptr)
            host.requestCallback (&host);
    }
}
