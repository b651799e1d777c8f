#include "clap/ClapPlugin.h"

#include "processor/StrictUtf8.h"
#include "processor/TarnwickProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// JUCE's plug-in factory hook, defined with the processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
// A state block larger than this is not one of ours.
constexpr std::size_t largestState = 16u << 20;

void copyText (const juce::String& text, char* destination, std::size_t capacity)
{
    if (capacity == 0)
        return;
    // Cut at a character boundary, never inside a UTF-8 sequence.
    const auto bytes = (std::size_t) text.getNumBytesAsUTF8();
    std::size_t length = std::min (bytes, capacity - 1);
    const char* utf8 = text.toRawUTF8();
    while (length > 0 && length < bytes && (utf8[length] & 0xc0) == 0x80)
        --length;
    std::memcpy (destination, utf8, length);
    destination[length] = '\0';
}

clapabi::Id clapIdFor (const juce::String& parameterId)
{
    // The hash of the parameter's string ID, as JUCE's VST3 wrapper uses it: stable as long as
    // the string IDs are.
    return (clapabi::Id) parameterId.hashCode();
}
} // namespace

//==============================================================================
const clapabi::PluginAudioPorts ClapPlugin::audioPortsExtension {
    [] (const clapabi::Plugin*, bool) -> std::uint32_t { return 1; },
    [] (const clapabi::Plugin* p, std::uint32_t index, bool isInput, clapabi::AudioPortInfo* info) {
        return info != nullptr && index == 0 && from (p).getAudioPort (isInput ? 0 : 1, *info);
    },
};

const clapabi::PluginAudioPortsConfig ClapPlugin::audioPortsConfigExtension {
    [] (const clapabi::Plugin*) -> std::uint32_t { return 2; },
    [] (const clapabi::Plugin* p, std::uint32_t index, clapabi::AudioPortsConfig* config) {
        return config != nullptr && from (p).getAudioPortsConfig (index, *config);
    },
    [] (const clapabi::Plugin* p, clapabi::Id id) { return from (p).selectAudioPortsConfig (id); },
};

const clapabi::PluginParams ClapPlugin::paramsExtension {
    [] (const clapabi::Plugin* p) { return (std::uint32_t) from (p).numParameters; },
    [] (const clapabi::Plugin* p, std::uint32_t index, clapabi::ParamInfo* info) {
        return info != nullptr && from (p).getParameterInfo (index, *info);
    },
    [] (const clapabi::Plugin* p, clapabi::Id id, double* value) {
        auto* parameter = from (p).findParameter (id, nullptr);
        if (parameter == nullptr || value == nullptr)
            return false;
        *value = plainValue (*parameter->parameter);
        return true;
    },
    [] (const clapabi::Plugin* p, clapabi::Id id, double value, char* text, std::uint32_t capacity) {
        return text != nullptr && from (p).valueToText (id, value, text, capacity);
    },
    [] (const clapabi::Plugin* p, clapabi::Id id, const char* text, double* value) {
        return text != nullptr && value != nullptr && from (p).textToValue (id, text, *value);
    },
    [] (const clapabi::Plugin* p, const clapabi::InputEvents* in, const clapabi::OutputEvents* out) {
        from (p).flush (in, out);
    },
};

const clapabi::PluginState ClapPlugin::stateExtension {
    [] (const clapabi::Plugin* p, const clapabi::OutputStream* stream) {
        return stream != nullptr && stream->write != nullptr && from (p).saveState (*stream);
    },
    [] (const clapabi::Plugin* p, const clapabi::InputStream* stream) {
        return stream != nullptr && stream->read != nullptr && from (p).loadState (*stream);
    },
};

const clapabi::PluginLatency ClapPlugin::latencyExtension {
    [] (const clapabi::Plugin* p) { return (std::uint32_t) std::max (0, from (p).processor->getLatencySamples()); },
};

const clapabi::PluginGui ClapPlugin::guiExtension {
    [] (const clapabi::Plugin* p, const char* api, bool isFloating) {
        auto& self = from (p);
        return api != nullptr && std::strcmp (api, clapabi::windowApiX11) == 0 && ! isFloating
               && self.eventLoop != nullptr && self.eventLoop->isAttached();
    },
    [] (const clapabi::Plugin*, const char** api, bool* isFloating) {
        if (api == nullptr || isFloating == nullptr)
            return false;
        *api = clapabi::windowApiX11;
        *isFloating = false;
        return true;
    },
    [] (const clapabi::Plugin* p, const char* api, bool isFloating) { return from (p).createEditor (api, isFloating); },
    [] (const clapabi::Plugin* p) { from (p).editor.reset(); },
    // JUCE sizes a plug-in's editor in screen pixels itself; a host scale is not applied.
    [] (const clapabi::Plugin*, double) { return false; },
    [] (const clapabi::Plugin* p, std::uint32_t* width, std::uint32_t* height) {
        auto& editor = from (p).editor;
        if (editor == nullptr || width == nullptr || height == nullptr)
            return false;
        editor->getSize (*width, *height);
        return true;
    },
    [] (const clapabi::Plugin* p) {
        auto& editor = from (p).editor;
        return editor != nullptr && editor->canResize();
    },
    [] (const clapabi::Plugin* p, clapabi::GuiResizeHints* hints) {
        auto& editor = from (p).editor;
        if (editor == nullptr || hints == nullptr)
            return false;
        const bool resizable = editor->canResize();
        hints->canResizeHorizontally = resizable;
        hints->canResizeVertically = resizable;
        hints->aspectRatioWidth = 0;
        hints->aspectRatioHeight = 0;
        hints->preserveAspectRatio = resizable && editor->getAspectRatio (hints->aspectRatioWidth, hints->aspectRatioHeight);
        return true;
    },
    [] (const clapabi::Plugin* p, std::uint32_t* width, std::uint32_t* height) {
        auto& editor = from (p).editor;
        if (editor == nullptr || width == nullptr || height == nullptr || ! editor->canResize())
            return false;
        editor->adjustSize (*width, *height);
        return true;
    },
    [] (const clapabi::Plugin* p, std::uint32_t width, std::uint32_t height) {
        auto& editor = from (p).editor;
        return editor != nullptr && editor->setSize (width, height);
    },
    [] (const clapabi::Plugin* p, const clapabi::Window* window) {
        auto& editor = from (p).editor;
        return editor != nullptr && window != nullptr && window->api != nullptr
               && std::strcmp (window->api, clapabi::windowApiX11) == 0 && editor->setParent (window->x11);
    },
    [] (const clapabi::Plugin*, const clapabi::Window*) { return false; },
    [] (const clapabi::Plugin*, const char*) {},
    [] (const clapabi::Plugin* p) {
        auto& editor = from (p).editor;
        if (editor == nullptr)
            return false;
        editor->setVisible (true);
        return true;
    },
    [] (const clapabi::Plugin* p) {
        auto& editor = from (p).editor;
        if (editor == nullptr)
            return false;
        editor->setVisible (false);
        return true;
    },
};

const clapabi::PluginTimerSupport ClapPlugin::timerExtension {
    [] (const clapabi::Plugin* p, clapabi::Id id) {
        if (auto& loop = from (p).eventLoop)
            loop->onTimer (id);
    },
};

const clapabi::PluginPosixFdSupport ClapPlugin::fdExtension {
    [] (const clapabi::Plugin* p, int fd, std::uint32_t) {
        if (auto& loop = from (p).eventLoop)
            loop->onFd (fd);
    },
};

//==============================================================================
ClapPlugin::ClapPlugin (const clapabi::Host& hostToUse, const clapabi::PluginDescriptor& descriptor) : host (hostToUse)
{
    clapPlugin.desc = &descriptor;
    clapPlugin.pluginData = this;
    clapPlugin.init = [] (const clapabi::Plugin* p) { return from (p).init(); };
    clapPlugin.destroy = [] (const clapabi::Plugin* p) { delete &from (p); };
    clapPlugin.activate = [] (const clapabi::Plugin* p, double rate, std::uint32_t minFrames, std::uint32_t maxFrames) {
        return from (p).activate (rate, minFrames, maxFrames);
    };
    clapPlugin.deactivate = [] (const clapabi::Plugin* p) { from (p).deactivate(); };
    clapPlugin.startProcessing = [] (const clapabi::Plugin*) { return true; };
    clapPlugin.stopProcessing = [] (const clapabi::Plugin*) {};
    clapPlugin.reset = [] (const clapabi::Plugin* p) { from (p).reset(); };
    clapPlugin.process = [] (const clapabi::Plugin* p, const clapabi::Process* data) -> std::int32_t {
        return data != nullptr ? from (p).process (*data) : clapabi::processError;
    };
    clapPlugin.getExtension = [] (const clapabi::Plugin* p, const char* id) {
        return id != nullptr ? from (p).getExtension (id) : nullptr;
    };
    clapPlugin.onMainThread = [] (const clapabi::Plugin* p) { from (p).onMainThread(); };

    processor.reset (createPluginFilter());
    processor->enableAllBuses();

    const auto& all = processor->getParameters();
    numParameters = all.size();
    parameters = std::make_unique<Parameter[]> ((size_t) numParameters);
    for (int i = 0; i < numParameters; ++i)
    {
        auto& slot = parameters[(size_t) i];
        slot.parameter = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        jassert (slot.parameter != nullptr);
        slot.id = clapIdFor (slot.parameter->getParameterID());
        slot.flags = slot.parameter->isAutomatable() ? clapabi::paramIsAutomatable : 0u;
        const bool isChoice = dynamic_cast<juce::AudioParameterChoice*> (slot.parameter) != nullptr;
        const bool isInt = dynamic_cast<juce::AudioParameterInt*> (slot.parameter) != nullptr;
        if (slot.parameter->isBoolean() || isChoice || isInt)
            slot.flags |= clapabi::paramIsStepped;
        if (slot.parameter->isBoolean() || isChoice)
            slot.flags |= clapabi::paramIsEnum;
        parameterIndexById.emplace_back (slot.id, i);
    }
    std::sort (parameterIndexById.begin(), parameterIndexById.end());

    channelPointers.resize ((size_t) std::max (2, processor->getTotalNumOutputChannels()));
    processor->addListener (this);
}

ClapPlugin::~ClapPlugin()
{
    editor.reset();
    eventLoop.reset();
    if (active)
        deactivate();
    processor->removeListener (this);
}

ClapPlugin& ClapPlugin::from (const clapabi::Plugin* plugin)
{
    return *static_cast<ClapPlugin*> (plugin->pluginData);
}

bool ClapPlugin::init()
{
    if (host.getExtension != nullptr)
    {
        hostParams = static_cast<const clapabi::HostParams*> (host.getExtension (&host, clapabi::extParams));
        hostLatency = static_cast<const clapabi::HostLatency*> (host.getExtension (&host, clapabi::extLatency));
        hostGui = static_cast<const clapabi::HostGui*> (host.getExtension (&host, clapabi::extGui));
        eventLoop = std::make_unique<HostEventLoop> (host);
    }
    return true;
}

bool ClapPlugin::activate (double sampleRate, std::uint32_t, std::uint32_t maxFrames)
{
    if (active || ! std::isfinite (sampleRate) || sampleRate <= 0.0 || maxFrames == 0)
        return false;

    const int maximumBlockSize = (int) std::min<std::uint32_t> (maxFrames, (std::uint32_t) std::numeric_limits<int>::max());
    processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor->prepareToPlay (sampleRate, maximumBlockSize);
    active = true;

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
    if (! active)
        return;
    processor->prepareToPlay (processor->getSampleRate(), processor->getBlockSize());
    processor->reset();
}

const void* ClapPlugin::getExtension (const char* id) const
{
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
    if (parameterInfoChanged.exchange (false) && hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, clapabi::paramRescanValues | clapabi::paramRescanText);
}

//==============================================================================
// The block is cut at every parameter event: the audio before the event's sample is rendered
// with the old value, the rest with the new one, so a change starts exactly where it lands.
clapabi::ProcessStatus ClapPlugin::process (const clapabi::Process& data)
{
    sendQueuedChanges (data.outEvents);

    const auto* in = data.inEvents;
    const std::uint32_t numEvents = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0;
    const std::uint32_t frames = data.framesCount;

    // Without audio to render the host's changes still take effect, so that none is lost.
    const auto applyAllEvents = [&] (clapabi::ProcessStatus status) {
        for (std::uint32_t i = 0; i < numEvents; ++i)
            if (const auto* event = in->get (in, i))
                applyParameterEvent (*event);
        return status;
    };

    if (data.audioOutputsCount == 0 || data.audioOutputs == nullptr || frames == 0)
        return applyAllEvents (clapabi::processContinue);

    // Only as many channels as the port has are processed; any more the host hands in are
    // silenced below.
    auto& output = data.audioOutputs[0];
    const auto numChannels = std::min ({ output.channelCount, (std::uint32_t) processor->getTotalNumOutputChannels(),
                                         (std::uint32_t) channelPointers.size() });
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
    const std::uint32_t numInputs = input != nullptr && input->data32 != nullptr ? input->channelCount : 0;
    for (std::uint32_t channel = 0; channel < numChannels; ++channel)
    {
        float* destination = output.data32[channel];
        channelPointers[channel] = destination;
        if (channel < numInputs && input->data32[channel] != nullptr)
        {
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

    std::uint32_t done = 0;
    for (std::uint32_t i = 0; i < numEvents; ++i)
    {
        const auto* event = in->get (in, i);
        if (event == nullptr || event->spaceId != clapabi::coreEventSpace || event->type != clapabi::eventParamValue)
            continue;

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
    juce::AudioBuffer<float> buffer (channelPointers.data(), (int) numChannels, (int) start, (int) (end - start));

    if (processor->isSuspended())
    {
        buffer.clear();
        return;
    }
    midi.clear();
    processor->processBlock (buffer, midi);
}

//==============================================================================
double ClapPlugin::plainValue (const juce::RangedAudioParameter& parameter)
{
    return (double) parameter.convertFrom0to1 (parameter.getValue());
}

// A host's value inside the parameter's range; stepped values are truncated, as CLAP says.
float ClapPlugin::legalValue (const Parameter& slot, double value) noexcept
{
    const auto& range = slot.parameter->getNormalisableRange();
    auto plain = juce::jlimit ((double) range.start, (double) range.end, value);
    if ((slot.flags & clapabi::paramIsStepped) != 0)
        plain = std::trunc (plain);
    return (float) plain;
}

ClapPlugin::Parameter* ClapPlugin::findParameter (clapabi::Id id, void* cookie) noexcept
{
    // A cookie is one of our own slots; anything else falls back to the lookup by ID.
    const auto address = reinterpret_cast<std::uintptr_t> (cookie);
    const auto first = reinterpret_cast<std::uintptr_t> (parameters.get());
    const auto last = reinterpret_cast<std::uintptr_t> (parameters.get() + numParameters);
    if (address >= first && address < last && (address - first) % sizeof (Parameter) == 0)
    {
        auto* slot = static_cast<Parameter*> (cookie);
        if (slot->id == id)
            return slot;
    }

    const auto found = std::lower_bound (parameterIndexById.begin(), parameterIndexById.end(), std::make_pair (id, 0));
    if (found == parameterIndexById.end() || found->first != id)
        return nullptr;
    return &parameters[(size_t) found->second];
}

void ClapPlugin::applyParameterEvent (const clapabi::EventHeader& event) noexcept
{
    if (event.spaceId != clapabi::coreEventSpace || event.type != clapabi::eventParamValue
        || event.size < sizeof (clapabi::ParamValueEvent))
        return;

    const auto& change = reinterpret_cast<const clapabi::ParamValueEvent&> (event);
    auto* slot = findParameter (change.paramId, change.cookie);
    if (slot == nullptr || ! std::isfinite (change.value))
        return;

    auto& parameter = *slot->parameter;
    const float normalised = parameter.convertTo0to1 (legalValue (*slot, change.value));
    if (normalised == parameter.getValue())
        return;

    slot->settingFromHost.store (true, std::memory_order_relaxed);
    parameter.setValue (normalised);
    parameter.sendValueChangedMessageToListeners (normalised);
    slot->settingFromHost.store (false, std::memory_order_relaxed);
}

void ClapPlugin::sendQueuedChanges (const clapabi::OutputEvents* out) noexcept
{
    if (out == nullptr || out->tryPush == nullptr)
        return;

    const auto sendValue = [this, out] (Parameter& slot, double value) {
        clapabi::ParamValueEvent event {};
        event.header = { sizeof (event), 0, clapabi::coreEventSpace, clapabi::eventParamValue, clapabi::eventIsLive };
        event.paramId = slot.id;
        event.cookie = &slot;
        event.noteId = -1;
        event.portIndex = -1;
        event.channel = -1;
        event.key = -1;
        event.value = value;
        out->tryPush (out, &event.header);
    };

    const bool overflowed = outgoing.drain ([&] (const ParameterEventQueue::Item& item) {
        if (item.index < 0 || item.index >= numParameters)
            return;
        auto& slot = parameters[(size_t) item.index];
        if (item.kind == ParameterEventQueue::Kind::value)
        {
            sendValue (slot, item.value);
            return;
        }
        clapabi::ParamGestureEvent event {};
        const auto type = item.kind == ParameterEventQueue::Kind::gestureBegin ? clapabi::eventParamGestureBegin
                                                                              : clapabi::eventParamGestureEnd;
        event.header = { sizeof (event), 0, clapabi::coreEventSpace, type, clapabi::eventIsLive };
        event.paramId = slot.id;
        out->tryPush (out, &event.header);
    });

    if (overflowed)
        for (int i = 0; i < numParameters; ++i)
            sendValue (parameters[(size_t) i], plainValue (*parameters[(size_t) i].parameter));
}

void ClapPlugin::flush (const clapabi::InputEvents* in, const clapabi::OutputEvents* out) noexcept
{
    if (in != nullptr && in->size != nullptr && in->get != nullptr)
    {
        const std::uint32_t numEvents = in->size (in);
        for (std::uint32_t i = 0; i < numEvents; ++i)
            if (const auto* event = in->get (in, i))
                applyParameterEvent (*event);
    }
    sendQueuedChanges (out);
}

bool ClapPlugin::getParameterInfo (std::uint32_t index, clapabi::ParamInfo& info) const
{
    if (index >= (std::uint32_t) numParameters)
        return false;

    auto& slot = parameters[index];
    const auto& parameter = *slot.parameter;
    const auto& range = parameter.getNormalisableRange();

    info = {};
    info.id = slot.id;
    info.flags = slot.flags;
    info.cookie = &slot;
    copyText (parameter.getName (clapabi::nameSize - 1), info.name, sizeof (info.name));
    info.minValue = range.start;
    info.maxValue = range.end;
    info.defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());
    return true;
}

bool ClapPlugin::valueToText (clapabi::Id id, double value, char* text, std::uint32_t capacity)
{
    auto* slot = findParameter (id, nullptr);
    if (slot == nullptr || capacity == 0 || ! std::isfinite (value))
        return false;

    auto& parameter = *slot->parameter;
    copyText (parameter.getText (parameter.convertTo0to1 (legalValue (*slot, value)), 0), text, capacity);
    return true;
}

bool ClapPlugin::textToValue (clapabi::Id id, const char* text, double& value)
{
    // A text that is not strict UTF-8 is refused, as an empty one is: the host keeps its value.
    auto* slot = findParameter (id, nullptr);
    const auto string = stringFromStrictUtf8 (text).value_or (juce::String()).trim();
    if (slot == nullptr || string.isEmpty())
        return false;

    auto& parameter = *slot->parameter;
    const double plain = parameter.convertFrom0to1 (parameter.getValueForText (string));
    if (! std::isfinite (plain))
        return false;
    value = plain;
    return true;
}

//==============================================================================
bool ClapPlugin::getAudioPort (std::uint32_t, clapabi::AudioPortInfo& info) const
{
    info = {};
    info.id = 0;
    info.flags = clapabi::audioPortIsMain;
    info.channelCount = portLayout == PortLayout::mono ? 1 : 2;
    info.portType = portLayout == PortLayout::mono ? clapabi::portMono : clapabi::portStereo;
    info.inPlacePair = 0;
    copyText ("Main", info.name, sizeof (info.name));
    return true;
}

bool ClapPlugin::getAudioPortsConfig (std::uint32_t index, clapabi::AudioPortsConfig& config) const
{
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
    if (active || (id != (clapabi::Id) PortLayout::mono && id != (clapabi::Id) PortLayout::stereo))
        return false;

    const auto set = id == (clapabi::Id) PortLayout::mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor->setBusesLayout (layout))
        return false;

    portLayout = (PortLayout) id;
    return true;
}

//==============================================================================
bool ClapPlugin::saveState (const clapabi::OutputStream& stream)
{
    juce::MemoryBlock block;
    processor->getStateInformation (block);

    const auto* bytes = static_cast<const char*> (block.getData());
    std::size_t written = 0;
    while (written < block.getSize())
    {
        const auto result = stream.write (&stream, bytes + written, block.getSize() - written);
        if (result <= 0 || (std::uint64_t) result > block.getSize() - written)
            return false;
        written += (std::size_t) result;
    }
    return true;
}

bool ClapPlugin::loadState (const clapabi::InputStream& stream)
{
    juce::MemoryBlock block;
    char chunk[4096];
    for (;;)
    {
        const auto result = stream.read (&stream, chunk, sizeof (chunk));
        if (result == 0)
            break;
        if (result < 0 || (std::uint64_t) result > sizeof (chunk) || block.getSize() + (std::size_t) result > largestState)
            return false;
        block.append (chunk, (std::size_t) result);
    }

    // Refuse what the processor would ignore, so that the host learns the state did not load.
    // The processor's own reader judges: it checks the block before JUCE's parser sees it.
    if (TarnwickProcessor::readState (block.getData(), (int) block.getSize()) == nullptr)
        return false;

    restoringState.store (true);
    processor->setStateInformation (block.getData(), (int) block.getSize());
    restoringState.store (false);

    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, clapabi::paramRescanValues);
    return true;
}

//==============================================================================
bool ClapPlugin::createEditor (const char* api, bool isFloating)
{
    if (editor != nullptr || ! guiExtension.isApiSupported (&clapPlugin, api, isFloating) || ! processor->hasEditor())
        return false;

    // The editor's own resizing (its corner, say) is passed on; the host sizes its window.
    editor = std::make_unique<EmbeddedEditor> (*processor, [this] (std::uint32_t width, std::uint32_t height) {
        if (hostGui != nullptr && hostGui->requestResize != nullptr)
            hostGui->requestResize (&host, width, height);
    });
    if (! editor->isValid())
    {
        editor.reset();
        return false;
    }
    return true;
}

//==============================================================================
void ClapPlugin::queueChange (ParameterEventQueue::Item item)
{
    outgoing.push (item);
    if (hostParams != nullptr && hostParams->requestFlush != nullptr)
        hostParams->requestFlush (&host);
}

void ClapPlugin::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    if (index < 0 || index >= numParameters || restoringState.load())
        return;
    auto& slot = parameters[(size_t) index];
    if (slot.settingFromHost.load (std::memory_order_relaxed))
        return;
    queueChange ({ ParameterEventQueue::Kind::value, index, (double) slot.parameter->convertFrom0to1 (newValue) });
}

void ClapPlugin::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (index >= 0 && index < numParameters)
        queueChange ({ ParameterEventQueue::Kind::gestureBegin, index, 0.0 });
}

void ClapPlugin::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (index >= 0 && index < numParameters)
        queueChange ({ ParameterEventQueue::Kind::gestureEnd, index, 0.0 });
}

void ClapPlugin::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.latencyChanged)
    {
        latencyChanged.store (true);
        if (host.requestRestart != nullptr)
            host.requestRestart (&host);
    }
    if (details.parameterInfoChanged || details.programChanged)
    {
        parameterInfoChanged.store (true);
        if (host.requestCallback != nullptr)
            host.requestCallback (&host);
    }
}
