#pragma once

// What an LV2 host keeps for a plug-in's atom ports, small enough for tests: a URID map and
// sequence buffers, and a reader of the patch:Set messages a sequence holds.

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace tarnwick::lv2::testing
{
// URIs numbered from 1 in the order first asked.
struct UridMap
{
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map map { this,
                       [] (LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID
                       {
                           auto& known = static_cast<UridMap*> (handle)->ids;
                           return known.emplace (uri, (LV2_URID) known.size() + 1).first->second;
                       } };
    LV2_URID operator() (const std::string& uri) { return map.map (this, uri.c_str()); }
};

// An atom sequence buffer as a host hands it over: aligned, its size the room it offers.
struct SequenceBuffer
{
    explicit SequenceBuffer (std::uint32_t bytes) : storage ((bytes + 7) / 8) { clear (bytes); }

    LV2_Atom_Sequence* get() { return reinterpret_cast<LV2_Atom_Sequence*> (storage.data()); }
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*> (storage.data()); }
    std::uint32_t size() const { return (std::uint32_t) storage.size() * 8; }

    // Ready for the plug-in to write into: its size is the room, as hosts leave it.
    void clear (std::uint32_t capacity)
    {
        std::memset (storage.data(), 0, storage.size() * 8);
        get()->atom.size = capacity;
    }

    std::vector<std::uint64_t> storage;
};

struct PatchSet
{
    std::int64_t time;
    LV2_URID property; // 0: an event that is no patch:Set with a float value
    float value;
    bool operator== (const PatchSet& o) const { return time == o.time && property == o.property && value == o.value; }
};

inline std::vector<PatchSet> patchSetsIn (const LV2_Atom_Sequence* sequence, UridMap& ids)
{
    std::vector<PatchSet> found;
    const auto object = ids (LV2_ATOM__Object), set = ids (LV2_PATCH__Set), property = ids (LV2_PATCH__property),
               value = ids (LV2_PATCH__value), floatType = ids (LV2_ATOM__Float);
    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        const auto* body = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        const LV2_Atom *p = nullptr, *v = nullptr;
        if (event->body.type == object && body->body.otype == set)
            lv2_atom_object_get (body, property, &p, value, &v, 0);
        if (p == nullptr || v == nullptr || v->type != floatType)
            found.push_back ({ event->time.frames, 0, 0.0f });
        else
            found.push_back ({ event->time.frames, reinterpret_cast<const LV2_Atom_URID*> (p)->body,
                               reinterpret_cast<const LV2_Atom_Float*> (v)->body });
    }
    return found;
}

// How many state:StateChanged objects a sequence holds.
inline int stateChangesIn (const LV2_Atom_Sequence* sequence, UridMap& ids)
{
    int count = 0;
    const auto object = ids (LV2_ATOM__Object), changed = ids (LV2_STATE__StateChanged);
    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type == object
            && reinterpret_cast<const LV2_Atom_Object*> (&event->body)->body.otype == changed)
            ++count;
    }
    return count;
}

} // namespace tarnwick::lv2::testing
