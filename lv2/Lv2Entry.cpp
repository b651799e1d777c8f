// The LV2 entry points: JUCE's own (renamed at build time, see cmake/Plugin.cmake), wrapped so
// that a host always knows every parameter's value. JUCE's client tells the host of a parameter
// only when it changes, and never answers patch:Get; a host that shows the parameters as controls
// of its own (jalv's) then knows no value until each one moves. The wrapper sends every value
// after the instance is made and after each state restore, and answers patch:Get, all from the
// audio thread's run, after JUCE's: the host's patch:Set messages of the block are applied by then.
// An edit in the face reaches the host through JUCE as a patch:Set too, which hosts take for news
// of a value, not for an edit (neither qtractor nor Ardour marks its project modified); the
// wrapper adds a state:StateChanged to the block after one, which both take for an edit.

#include "lv2/FaceEditWatcher.h"
#include "lv2/PatchMessages.h"
#include "processor/plugin/TarnwickProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

extern "C" const LV2_Descriptor* juce_lv2_descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* juce_lv2ui_descriptor (uint32_t index);

namespace tarnwick::lv2
{
namespace
{
const LV2_Descriptor& inner()
{
    return *juce_lv2_descriptor (0);
}

const LV2_URID_Map* findMap (const LV2_Feature* const* features)
{
    for (auto* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
            return static_cast<const LV2_URID_Map*> ((*f)->data);
    return nullptr;
}

class Instance
{
public:
    Instance (LV2_Handle juceInstance, TarnwickProcessor& p, const LV2_URID_Map& map)
        : handle (juceInstance),
          urids (map),
          faceEdits (std::make_unique<FaceEditWatcher> (p))
    {
        lv2_atom_forge_init (&forge, const_cast<LV2_URID_Map*> (&map));

        // Port numbers as JUCE's client gives them: the audio inputs, the audio outputs, then
        // the atom input and the atom output.
        const auto audioPorts = (uint32_t) (p.getTotalNumInputChannels() + p.getTotalNumOutputChannels());
        atomInPort = audioPorts;
        atomOutPort = audioPorts + 1;

        // A parameter's property URI as JUCE's client writes it into the TTL and maps it.
        for (auto* parameter : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            {
                const auto uri = juce::String (JucePlugin_LV2URI) + ":"
                                 + juce::URL::addEscapeChars (ranged->getParameterID(), true);
                parameters.push_back ({ ranged, dynamic_cast<juce::AudioParameterFloat*> (ranged),
                                        map.map (map.handle, uri.toRawUTF8()) });
            }
        asked.resize (parameters.size(), 0);
    }

    // JUCE's instance owns the processor the watcher listens to.
    ~Instance()
    {
        faceEdits.reset();
        inner().cleanup (handle);
    }

    void connect (uint32_t port, void* data)
    {
        if (port == atomInPort)
            in = static_cast<const LV2_Atom_Sequence*> (data);
        else if (port == atomOutPort)
            out = static_cast<LV2_Atom_Sequence*> (data);
        inner().connect_port (handle, port, data);
    }

    void run (uint32_t frames)
    {
        // What is asked stays asked until the host's buffer had room for its answer.
        if (sendEveryValue.exchange (false, std::memory_order_acq_rel))
            std::fill (asked.begin(), asked.end(), 1);
        forEachPatchGet (in, urids,
                         [this] (LV2_URID property)
                         {
                             for (size_t i = 0; i < parameters.size(); ++i)
                                 if (property == 0 || parameters[i].urid == property)
                                     asked[i] = 1;
                         });

        const auto capacity = out != nullptr ? out->atom.size : 0;
        inner().run (handle, frames);

        // An edit that finds no room is told with a later block.
        const bool edited = faceEdits->takeEdit();
        if (out == nullptr || (! edited && std::find (asked.begin(), asked.end(), 1) == asked.end()))
        {
            if (edited)
                faceEdits->keepEdit();
            return;
        }

        PatchSetWriter writer (*out, capacity, urids, forge);
        if (edited && ! writer.addStateChanged())
            faceEdits->keepEdit();

        for (size_t i = 0; i < parameters.size(); ++i)
        {
            if (asked[i] != 0 && writer.add (parameters[i].urid, parameters[i].value()))
                asked[i] = 0;
        }
    }

    // A restored state reaches the host as every value, with the next block.
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t flags,
                              const LV2_Feature* const* features)
    {
        const auto* juceState = innerState();
        if (juceState == nullptr)
            return LV2_STATE_ERR_NO_FEATURE;
        const auto status = juceState->restore (handle, retrieve, state, flags, features);
        sendEveryValue.store (true, std::memory_order_release);
        return status;
    }

    static const LV2_State_Interface* innerState()
    {
        return inner().extension_data != nullptr
                   ? static_cast<const LV2_State_Interface*> (inner().extension_data (LV2_STATE__interface))
                   : nullptr;
    }

    const LV2_Handle handle;

private:
    struct Parameter
    {
        juce::RangedAudioParameter* parameter;
        juce::AudioParameterFloat* continuous;
        LV2_URID urid;

        // A continuous value as the parameter keeps it, in its own units: through the normalised
        // value, as JUCE's client reads it, a default of 10 ms would read 10.000001 ms. The
        // steps of switches and choices come out exact either way.
        float value() const noexcept
        {
            return continuous != nullptr ? continuous->get() : parameter->convertFrom0to1 (parameter->getValue());
        }
    };

    const PatchUrids urids;
    LV2_Atom_Forge forge {};
    uint32_t atomInPort = 0, atomOutPort = 0;
    const LV2_Atom_Sequence* in = nullptr;
    LV2_Atom_Sequence* out = nullptr;
    std::vector<Parameter> parameters;
    std::vector<char> asked;
    std::atomic<bool> sendEveryValue { true };
    std::unique_ptr<FaceEditWatcher> faceEdits;
};

Instance& from (LV2_Handle handle)
{
    return *static_cast<Instance*> (handle);
}

LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char* bundle, const LV2_Feature* const* features)
{
    const auto* map = findMap (features);
    if (map == nullptr)
        return nullptr;

    TarnwickProcessor::takeLastMadeForLv2();
    auto* juceInstance = inner().instantiate (&inner(), rate, bundle, features);
    if (juceInstance == nullptr)
        return nullptr;

    auto* processor = TarnwickProcessor::takeLastMadeForLv2();
    if (processor == nullptr)
    {
        inner().cleanup (juceInstance);
        return nullptr;
    }
    return new Instance (juceInstance, *processor, *map);
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state {
        [] (LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t flags,
            const LV2_Feature* const* features) -> LV2_State_Status
        {
            const auto* juceState = Instance::innerState();
            return juceState != nullptr ? juceState->save (from (instance).handle, store, handle, flags, features)
                                        : LV2_STATE_ERR_NO_FEATURE;
        },
        [] (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t flags,
            const LV2_Feature* const* features) -> LV2_State_Status
        { return from (instance).restore (retrieve, handle, flags, features); }
    };

    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return Instance::innerState() != nullptr ? &state : nullptr;

    // Anything else JUCE offers takes no instance (its TTL writer, for one).
    return inner().extension_data != nullptr ? inner().extension_data (uri) : nullptr;
}

// JUCE's face reaches into its own instance through instance-access: it is handed JUCE's.
LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char* bundle,
                            LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features)
{
    const auto& juceUi = *juce_lv2ui_descriptor (0);

    std::vector<LV2_Feature> copies;
    for (auto* f = features; f != nullptr && *f != nullptr; ++f)
    {
        copies.push_back (**f);
        if (std::strcmp (f[0]->URI, LV2_INSTANCE_ACCESS_URI) == 0 && f[0]->data != nullptr)
            copies.back().data = from (f[0]->data).handle;
    }
    std::vector<const LV2_Feature*> list;
    for (auto& f : copies)
        list.push_back (&f);
    list.push_back (nullptr);

    return juceUi.instantiate (&juceUi, pluginUri, bundle, write, controller, widget, list.data());
}

} // namespace
} // namespace tarnwick::lv2

using namespace tarnwick::lv2;

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0 || juce_lv2_descriptor (0) == nullptr)
        return nullptr;

    static const LV2_Descriptor descriptor {
        inner().URI,
        instantiate,
        [] (LV2_Handle instance, uint32_t port, void* data) { from (instance).connect (port, data); },
        [] (LV2_Handle instance) { inner().activate (from (instance).handle); },
        [] (LV2_Handle instance, uint32_t frames) { from (instance).run (frames); },
        [] (LV2_Handle instance) { inner().deactivate (from (instance).handle); },
        [] (LV2_Handle instance) { delete &from (instance); },
        extensionData,
    };
    return &descriptor;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    const auto* juceUi = juce_lv2ui_descriptor (index);
    if (juceUi == nullptr)
        return nullptr;

    static const LV2UI_Descriptor descriptor = [juceUi]
    {
        auto copy = *juceUi;
        copy.instantiate = instantiateUi;
        return copy;
    }();
    return &descriptor;
}
