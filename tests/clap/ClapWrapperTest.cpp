// The wrapper seen from inside: the test plays the editor, changing the processor's parameters
// on the message thread, and checks what the host is sent.

#include "../support/AllocationGuard.h"
#include "../support/MalformedUtf8.h"
#include "clap/ClapPlugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The plug-in's entry point is declared here and resolved at link time, so the fixture calls its
// init, getFactory and deinit directly, with no library loading.
extern "C" const clapabi::PluginEntry clap_entry;

namespace
{
// For gesture events only type and id are filled and value stays 0.0, which is why the expected
// lists below give every gesture a value of 0.0.
struct SentEvent
{
    std::uint16_t type;
    clapabi::Id id;
    double value;
    // The comparison is exact, value included, so expected values must be the plain values the
    // wrapper sends, such as 50.0 for drive, not normalised ones.
    bool operator== (const SentEvent& other) const
    {
        return type == other.type && id == other.id && value == other.value;
    }
};

// Fixed storage, so that pushing allocates nothing.
struct EventSink
{
    // The output list reaches this object only through ctx. A copy or move would keep pointing at
    // the original, so each sink is used where it was built.
    EventSink()
    {
        list.ctx = this;
        list.tryPush = [] (const clapabi::OutputEvents* l, const clapabi::EventHeader* header)
        {
            auto& self = *static_cast<EventSink*> (l->ctx);
            // Once all 4096 slots are filled the push is refused with false, rather than growing
            // the vector.
            if (self.count == self.events.size())
                return false;
            SentEvent event { header->type, clapabi::invalidId, 0.0 };
            // Any event that is not a parameter value is read as a gesture event, the only other
            // kind these tests compare.
            if (header->type == clapabi::eventParamValue)
            {
                const auto* value = reinterpret_cast<const clapabi::ParamValueEvent*> (header);
                event.id = value->paramId;
                event.value = value->value;
            }
            else
            {
                event.id = reinterpret_cast<const clapabi::ParamGestureEvent*> (header)->paramId;
            }
            // Every event the wrapper sends, from a flush or a block, is expected at sample time
            // 0.
            EXPECT_EQ (header->time, 0u);
            self.events[self.count++] = event;
            return true;
        };
    }

    // Only the first count slots hold real events; the rest are the default entries made up front.
    std::vector<SentEvent> sent() const { return { events.begin(), events.begin() + (std::ptrdiff_t) count }; }

    // All 4096 entries exist before any push, so tryPush only writes into existing storage and
    // adds no allocation inside an AllocationGuard scope.
    std::vector<SentEvent> events = std::vector<SentEvent> (4096);
    std::size_t count = 0;
    clapabi::OutputEvents list {};
};

// Counts flush requests from the plug-in. SetUp zeroes it after init, so each test sees only the
// requests its own changes cause.
int flushRequests = 0;
// Each entry is the width and height of one resize request, in call order.
std::vector<std::pair<std::uint32_t, std::uint32_t>> resizeRequests;

const void* noExtension (const clapabi::Host*, const char*)
{
    return nullptr;
}

// Only the third callback does anything; the other two accept and ignore their calls.
const clapabi::HostParams hostParams {
    [] (const clapabi::Host*, std::uint32_t) {},
    [] (const clapabi::Host*, clapabi::Id, std::uint32_t) {},
    [] (const clapabi::Host*) { ++flushRequests; },
};

// The resize callback records the size and returns true. The other entries report false or do
// nothing.
const clapabi::HostGui hostGui {
    [] (const clapabi::Host*) {},
    [] (const clapabi::Host*, std::uint32_t width, std::uint32_t height)
    {
        resizeRequests.emplace_back (width, height);
        return true;
    },
    [] (const clapabi::Host*) { return false; },
    [] (const clapabi::Host*) { return false; },
    [] (const clapabi::Host*, bool) {},
};

// Timers and descriptors are accepted and never fired: these tests dispatch no messages.
const clapabi::HostTimerSupport hostTimers {
    [] (const clapabi::Host*, std::uint32_t, clapabi::Id* id)
    {
        *id = 1;
        // Every timer registration succeeds and gets id 1, since no timer is ever fired here.
        return true;
    },
    [] (const clapabi::Host*, clapabi::Id) { return true; },
};

const clapabi::HostPosixFdSupport hostFds {
    [] (const clapabi::Host*, int, std::uint32_t) { return true; },
    [] (const clapabi::Host*, int, std::uint32_t) { return true; },
    [] (const clapabi::Host*, int) { return true; },
};

// getExtension offers params, gui, timer support and POSIX fd support. Any other id, for example
// state or latency, falls through to nullptr, so the plug-in sees those host extensions as absent.
const clapabi::Host testHost {
    clapabi::builtAgainst,
    nullptr,
    "wrapper test",
    "",
    "",
    "1.0",
    [] (const clapabi::Host* h, const char* id) -> const void*
    {
        if (std::strcmp (id, clapabi::extParams) == 0)
            return &hostParams;
        if (std::strcmp (id, clapabi::extGui) == 0)
            return &hostGui;
        if (std::strcmp (id, clapabi::extTimerSupport) == 0)
            return &hostTimers;
        if (std::strcmp (id, clapabi::extPosixFdSupport) == 0)
            return &hostFds;
        return noExtension (h, id);
    },
    [] (const clapabi::Host*) {},
    [] (const clapabi::Host*) {},
    [] (const clapabi::Host*) {},
};

// The CLAP ID the tests expect: JUCE's 32-bit hash of the string ID, cast to the ID type.
clapabi::Id idOf (const char* parameterId)
{
    return (clapabi::Id) juce::String (parameterId).hashCode();
}
} // namespace

// Each test gets a freshly initialised entry and a plug-in created against testHost. TearDown
// undoes this in reverse order: it destroys the plug-in, then calls deinit.
class ClapWrapper : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (clap_entry.init ("test"));
        factory = static_cast<const clapabi::PluginFactory*> (clap_entry.getFactory (clapabi::pluginFactoryId));
        plugin = factory->createPlugin (factory, &testHost, TARNWICK_CLAP_ID);
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->init (plugin));
        params = static_cast<const clapabi::PluginParams*> (plugin->getExtension (plugin, clapabi::extParams));
        // pluginData holds the ClapPlugin, which gives the test the real JUCE processor, so it can
        // act as the editor.
        processor = &static_cast<ClapPlugin*> (plugin->pluginData)->getProcessor();
        // Any flush requested during creation or init is discarded, so counts start from the
        // test's own changes.
        flushRequests = 0;
    }

    void TearDown() override
    {
        // plugin stays null if SetUp stopped at the createPlugin assertion, since TearDown still
        // runs after a failed SetUp.
        if (plugin != nullptr)
            plugin->destroy (plugin);
        clap_entry.deinit();
    }

    juce::RangedAudioParameter& parameter (const char* id)
    {
        for (auto* p : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
                ranged != nullptr && ranged->getParameterID() == id)
                return *ranged;
        // No ranged parameter with that ID throws, failing the test with the ID as the message.
        throw std::runtime_error (id);
    }

    // What an editor's control does: a gesture around a change of value.
    void editorSets (const char* id, float plainValue)
    {
        auto& p = parameter (id);
        p.beginChangeGesture();
        // The editor works in plain units. convertTo0to1 normalises, e.g., 50.0 for drive, and the
        // host is expected to get the plain 50.0 back in the value event.
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
        p.endChangeGesture();
    }

    // Active at 48 kHz with one block already run, so that first-block work is out of the way.
    void startProcessing()
    {
        // Sample rate 48 kHz, with block sizes from 1 to 64 frames, matching the 64 samples in
        // left and right.
        ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 64));
        ASSERT_TRUE (plugin->startProcessing (plugin));
        // The warm-up block's events are thrown away with its sink.
        EventSink warmUp;
        process (warmUp);
    }

    void stopProcessing()
    {
        plugin->stopProcessing (plugin);
        plugin->deactivate (plugin);
    }

    std::int32_t process (EventSink& sink, const clapabi::InputEvents* in = nullptr)
    {
        // The block length follows left's size, 64 samples, and right must be the same length.
        const auto frames = (std::uint32_t) left.size();
        float* channels[] = { left.data(), right.data() };
        // One stereo float buffer serves as both input and output, so the plug-in processes in
        // place.
        clapabi::AudioBuffer buffer { channels, nullptr, 2, 0, 0 };
        // An empty event list: size 0, and get returns nullptr for any index.
        clapabi::InputEvents noEvents { nullptr, [] (const clapabi::InputEvents*) { return 0u; },
                                        [] (const clapabi::InputEvents*, std::uint32_t) -> const clapabi::EventHeader*
                                        { return nullptr; } };
        clapabi::Process data {};
        data.framesCount = frames;
        data.audioInputs = &buffer;
        data.audioOutputs = &buffer;
        data.audioInputsCount = 1;
        data.audioOutputsCount = 1;
        // noEvents lives on this stack frame, which lasts until process returns.
        data.inEvents = in != nullptr ? in : &noEvents;
        data.outEvents = &sink.list;
        return plugin->process (plugin, &data);
    }

    const clapabi::PluginFactory* factory = nullptr;
    const clapabi::Plugin* plugin = nullptr;
    const clapabi::PluginParams* params = nullptr;
    juce::AudioProcessor* processor = nullptr;
    std::vector<float> left = std::vector<float> (64, 0.1f), right = std::vector<float> (64, 0.1f);
};

TEST_F (ClapWrapper, EditorChangesReachTheHostInsideTheirGesture)
{
    editorSets ("drive", 50.0f);
    editorSets ("order", 17.0f);
    EXPECT_GT (flushRequests, 0) << "the host is asked for a flush";

    EventSink sink;
    // Flushing with no input events only drains the changes the editor queued.
    params->flush (plugin, nullptr, &sink.list);
    const std::vector<SentEvent> expected {
        { clapabi::eventParamGestureBegin, idOf ("drive"), 0.0 },
        { clapabi::eventParamValue, idOf ("drive"), 50.0 },
        { clapabi::eventParamGestureEnd, idOf ("drive"), 0.0 },
        { clapabi::eventParamGestureBegin, idOf ("order"), 0.0 },
        { clapabi::eventParamValue, idOf ("order"), 17.0 },
        { clapabi::eventParamGestureEnd, idOf ("order"), 0.0 },
    };
    EXPECT_EQ (sink.sent(), expected);

    EventSink again;
    params->flush (plugin, nullptr, &again.list);
    EXPECT_TRUE (again.sent().empty()) << "each change is sent once";
}

// A press on a control that moves nothing still gives the host the value inside the gesture: a
// host may take the last value inside a gesture as the parameter's.
TEST_F (ClapWrapper, AGestureThatChangesNothingStillCarriesTheValue)
{
    auto& drive = parameter ("drive");
    drive.beginChangeGesture();
    drive.endChangeGesture();

    EventSink sink;
    params->flush (plugin, nullptr, &sink.list);
    const std::vector<SentEvent> expected {
        { clapabi::eventParamGestureBegin, idOf ("drive"), 0.0 },
        { clapabi::eventParamValue, idOf ("drive"), drive.convertFrom0to1 (drive.getValue()) },
        { clapabi::eventParamGestureEnd, idOf ("drive"), 0.0 },
    };
    EXPECT_EQ (sink.sent(), expected);
}

TEST_F (ClapWrapper, EditorChangesGoOutWithTheNextBlockWithoutAllocating)
{
    // ASSERT failures inside startProcessing only leave that helper, so this stops the test as
    // well.
    ASSERT_NO_FATAL_FAILURE (startProcessing());

    editorSets ("input", -6.0f);
    EventSink sink;
    {
        // The change queued by the editor must be drained into the sink by process without a
        // single allocation in this scope.
        AllocationGuard guard;
        EXPECT_EQ (process (sink), clapabi::processContinue);
        EXPECT_EQ (guard.allocations(), 0u);
    }
    // Three events: gesture begin, the value, gesture end, with the value in the middle.
    ASSERT_EQ (sink.sent().size(), 3u);
    EXPECT_EQ (sink.sent()[1], (SentEvent { clapabi::eventParamValue, idOf ("input"), -6.0 }));

    stopProcessing();
}

TEST_F (ClapWrapper, HostEventsInsideABlockAllocateNothing)
{
    ASSERT_NO_FATAL_FAILURE (startProcessing());

    // The five events land at sample times 0, 10, 20, 30 and 40, all inside the 64-frame block.
    // They are built before the guard, so the vector's own allocation is not counted.
    std::vector<clapabi::ParamValueEvent> events;
    const char* ids[] = { "input", "fader", "order", "comp_in", "hpf" };
    const double values[] = { 6.0, 0.6, 33.0, 1.0, 120.0 };
    for (int i = 0; i < 5; ++i)
    {
        clapabi::ParamValueEvent event {};
        event.header = { sizeof (event), (std::uint32_t) (10 * i), clapabi::coreEventSpace, clapabi::eventParamValue,
                         0 };
        event.paramId = idOf (ids[i]);
        event.noteId = -1;
        event.portIndex = event.channel = event.key = -1;
        event.value = values[i];
        events.push_back (event);
    }
    // The input list reads the vector through ctx, returning each event's header so the plug-in
    // can find the full event behind it.
    clapabi::InputEvents in {
        &events,
        [] (const clapabi::InputEvents* l)
        { return (std::uint32_t) static_cast<std::vector<clapabi::ParamValueEvent>*> (l->ctx)->size(); },
        [] (const clapabi::InputEvents* l, std::uint32_t index) -> const clapabi::EventHeader*
        { return &(*static_cast<std::vector<clapabi::ParamValueEvent>*> (l->ctx))[index].header; }
    };
    EventSink sink;
    {
        AllocationGuard guard;
        EXPECT_EQ (process (sink, &in), clapabi::processContinue);
        EXPECT_EQ (guard.allocations(), 0u);
    }
    // Changes that come from the host are applied but not sent back as output events.
    EXPECT_TRUE (sink.sent().empty()) << "the host's own changes are not echoed";
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (parameter (ids[i]).convertFrom0to1 (parameter (ids[i]).getValue()), values[i], 1.0e-3) << ids[i];

    stopProcessing();
}

TEST_F (ClapWrapper, ResetAllocatesNothing)
{
    ASSERT_NO_FATAL_FAILURE (startProcessing());

    {
        AllocationGuard guard;
        plugin->reset (plugin);
        EXPECT_EQ (guard.allocations(), 0u);
    }

    stopProcessing();
}

TEST_F (ClapWrapper, AFloodOfChangesEndsWithEveryCurrentValue)
{
    auto& drive = parameter ("drive");
    // 5000 ungestured changes, cycling the normalised value from 0.0 to 0.999. The last one, i =
    // 4999, sets 999 / 1000 = 0.999.
    for (int i = 0; i < 5000; ++i)
        drive.setValueNotifyingHost ((float) (i % 1000) / 1000.0f);
    editorSets ("fader", 0.5f);

    EventSink sink;
    params->flush (plugin, nullptr, &sink.list);
    const auto sent = sink.sent();

    // The last value sent for each parameter is the parameter's value now.
    const auto lastValueOf = [&sent] (clapabi::Id id)
    {
        // -1.0 means no value event was sent for that id.
        double last = -1.0;
        for (const auto& event : sent)
            if (event.type == clapabi::eventParamValue && event.id == id)
                last = event.value;
        return last;
    };
    EXPECT_DOUBLE_EQ (lastValueOf (idOf ("drive")), drive.convertFrom0to1 (drive.getValue()));
    EXPECT_DOUBLE_EQ (lastValueOf (idOf ("fader")), 0.5);
    // input was never touched, so 0.0 here rather than -1.0 shows that a value event went out for
    // it too: every current value, not only the changed ones.
    EXPECT_DOUBLE_EQ (lastValueOf (idOf ("input")), 0.0);
}

TEST_F (ClapWrapper, AnEditorResizingItselfAsksTheHost)
{
    auto* gui = static_cast<const clapabi::PluginGui*> (plugin->getExtension (plugin, clapabi::extGui));
    ASSERT_NE (gui, nullptr);
    // The editor is created for X11 and embedded, since false asks for no floating window.
    ASSERT_TRUE (gui->create (plugin, "x11", false));
    auto* editor = processor->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    // Creating the editor may already have asked for sizes, so clearing isolates the resize below.
    resizeRequests.clear();

    editor->setSize (editor->getWidth() + 20, editor->getHeight() + 10);
    ASSERT_EQ (resizeRequests.size(), 1u);
    EXPECT_EQ (resizeRequests[0],
               std::make_pair ((std::uint32_t) editor->getWidth(), (std::uint32_t) editor->getHeight()));

    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->getSize (plugin, &width, &height));
    // The host sets exactly the size the plug-in reports, and that must not come back as a new
    // request.
    gui->setSize (plugin, width, height);
    EXPECT_EQ (resizeRequests.size(), 1u) << "a size the host sets is not asked back";

    gui->destroy (plugin);
    EXPECT_EQ (processor->getActiveEditor(), nullptr);
}

// A host's text or state that is not strict UTF-8 is refused: the host keeps the value it had,
// and the plug-in the state it had.
TEST_F (ClapWrapper, TextsAndStatesThatAreNotStrictUtf8AreRefused)
{
    // Every parameter must accept this text first, so that each refusal below can only come from
    // the inserted bytes.
    const std::string good = "-6.5 dB";
    std::vector<clapabi::Id> ids;
    for (std::uint32_t i = 0; i < params->count (plugin); ++i)
    {
        clapabi::ParamInfo info {};
        ASSERT_TRUE (params->getInfo (plugin, i, &info));
        ids.push_back (info.id);
        double value = 0.0;
        ASSERT_TRUE (params->textToValue (plugin, info.id, good.c_str(), &value)) << info.name;
    }

    const auto refusedEverywhere = [&] (const std::string& text)
    {
        for (const auto id : ids)
        {
            // The 12345.0 sentinel shows that a refused text leaves the output value untouched.
            double value = 12345.0;
            EXPECT_FALSE (params->textToValue (plugin, id, text.c_str(), &value)) << id;
            EXPECT_EQ (value, 12345.0);
        }
    };
    for (const auto& [name, bytes] : malformedUtf8())
    {
        SCOPED_TRACE (name);
        // The bad bytes go in after "-6", inside the number, and then after the whole text.
        refusedEverywhere (good.substr (0, 2) + bytes + good.substr (2));
        refusedEverywhere (good + bytes);
    }
    refusedEverywhere (overlongFuzzFinding());

    // The state, read from the host's stream: refused, and nothing changes.
    auto* state = static_cast<const clapabi::PluginState*> (plugin->getExtension (plugin, clapabi::extState));
    ASSERT_NE (state, nullptr);
    // drive is at 42 before any load, so every refused load must leave it there.
    editorSets ("drive", 42.0f);
    // Builds a block of a fixed header word, the text's length, the text and a zero byte. It hands
    // the block to state->load through a stream that reads at most 1 MiB per call.
    const auto load = [state, this] (const std::string& text)
    {
        juce::MemoryOutputStream block;
        block.writeInt (0x21324356);
        block.writeInt ((int) text.size());
        block.write (text.data(), text.size());
        block.writeByte (0);
        juce::MemoryInputStream bytes (block.getData(), block.getDataSize(), false);
        const clapabi::InputStream stream { &bytes, [] (const clapabi::InputStream* s, void* buffer, std::uint64_t size)
                                            {
                                                return (std::int64_t) static_cast<juce::MemoryInputStream*> (s->ctx)
                                                    ->read (buffer, (int) std::min<std::uint64_t> (size, 1 << 20));
                                            } };
        return state->load (plugin, &stream);
    };
    for (const auto& [name, bytes] : malformedUtf8())
    {
        // The value is "8", bad bytes, "0": a decoder that dropped the bad bytes would read 80 and
        // move drive, but refusal keeps it at 42.
        EXPECT_FALSE (load ("<STATE><PARAM id=\"drive\" value=\"8" + bytes + "0\"/></STATE>")) << name;
        EXPECT_FLOAT_EQ (parameter ("drive").convertFrom0to1 (parameter ("drive").getValue()), 42.0f) << name;
    }
    // Well-formed multibyte UTF-8 in an attribute loads, so only malformed input is refused.
    EXPECT_TRUE (load ("<STATE note=\"caf\xc3\xa9\"><PARAM id=\"drive\" value=\"80\"/></STATE>"));
    EXPECT_FLOAT_EQ (parameter ("drive").convertFrom0to1 (parameter ("drive").getValue()), 80.0f);
}
