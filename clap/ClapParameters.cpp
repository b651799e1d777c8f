#include "clap/ClapPlugin.h"

#include "clap/ClapText.h"
#include "processor/plugin/StrictUtf8.h"

#include <algorithm>
#include <cmath>

using namespace tarnwick;

// The params extension: the host reads, sets, names and parses the processor's parameters,
// and hears of the changes made in the editor.

namespace
{
clapabi::Id clapIdFor (const juce::String& parameterId)
{
    // The hash of the parameter's string ID, as JUCE's VST3 wrapper uses it: stable as long as
    // the string IDs are.
    return (clapabi::Id) parameterId.hashCode();
}
} // namespace

const clapabi::PluginParams ClapPlugin::paramsExtension {
    [] (const clapabi::Plugin* p) { return (std::uint32_t) from (p).numParameters; },
    [] (const clapabi::Plugin* p, std::uint32_t index, clapabi::ParamInfo* info)
    { return info != nullptr && from (p).getParameterInfo (index, *info); },
    [] (const clapabi::Plugin* p, clapabi::Id id, double* value)
    {
        auto* parameter = from (p).findParameter (id, nullptr);
        if (parameter == nullptr || value == nullptr)
            return false;
        *value = plainValue (*parameter->parameter);
        return true;
    },
    [] (const clapabi::Plugin* p, clapabi::Id id, double value, char* text, std::uint32_t capacity)
    { return text != nullptr && from (p).valueToText (id, value, text, capacity); },
    [] (const clapabi::Plugin* p, clapabi::Id id, const char* text, double* value)
    { return text != nullptr && value != nullptr && from (p).textToValue (id, text, *value); },
    [] (const clapabi::Plugin* p, const clapabi::InputEvents* in, const clapabi::OutputEvents* out)
    { from (p).flush (in, out); },
};

//==============================================================================
// One slot per processor parameter, with the flags CLAP reads, and the index that finds a
// slot by its ID.
void ClapPlugin::makeParameterSlots()
{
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
}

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

    const auto sendValue = [out] (Parameter& slot, double value)
    {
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

    const bool overflowed = outgoing.drain (
        [&] (const ParameterEventQueue::Item& item)
        {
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
void ClapPlugin::queueChange (ParameterEventQueue::Item item)
{
    outgoing.push (item);
    if (hostParams != nullptr && hostParams->requestFlush != nullptr)
        hostParams->requestFlush (&host);
}

// The host hears of an edit made in the face as a change to its project, whether or not it is
// processing: a host that reads the parameter events only while it processes would otherwise
// not know the project changed until then. CLAP allows the call on the main thread only.
void ClapPlugin::markDirty()
{
    if (hostState == nullptr || hostState->markDirty == nullptr)
        return;
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        hostState->markDirty (&host);
        return;
    }
    dirtyToMark.store (true);
    if (host.requestCallback != nullptr)
        host.requestCallback (&host);
}

// An edit is a value that changed while its gesture was open: what the face's controls do. The
// host's own values, a restored state and a gesture that changes nothing are not edits.
void ClapPlugin::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    if (index < 0 || index >= numParameters || restoringState.load())
        return;
    auto& slot = parameters[(size_t) index];
    if (slot.settingFromHost.load (std::memory_order_relaxed))
        return;
    const double value = slot.parameter->convertFrom0to1 (newValue);
    queueChange ({ ParameterEventQueue::Kind::value, index, value });

    if (! slot.gestureOpen)
        return;
    slot.valueSentInGesture = true;
    if (! slot.editedInGesture && value != slot.valueAtGestureBegin)
    {
        slot.editedInGesture = true;
        markDirty();
    }
}

void ClapPlugin::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (index < 0 || index >= numParameters)
        return;
    auto& slot = parameters[(size_t) index];
    slot.gestureOpen = true;
    slot.valueAtGestureBegin = plainValue (*slot.parameter);
    slot.valueSentInGesture = slot.editedInGesture = false;
    queueChange ({ ParameterEventQueue::Kind::gestureBegin, index, 0.0 });
}

// Every gesture carries the parameter's value, even one that changed nothing (a press on a
// knob): a host may take the last value inside a gesture as the parameter's, and without one
// read a value that was never sent.
void ClapPlugin::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (index < 0 || index >= numParameters)
        return;
    auto& slot = parameters[(size_t) index];
    if (! slot.valueSentInGesture)
        queueChange ({ ParameterEventQueue::Kind::value, index, plainValue (*slot.parameter) });
    slot.gestureOpen = slot.valueSentInGesture = slot.editedInGesture = false;
    queueChange ({ ParameterEventQueue::Kind::gestureEnd, index, 0.0 });
}
