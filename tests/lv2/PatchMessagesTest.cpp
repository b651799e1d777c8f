/*
 * Checks the LV2 patch message helpers against sequences built with a real atom forge. The fixture
 * maps URIs through a UridMap, sets up the PatchUrids and the forge, and writes events the way a
 * host or plug-in would. forEachPatchGet must report each patch:Get in a sequence, and nothing
 * else. PatchSetWriter must append patch:Set messages after events already in the output sequence,
 * and stay inside the room the host gives it. patchSetsIn reads the output back so that each check
 * compares plain {time, property, value} entries.
 */
#include "lv2/PatchMessages.h"
#include "tests/lv2/AtomFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace tarnwick::lv2;
using namespace tarnwick::lv2::testing;

class PatchMessages : public ::testing::Test
{
protected:
    UridMap ids;
    PatchUrids urids { ids.map };
    LV2_Atom_Forge forge {};
    // Two plug-in property URIDs, mapped once per fixture; any two distinct URIDs would serve.
    const LV2_URID drive = ids ("urn:tarnwick:drive"), stage = ids ("urn:tarnwick:stage");

    // The forge must be initialised with the same map as the PatchUrids, so the atom types it
    // writes match the ones the readers compare against.
    PatchMessages() { lv2_atom_forge_init (&forge, &ids.map); }

    // Starts a sequence in the buffer the way a plug-in's forge writes one.
    void startSequence (SequenceBuffer& buffer, LV2_Atom_Forge_Frame& frame)
    {
        // The forge is given the whole storage as its room, so writes made here are bounded only
        // by the test buffer, not by any capacity under test.
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (buffer.get()), buffer.storage.size() * 8);
        lv2_atom_forge_sequence_head (&forge, &frame, 0);
    }

    // Writes one patch:Get event at the given frame time. A property of 0 leaves out the
    // patch:property key, which is the form of a Get that asks for every property.
    void addGet (std::int64_t time, LV2_URID property, bool blank = false)
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, time);
        lv2_atom_forge_object (&forge, &object, 0, urids.patchGet);
        // The forge has already written the object header, so dereferencing the frame's ref
        // reaches it in the buffer and its type can be changed to atom:Blank after the fact.
        if (blank)
            reinterpret_cast<LV2_Atom*> (lv2_atom_forge_deref (&forge, object.ref))->type = urids.atomBlank;
        if (property != 0)
        {
            lv2_atom_forge_key (&forge, urids.patchProperty);
            lv2_atom_forge_urid (&forge, property);
        }
        lv2_atom_forge_pop (&forge, &object);
    }

    // patchSetsIn also lists events that are not patch:Set; in the expected vectors these read
    // back with property and value 0.
    std::vector<PatchSet> setsIn (const LV2_Atom_Sequence* sequence) { return patchSetsIn (sequence, ids); }
};

// The Set at frame 7 and the bare float at frame 9 must not be reported. The Get without a
// property is reported as 0, and the blank-typed Get is read like an object.
TEST_F (PatchMessages, EveryGetIsReadWithThePropertyItAsksFor)
{
    SequenceBuffer in (1024);
    LV2_Atom_Forge_Frame sequence;
    startSequence (in, sequence);
    addGet (0, 0);
    addGet (3, stage);
    addGet (5, drive, true); // an older host's blank object
    LV2_Atom_Forge_Frame set;
    lv2_atom_forge_frame_time (&forge, 7);
    lv2_atom_forge_object (&forge, &set, 0, urids.patchSet);
    lv2_atom_forge_key (&forge, urids.patchProperty);
    lv2_atom_forge_urid (&forge, drive);
    lv2_atom_forge_pop (&forge, &set);
    lv2_atom_forge_frame_time (&forge, 9);
    lv2_atom_forge_float (&forge, 1.0f);
    lv2_atom_forge_pop (&forge, &sequence);

    std::vector<LV2_URID> asked;
    forEachPatchGet (in.get(), urids, [&] (LV2_URID property) { asked.push_back (property); });
    EXPECT_EQ (asked, (std::vector<LV2_URID> { 0, stage, drive }));

    // Not a sequence (a host's empty buffer before the first block): nothing is read.
    in.get()->atom.type = 0;
    asked.clear();
    forEachPatchGet (in.get(), urids, [&] (LV2_URID property) { asked.push_back (property); });
    // A null sequence pointer must also be ignored, without a crash.
    forEachPatchGet (nullptr, urids, [&] (LV2_URID property) { asked.push_back (property); });
    EXPECT_TRUE (asked.empty());
}

// The plug-in's own floats are at frames 0 and 12. Both Sets are stamped 12, the time of the last
// event already there, so the sequence stays in time order.
TEST_F (PatchMessages, SetsGoAfterThePluginsOwnEventsAtTheLastOnesTime)
{
    SequenceBuffer out (1024);
    LV2_Atom_Forge_Frame sequence;
    startSequence (out, sequence);
    lv2_atom_forge_frame_time (&forge, 0);
    lv2_atom_forge_float (&forge, 5.0f);
    lv2_atom_forge_frame_time (&forge, 12);
    lv2_atom_forge_float (&forge, 6.0f);
    lv2_atom_forge_pop (&forge, &sequence);

    // The writer gets the finished sequence and its byte room. Each add reports whether a whole
    // message fit.
    PatchSetWriter writer (*out.get(), 1024, urids, forge);
    EXPECT_TRUE (writer.add (drive, 42.0f));
    EXPECT_TRUE (writer.add (stage, 2.0f));

    EXPECT_EQ (setsIn (out.get()),
               (std::vector<PatchSet> { { 0, 0, 0 }, { 12, 0, 0 }, { 12, drive, 42.0f }, { 12, stage, 2.0f } }));
}

// However little room the host gives, the sequence holds whole messages and never grows past it.
TEST_F (PatchMessages, OnlyWholeMessagesAreWrittenWithinTheHostsRoom)
{
    // Steps the room from nothing to 400 bytes in 4-byte steps. For example, at 100 bytes the
    // 16-byte sequence header and one 72-byte message fit (88 bytes), while a second would need
    // 160.
    for (std::uint32_t capacity = 0; capacity <= 400; capacity += 4)
    {
        SequenceBuffer out (512);
        LV2_Atom_Forge_Frame sequence;
        startSequence (out, sequence);
        lv2_atom_forge_pop (&forge, &sequence);
        // A copy of the storage taken before writing; bytes past the allowed room must still match
        // it afterwards.
        const auto guard = out.storage;

        PatchSetWriter writer (*out.get(), capacity, urids, forge);
        std::size_t written = 0;
        while (written < 10 && writer.add (drive, (float) written))
            ++written;

        const auto used = sizeof (LV2_Atom) + out.get()->atom.size;
        // Below 16 bytes, the empty sequence the fixture already wrote is larger than the room.
        // That much is allowed, but nothing beyond it.
        EXPECT_LE (used, std::max<std::size_t> (capacity, sizeof (LV2_Atom_Sequence))) << capacity;
        // Every add that returned true must have left a readable message, and no partial ones.
        EXPECT_EQ (setsIn (out.get()).size(), written) << capacity;
        const auto* bytes = reinterpret_cast<const std::uint8_t*> (out.storage.data());
        const auto* before = reinterpret_cast<const std::uint8_t*> (guard.data());
        EXPECT_EQ (std::memcmp (bytes + std::max<std::size_t> (capacity, used),
                                before + std::max<std::size_t> (capacity, used),
                                512 - std::max<std::size_t> (capacity, used)),
                   0)
            << "wrote past the room at " << capacity;
        // This is the room for the sequence header and three 72-byte messages, so at least three
        // must fit.
        if (capacity >= 16 + 3 * 72)
        {
            EXPECT_GE (written, 3u) << capacity;
        }
    }
}

} // namespace
