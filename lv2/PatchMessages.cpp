/*
 * Maps the atom, patch and state URIs once into PatchUrids, and appends forged patch:Set and
 * state:StateChanged objects after the last event of an atom sequence the plug-in has already
 * filled. The PatchSetWriter constructor measures the bytes still free in the host's buffer and
 * the frame time of the last event. Each add forges one event into that free tail through
 * addObject, which grows the sequence only when the whole event fits. After one message fails,
 * room is 0 and every later add returns false.
 */
#include "lv2/PatchMessages.h"

#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

namespace tarnwick::lv2
{
PatchUrids::PatchUrids (const LV2_URID_Map& map)
    : atomSequence (map.map (map.handle, LV2_ATOM__Sequence)),
      atomObject (map.map (map.handle, LV2_ATOM__Object)),
      atomBlank (map.map (map.handle, LV2_ATOM__Blank)),
      atomUrid (map.map (map.handle, LV2_ATOM__URID)),
      patchGet (map.map (map.handle, LV2_PATCH__Get)),
      patchSet (map.map (map.handle, LV2_PATCH__Set)),
      patchProperty (map.map (map.handle, LV2_PATCH__property)),
      patchValue (map.map (map.handle, LV2_PATCH__value)),
      stateChanged (map.map (map.handle, LV2_STATE__StateChanged))
{}

PatchSetWriter::PatchSetWriter (LV2_Atom_Sequence& sequence, std::uint32_t capacity, const PatchUrids& u,
                                LV2_Atom_Forge& f) noexcept
    : out (sequence),
      urids (u),
      forge (f)
{
    // used counts the atom header plus the body. For example, with a capacity of 4096 and an empty
    // body of 8 bytes, used is 16 and room becomes 4080.
    const auto used = (std::uint64_t) sizeof (LV2_Atom) + out.atom.size;
    // If the buffer is not a sequence or is already full, room stays 0, so every add fails.
    if (out.atom.type != urids.atomSequence || used >= capacity)
        return;

    room = (std::uint32_t) (capacity - used);

    // Events stay in time order: the new ones go at the time of the last one there.
    LV2_ATOM_SEQUENCE_FOREACH (&out, event)
    time = event->time.frames;
}

bool PatchSetWriter::add (LV2_URID property, float value) noexcept
{
    return addObject (urids.patchSet,
                      [&]
                      {
                          return lv2_atom_forge_key (&forge, urids.patchProperty) != 0
                                 && lv2_atom_forge_urid (&forge, property) != 0
                                 && lv2_atom_forge_key (&forge, urids.patchValue) != 0
                                 && lv2_atom_forge_float (&forge, value) != 0;
                      });
}

bool PatchSetWriter::addStateChanged() noexcept
{
    // The StateChanged object carries no properties.
    return addObject (urids.stateChanged, [] { return true; });
}

template <typename Body>
bool PatchSetWriter::addObject (LV2_URID otype, Body&& body) noexcept
{
    if (room == 0)
        return false;

    // The body size includes the sequence's own body header, so end points just past the last
    // event.
    auto* end = reinterpret_cast<std::uint8_t*> (&out.body) + out.atom.size;
    lv2_atom_forge_set_buffer (&forge, end, room);

    // The forge refuses any write past the room and answers 0; the sequence then keeps its size.
    LV2_Atom_Forge_Frame frame;
    bool fits = lv2_atom_forge_frame_time (&forge, time) != 0 && lv2_atom_forge_object (&forge, &frame, 0, otype) != 0;
    if (fits)
    {
        fits = body();
        lv2_atom_forge_pop (&forge, &frame);
    }
    if (! fits)
    {
        // From here on nothing is written, so no message can follow one that was dropped.
        room = 0;
        return false;
    }

    // forge.offset counts every byte written since set_buffer, including the event's time, so size
    // and room move by the same amount.
    out.atom.size += forge.offset;
    room -= forge.offset;
    return true;
}

} // namespace tarnwick::lv2
