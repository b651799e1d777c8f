#pragma once

// The patch messages an LV2 host and the plug-in trade about its parameters, read from and written
// into atom sequences on the audio thread: nothing here allocates or locks.

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/urid/urid.h>

#include <cstdint>

namespace tarnwick::lv2
{
// The URIDs the messages use, mapped once when an instance is made.
struct PatchUrids
{
    explicit PatchUrids (const LV2_URID_Map& map);

    LV2_URID atomSequence, atomObject, atomBlank, atomUrid, patchGet, patchSet, patchProperty, patchValue, stateChanged;
};

// Calls ask (property) for every patch:Get in the host's sequence: property is the URID the host
// asks for, or 0 when it asks for every property.
template <typename Ask>
void forEachPatchGet (const LV2_Atom_Sequence* in, const PatchUrids& urids, Ask&& ask)
{
    if (in == nullptr || in->atom.type != urids.atomSequence)
        return;

    LV2_ATOM_SEQUENCE_FOREACH (in, event)
    {
        if (event->body.type != urids.atomObject && event->body.type != urids.atomBlank)
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object->body.otype != urids.patchGet)
            continue;

        const LV2_Atom* property = nullptr;
        lv2_atom_object_get (object, urids.patchProperty, &property, 0);
        if (property == nullptr)
            ask (LV2_URID { 0 });
        else if (property->type == urids.atomUrid)
            ask (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
    }
}

// Appends patch:Set messages (and the state:StateChanged that tells the host its project changed)
// to a sequence the plug-in has already written this block, after its last event, for as many as
// fit in the buffer the host gave; a message that does not fit is left out whole.
class PatchSetWriter
{
public:
    // capacity: the buffer's size in bytes, as the host gave it before the block.
    PatchSetWriter (LV2_Atom_Sequence& out, std::uint32_t capacity, const PatchUrids& urids,
                    LV2_Atom_Forge& forge) noexcept;

    bool add (LV2_URID property, float value) noexcept;
    bool addStateChanged() noexcept;

private:
    template <typename Body>
    bool addObject (LV2_URID otype, Body&& body) noexcept;

    LV2_Atom_Sequence& out;
    const PatchUrids& urids;
    LV2_Atom_Forge& forge;
    std::uint32_t room = 0;
    std::int64_t time = 0;
};

} // namespace tarnwick::lv2
