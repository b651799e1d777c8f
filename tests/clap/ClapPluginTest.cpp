/*
 * Exercises a CLAP effect plug-in through its C ABI with GoogleTest: the entry and factory
 * lookups, the descriptor, the exported symbols, parameters and their texts, audio ports,
 * processing at many rates and block sizes, event timing, state save and load, and refusal of bad
 * input. Helpers in the anonymous namespace turn string parameter ids into numeric ids, snapshot
 * every value in one fixed order, build raw state blocks and call process directly. The
 * ClapInstance fixture makes one instance per test; tests that process activate it first, and port
 * layouts are selected only while it is inactive. Counters on the test host record flush requests,
 * rescans, timers and dirty marks, so tests can check what the plug-in told the host.
 */
#include "ClapTestHost.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <random>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace
{
// The 33 parameter ids, in the order allIds and allValues use, so value vectors from two instances
// compare element by element; the count must equal what params->count reports.
const char* const parameterIds[] = {
    "input",      "drive_in",    "drive",       "drive_stage", "filt_in",     "hpf",         "lpf",
    "gate_in",    "gate_thr",    "gate_range",  "gate_att",    "gate_hold",   "gate_rel",    "eq_in",
    "eq_lf_freq", "eq_lf_gain",  "eq_lmf_freq", "eq_lmf_gain", "eq_hmf_freq", "eq_hmf_gain", "eq_hf_freq",
    "eq_hf_gain", "eq_lf_bell",  "eq_hf_bell",  "comp_in",     "comp_thr",    "comp_ratio",  "comp_att",
    "comp_rel",   "comp_makeup", "comp_auto",   "fader",       "order",
};

// The on/off parameters; each must be stepped with a range of exactly 0 to 1.
const char* const switchIds[] = { "drive_in",   "filt_in",    "gate_in", "eq_in",
                                  "eq_lf_bell", "eq_hf_bell", "comp_in", "comp_auto" };

// Finds the info whose numeric id matches what expectedParameterId gives for the string, by linear
// search; throws std::runtime_error when none matches, which EXPECT_NO_THROW then reports.
const clapabi::ParamInfo& infoFor (const std::vector<clapabi::ParamInfo>& infos, const std::string& parameterId)
{
    const auto id = expectedParameterId (parameterId);
    const auto found = std::find_if (infos.begin(), infos.end(), [id] (const auto& info) { return info.id == id; });
    if (found == infos.end())
        throw std::runtime_error ("no parameter " + parameterId);
    return *found;
}

std::string text (const PluginInstance& instance, clapabi::Id id, double value)
{
    // Zeroed first, so a call that writes nothing still yields an empty string rather than stack
    // bytes; a failed conversion is recorded by EXPECT_TRUE and the buffer is returned anyway.
    char buffer[256] = {};
    EXPECT_TRUE (instance.params->valueToText (instance.plugin, id, value, buffer, sizeof (buffer)));
    return buffer;
}

std::vector<clapabi::Id> allIds()
{
    std::vector<clapabi::Id> ids;
    for (const char* name : parameterIds)
        ids.push_back (expectedParameterId (name));
    return ids;
}

// Reads the current value of each parameter in parameterIds order; comparing two such vectors
// checks every value at once, exactly, with no tolerance.
std::vector<double> allValues (const PluginInstance& instance)
{
    std::vector<double> values;
    for (auto id : allIds())
        values.push_back (instance.value (id));
    return values;
}

// A value for every parameter away from its default, inside its range.
void setUnusualValues (const PluginInstance& instance)
{
    for (const auto& info : instance.parameterInfos())
    {
        // A point 37% into the range, e.g. input from -20 to 20 becomes -20 + 0.37 * 40 = -5.2,
        // which differs from its default of 0.
        double value = info.minValue + 0.37 * (info.maxValue - info.minValue);
        if ((info.flags & clapabi::paramIsStepped) != 0)
            value = info.defaultValue == info.maxValue ? info.minValue : info.maxValue;
        instance.setByFlush (info.id, value);
    }
}

// One block straight through the ABI, for buffers the test host's helper does not describe.
std::int32_t processBuffers (const PluginInstance& instance, clapabi::AudioBuffer& output,
                             const clapabi::AudioBuffer* input, std::uint32_t frames, const InputEventList& events)
{
    // Events the plug-in sends back are collected here and dropped when the function returns.
    OutputEventList ignored;
    clapabi::Process data {};
    data.framesCount = frames;
    data.audioInputs = input;
    data.audioOutputs = &output;
    // With no input buffer the input count is 0, so passing the same buffer as output and input is
    // the only way to get in-place processing here.
    data.audioInputsCount = input != nullptr ? 1 : 0;
    data.audioOutputsCount = 1;
    data.inEvents = events.get();
    data.outEvents = ignored.get();
    // Returns the plug-in's own status, e.g. processError for unusable buffers.
    return instance.plugin->process (instance.plugin, &data);
}

// JUCE's binary XML block around the given text.
std::vector<std::uint8_t> stateBlock (const std::string& xml)
{
    // Four fixed header bytes, then a four-byte length and the text with a terminating zero.
    std::vector<std::uint8_t> block { 0x56, 0x43, 0x32, 0x21 };
    // The length counts the terminating zero: a 10-character text gives 11.
    const auto length = (std::uint32_t) xml.size() + 1;
    // Least significant byte first, so a length of 11 is written as 11, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        block.push_back ((std::uint8_t) (length >> (8 * i)));
    block.insert (block.end(), xml.begin(), xml.end());
    block.push_back (0);
    return block;
}

std::vector<std::uint8_t> saveState (const PluginInstance& instance, std::size_t maxPerCall = SIZE_MAX)
{
    // maxPerCall caps how many bytes the plug-in may hand over per write, forcing it to loop over
    // partial writes.
    MemoryOutputStream stream (maxPerCall);
    EXPECT_TRUE (instance.state->save (instance.plugin, stream.get()));
    return stream.bytes;
}
} // namespace

//==============================================================================
TEST (ClapEntry, InitAndDeinitMayRepeat)
{
    // The entry must report CLAP version 1.2.7.
    const auto& entry = ClapLibrary::entry();
    EXPECT_EQ (entry.clapVersion.major, 1u);
    EXPECT_EQ (entry.clapVersion.minor, 2u);
    EXPECT_EQ (entry.clapVersion.revision, 7u);

    // Two full init/getFactory/deinit rounds, checking that the entry can be brought up again
    // after deinit.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE (entry.init (ClapLibrary::path()));
        auto* factory = static_cast<const clapabi::PluginFactory*> (entry.getFactory ("clap.plugin-factory"));
        ASSERT_NE (factory, nullptr);
        EXPECT_EQ (factory->getPluginCount (factory), 1u);

        TestHost host;
        {
            // Kept in its own braces so the instance is destroyed before deinit runs.
            PluginInstance instance (*factory, host);
            EXPECT_EQ (instance.params->count (instance.plugin), 33u);
        }
        entry.deinit();
    }
}

TEST (ClapEntry, OffersOnlyThePluginFactory)
{
    FactoryScope scope;
    const auto& entry = ClapLibrary::entry();
    EXPECT_EQ (entry.getFactory ("clap.plugin-factory"), &scope.factory());
    // Near misses of the factory id: a trailing space, other versions, other factory kinds, the
    // empty string and upper case must all give nullptr.
    for (const char* other : { "clap.plugin-factory ", "clap.plugin-factory/2", "clap.preset-discovery-factory/2",
                               "clap.plugin-invalidation-factory/1", "", "CLAP.PLUGIN-FACTORY" })
        EXPECT_EQ (entry.getFactory (other), nullptr) << other;
    EXPECT_EQ (entry.getFactory (nullptr), nullptr);
}

TEST (ClapEntry, CreatesOnlyForTheExactId)
{
    FactoryScope scope;
    const auto& factory = scope.factory();
    TestHost host;

    // Ids that differ by one character, a trailing space, letter case or prefix must all be
    // refused.
    for (const char* wrong :
         { "example.brassmoth.tarnwic", "example.brassmoth.tarnwickx", "example.brassmoth.tarnwick ",
           "Example.Brassmoth.Tarnwick", "", "com.brassmoth.tarnwick" })
        EXPECT_EQ (factory.createPlugin (&factory, host.get(), wrong), nullptr) << wrong;
    EXPECT_EQ (factory.createPlugin (&factory, host.get(), nullptr), nullptr);
    // A valid id without a host is also refused.
    EXPECT_EQ (factory.createPlugin (&factory, nullptr, TARNWICK_CLAP_ID), nullptr);
    // Only index 0 exists; index 1 is past the single descriptor.
    EXPECT_EQ (factory.getPluginDescriptor (&factory, 1), nullptr);

    // No host callbacks while being created.
    auto* plugin = factory.createPlugin (&factory, host.get(), TARNWICK_CLAP_ID);
    ASSERT_NE (plugin, nullptr);
    // Creation alone must trigger none of the host callbacks the test host counts, nor register a
    // timer.
    EXPECT_EQ (host.flushRequests + host.paramRescans + host.callbackRequests + host.restartRequests, 0);
    EXPECT_TRUE (host.timers.empty());
    // Created without PluginInstance, so it is destroyed by hand.
    plugin->destroy (plugin);
}

TEST (ClapEntry, DescriptorIsTheProducts)
{
    FactoryScope scope;
    const auto& factory = scope.factory();
    const auto* descriptor = factory.getPluginDescriptor (&factory, 0);
    ASSERT_NE (descriptor, nullptr);

    EXPECT_STREQ (descriptor->id, "example.brassmoth.tarnwick");
    EXPECT_STREQ (descriptor->id, TARNWICK_CLAP_ID);
    EXPECT_STREQ (descriptor->name, "Tarnwick");
    EXPECT_STREQ (descriptor->vendor, "Brassmoth");
    EXPECT_STREQ (descriptor->version, "0.1.1");
    EXPECT_STREQ (descriptor->url, TARNWICK_WEBSITE);
    EXPECT_STREQ (
        descriptor->description,
        "A channel strip off a broken old console: drive, filters, gate, EQ and compressor in any order, at zero latency.");
    EXPECT_EQ (descriptor->clapVersion.major, 1u);

    std::set<std::string> features;
    int count = 0;
    // The features array ends at a null pointer; count counts the entries before it.
    for (auto* feature = descriptor->features; *feature != nullptr; ++feature, ++count)
        features.insert (*feature);
    // A set drops repeats, so a size smaller than count means some feature was listed twice.
    EXPECT_EQ ((int) features.size(), count) << "duplicate features";
    for (const char* wanted :
         { "audio-effect", "stereo", "mono", "distortion", "filter", "gate", "equalizer", "compressor" })
        EXPECT_EQ (features.count (wanted), 1u) << wanted;

    // The instance's descriptor says the same.
    TestHost host;
    PluginInstance instance (factory, host);
    const auto* own = instance.plugin->desc;
    ASSERT_NE (own, nullptr);
    // Member pointers let one loop compare each string field of the two descriptors.
    for (auto field : { &clapabi::PluginDescriptor::id, &clapabi::PluginDescriptor::name,
                        &clapabi::PluginDescriptor::vendor, &clapabi::PluginDescriptor::url,
                        &clapabi::PluginDescriptor::manualUrl, &clapabi::PluginDescriptor::supportUrl,
                        &clapabi::PluginDescriptor::version, &clapabi::PluginDescriptor::description })
        EXPECT_STREQ (own->*field, descriptor->*field);
    // Goes up to and including count so the terminating null slot is compared too; a null on
    // either side is mapped to an empty string for the comparison.
    for (int i = 0; i <= count; ++i)
    {
        EXPECT_EQ (own->features[i] == nullptr ? std::string() : own->features[i],
                   descriptor->features[i] == nullptr ? std::string() : descriptor->features[i]);
    }
}

TEST (ClapEntry, ExportsOnlyClapEntry)
{
    // nm -D --defined-only lists the dynamic symbols the library defines; each output line ends
    // with the symbol name.
    const std::string command = std::string ("nm -D --defined-only '") + ClapLibrary::path() + "'";
    FILE* pipe = popen (command.c_str(), "r");
    ASSERT_NE (pipe, nullptr);
    std::vector<std::string> names;
    char line[1024];
    while (std::fgets (line, sizeof (line), pipe) != nullptr)
    {
        std::string entry (line);
        // Trailing spaces and the newline are cut first, so the name is whatever follows the last
        // remaining space.
        entry.erase (entry.find_last_not_of (" \n") + 1);
        names.push_back (entry.substr (entry.find_last_of (' ') + 1));
    }
    // A non-zero status means nm failed, and an empty name list would then prove nothing.
    ASSERT_EQ (pclose (pipe), 0);
    // The only symbol the library may export is clap_entry.
    EXPECT_EQ (names, std::vector<std::string> { "clap_entry" });
}

//==============================================================================
class ClapInstance : public ::testing::Test
{
protected:
    // Declared in this order because members are built in declaration order: instance needs
    // scope.factory() and host, and is destroyed before both.
    FactoryScope scope;
    TestHost host;
    PluginInstance instance { scope.factory(), host };
};

TEST_F (ClapInstance, ParametersHaveStableIdsRealRangesAndFlags)
{
    const auto infos = instance.parameterInfos();
    // One info per known id, so no parameter is missing or extra.
    ASSERT_EQ (infos.size(), std::size (parameterIds));

    std::set<clapabi::Id> ids;
    for (const auto& info : infos)
    {
        ids.insert (info.id);
        EXPECT_NE (info.id, clapabi::invalidId);
        EXPECT_GT (std::strlen (info.name), 0u);
        EXPECT_TRUE (std::isfinite (info.minValue) && std::isfinite (info.maxValue));
        EXPECT_LT (info.minValue, info.maxValue);
        EXPECT_GE (info.defaultValue, info.minValue);
        EXPECT_LE (info.defaultValue, info.maxValue);
        EXPECT_NE (info.flags & clapabi::paramIsAutomatable, 0u) << info.name;
        EXPECT_EQ (info.flags & clapabi::paramIsBypass, 0u) << info.name;
        // A new instance holds each parameter at its declared default.
        EXPECT_DOUBLE_EQ (instance.value (info.id), info.defaultValue) << info.name;
    }
    // Distinct ids: the set would be smaller if two infos shared one.
    EXPECT_EQ (ids.size(), infos.size());
    for (const char* parameterId : parameterIds)
        EXPECT_NO_THROW (infoFor (infos, parameterId)) << parameterId;

    struct Expected
    {
        const char* id;
        double min, max, def;
        bool stepped;
    };
    // Exact ranges, defaults and stepping for a sample of parameters, compared within 0.001.
    const Expected table[] = {
        { "input", -20.0, 20.0, 0.0, false },      { "drive", 0.0, 100.0, 0.0, false },
        { "drive_stage", 0.0, 2.0, 0.0, true },    { "hpf", 20.0, 3150.0, 20.0, false },
        { "lpf", 160.0, 25000.0, 25000.0, false }, { "gate_thr", -80.0, 0.0, -50.0, false },
        { "comp_ratio", 1.0, 20.0, 4.0, false },   { "comp_makeup", -12.0, 24.0, 0.0, false },
        { "fader", 0.0, 1.0, 0.75, false },        { "order", 0.0, 119.0, 0.0, true },
    };
    for (const auto& row : table)
    {
        const auto& info = infoFor (infos, row.id);
        EXPECT_NEAR (info.minValue, row.min, 1.0e-3) << row.id;
        EXPECT_NEAR (info.maxValue, row.max, 1.0e-3) << row.id;
        EXPECT_NEAR (info.defaultValue, row.def, 1.0e-3) << row.id;
        EXPECT_EQ ((info.flags & clapabi::paramIsStepped) != 0, row.stepped) << row.id;
    }
    for (const char* id : switchIds)
    {
        const auto& info = infoFor (infos, id);
        EXPECT_NE (info.flags & clapabi::paramIsStepped, 0u) << id;
        // Switches run exactly from 0 to 1.
        EXPECT_EQ (info.minValue, 0.0);
        EXPECT_EQ (info.maxValue, 1.0);
    }
}

TEST_F (ClapInstance, EveryValueGoesToTextAndBack)
{
    for (const auto& info : instance.parameterInfos())
    {
        const bool stepped = (info.flags & clapabi::paramIsStepped) != 0;
        for (double proportion : { 0.0, 0.1, 0.25, 0.5, 0.77, 1.0 })
        {
            // Points across the range, e.g. order (0 to 119) at 0.77 gives 91.63, rounded to 92
            // below.
            double value = info.minValue + proportion * (info.maxValue - info.minValue);
            // Stepped parameters only hold whole numbers, so the value is rounded to one they can
            // hold.
            if (stepped)
                value = std::round (value);

            const auto first = text (instance, info.id, value);
            EXPECT_FALSE (first.empty()) << info.name;

            double parsed = 0.0;
            ASSERT_TRUE (instance.params->textToValue (instance.plugin, info.id, first.c_str(), &parsed))
                << info.name << " \"" << first << "\"";
            EXPECT_GE (parsed, info.minValue);
            EXPECT_LE (parsed, info.maxValue);
            if (stepped)
            {
                // Stepped values must come back exactly, and their text must match the first text.
                EXPECT_EQ (parsed, value) << info.name;
                EXPECT_EQ (text (instance, info.id, parsed), first) << info.name;
                continue;
            }

            // Texts are rounded, so the value comes back near, not exact; and a second trip
            // through the text changes nothing more. (A parsed value may sit a float step off,
            // which can move a text on a unit boundary, such as "1.00 s" to "1000 ms", once.)
            // Texts show three significant digits, or whole numbers from 10 up.
            auto tolerance = std::max (0.01 * std::abs (value), 0.005 * (info.maxValue - info.minValue));
            // The tolerance is the larger of 1% of the value and 0.5% of the range, at least 0.5
            // from magnitude 10 up; e.g. hpf at 0.5 of its range is 1585, giving max(15.85, 15.65)
            // = 15.85.
            if (std::abs (value) >= 10.0)
                tolerance = std::max (tolerance, 0.5);
            EXPECT_NEAR (parsed, value, tolerance) << info.name << " \"" << first << "\"";
            // The second trip starts from the parsed value; its text must then be stable under one
            // more parse and print.
            const auto second = text (instance, info.id, parsed);
            double again = 0.0;
            ASSERT_TRUE (instance.params->textToValue (instance.plugin, info.id, second.c_str(), &again));
            EXPECT_EQ (text (instance, info.id, again), second) << info.name << " at " << value;
        }
    }

    const auto input = expectedParameterId ("input");
    double parsed = 0.0;
    // An empty text and an unknown id are both refused.
    EXPECT_FALSE (instance.params->textToValue (instance.plugin, input, "", &parsed));
    EXPECT_FALSE (instance.params->textToValue (instance.plugin, clapabi::invalidId, "1", &parsed));
    // Filled with 'x' so an unterminated result would show; -12.3 needs more than four bytes, so
    // the text is truncated yet the call succeeds with a zero in the last byte.
    char small[4] = { 'x', 'x', 'x', 'x' };
    EXPECT_TRUE (instance.params->valueToText (instance.plugin, input, -12.3, small, sizeof (small)));
    EXPECT_EQ (small[3], '\0');
    // A NaN value has no text and is refused.
    EXPECT_FALSE (instance.params->valueToText (instance.plugin, input, std::nan (""), small, sizeof (small)));
}

TEST_F (ClapInstance, AudioPortsOfferMonoAndStereo)
{
    ASSERT_NE (instance.audioPorts, nullptr);
    ASSERT_NE (instance.audioPortsConfig, nullptr);

    // Each direction has exactly one main port, paired in place with itself, and no port at index
    // 1.
    const auto check = [this] (std::uint32_t channels, const char* type)
    {
        for (bool isInput : { true, false })
        {
            ASSERT_EQ (instance.audioPorts->count (instance.plugin, isInput), 1u);
            clapabi::AudioPortInfo info {};
            ASSERT_TRUE (instance.audioPorts->get (instance.plugin, 0, isInput, &info));
            EXPECT_EQ (info.channelCount, channels);
            EXPECT_STREQ (info.portType, type);
            EXPECT_NE (info.flags & clapabi::audioPortIsMain, 0u);
            EXPECT_EQ (info.inPlacePair, info.id);
            EXPECT_FALSE (instance.audioPorts->get (instance.plugin, 1, isInput, &info));
        }
    };
    check (2, "stereo");

    // Two layouts, stereo first and mono second; an unknown layout id is refused.
    ASSERT_EQ (instance.audioPortsConfig->count (instance.plugin), 2u);
    clapabi::AudioPortsConfig configs[2] {};
    for (std::uint32_t i = 0; i < 2; ++i)
        ASSERT_TRUE (instance.audioPortsConfig->get (instance.plugin, i, &configs[i]));
    EXPECT_STREQ (configs[0].mainOutputPortType, "stereo");
    EXPECT_STREQ (configs[1].mainOutputPortType, "mono");
    EXPECT_EQ (configs[1].mainInputChannelCount, 1u);
    EXPECT_FALSE (instance.audioPortsConfig->select (instance.plugin, 12345));

    ASSERT_TRUE (instance.audioPortsConfig->select (instance.plugin, configs[1].id));
    check (1, "mono");

    // Selecting a layout while active must fail; after deactivate the same call succeeds.
    ASSERT_TRUE (instance.activate (48000.0, 512));
    EXPECT_FALSE (instance.audioPortsConfig->select (instance.plugin, configs[0].id)) << "selected while active";
    instance.deactivate();
    ASSERT_TRUE (instance.audioPortsConfig->select (instance.plugin, configs[0].id));
    check (2, "stereo");
}

TEST_F (ClapInstance, LatencyIsZero)
{
    ASSERT_NE (instance.latency, nullptr);
    ASSERT_TRUE (instance.activate (44100.0, 256));
    EXPECT_EQ (instance.latency->get (instance.plugin), 0u);
}

//==============================================================================
struct ProcessCase
{
    // One sample rate and maximum block size to run the processing tests at.
    double sampleRate;
    std::uint32_t blockSize;
};

// Adds the value-parameterised interface to the ClapInstance fixture, so each ProcessCase gets its
// own instance.
class ClapProcessing : public ClapInstance, public ::testing::WithParamInterface<ProcessCase>
{};

// With every section out, the input at 0 dB and the fader at 0.75 the strip is transparent:
// whatever the rate and block size, in place or not, the output is the input to the bit.
TEST_P (ClapProcessing, DefaultStripPassesAudioUntouched)
{
    const auto [sampleRate, blockSize] = GetParam();
    ASSERT_TRUE (instance.activate (sampleRate, blockSize));

    // In place, the output starts as a copy of the input and no input is passed; otherwise the
    // output is prefilled with 9.0 so any sample the plug-in fails to write shows up.
    for (bool inPlace : { true, false })
    {
        for (int block = 0; block < 3; ++block)
        {
            std::vector<std::vector<float>> input (2, std::vector<float> (blockSize));
            for (std::uint32_t i = 0; i < blockSize; ++i)
            {
                // The phase continues across blocks via i + block * blockSize, so the three blocks
                // form one signal.
                input[0][i] = 0.5f * std::sin (0.01f * (float) (i + block * blockSize));
                input[1][i] = -0.25f * std::cos (0.003f * (float) (i + block * blockSize));
            }
            auto output = inPlace ? input : std::vector<std::vector<float>> (2, std::vector<float> (blockSize, 9.0f));
            ASSERT_EQ (instance.process (output, inPlace ? nullptr : &input, blockSize), clapabi::processContinue);
            // Float vector equality: every sample must match bit for bit.
            EXPECT_EQ (output, input);
        }
    }
}

// An input-gain change lands at its sample: nothing moves before it, the 20 ms ramp starts on
// it and ends on +20 dB.
TEST_P (ClapProcessing, ParameterEventsTakeEffectAtTheirOffsets)
{
    const auto [sampleRate, blockSize] = GetParam();
    ASSERT_TRUE (instance.activate (sampleRate, blockSize));

    // 20 ms in samples, e.g. 0.02 * 48000 = 960, or 24.69 rounded to 25 at 1234.5678 Hz.
    const auto rampSamples = (std::uint32_t) std::lround (0.02 * sampleRate);
    // A third of the way into the first block; with a block size of 1 this is sample 0, so offset
    // is always inside the first block.
    const std::uint32_t offset = blockSize / 3;
    // The run covers the event, the whole ramp and 64 more samples; at 48000 Hz with 512-frame
    // blocks it is 170 + 960 + 64 = 1194, processed as three blocks.
    const std::uint32_t total = offset + rampSamples + 64;
    const float level = 0.01f;

    std::vector<float> heard;
    for (std::uint32_t start = 0; start < total; start += blockSize)
    {
        std::vector<std::vector<float>> audio (2, std::vector<float> (blockSize, level));
        InputEventList events;
        // The event goes only into the first block; later blocks carry the ramp on from the
        // plug-in's own state.
        if (start == 0)
            events.addValue (offset, expectedParameterId ("input"), 20.0);
        ASSERT_EQ (instance.process (audio, nullptr, blockSize, &events), clapabi::processContinue);
        heard.insert (heard.end(), audio[1].begin(), audio[1].end());
    }

    for (std::uint32_t i = 0; i < offset; ++i)
        ASSERT_EQ (heard[i], level) << "moved before the event, at " << i;
    EXPECT_GT (heard[offset], level) << "the ramp does not start at the event";
    // +20 dB is a gain of 10; when the ramp spans more than two samples its first sample must lie
    // between the old and new gain.
    if (rampSamples > 2)
    {
        EXPECT_LT (heard[offset], 10.0f * level);
    }
    // From the end of the ramp on, the gain is 10 within 1e-6.
    for (std::uint32_t i = offset + rampSamples; i < total; ++i)
        ASSERT_NEAR (heard[i], 10.0f * level, 1.0e-6f) << i;
    EXPECT_DOUBLE_EQ (instance.value (expectedParameterId ("input")), 20.0);
}

// Cases include one-sample and odd-sized blocks and rates from 1234.5678 Hz to 768 kHz; the case
// name truncates the rate, so 1234.5678 appears as 1234Hz_17.
INSTANTIATE_TEST_SUITE_P (
    RatesAndBlocks, ClapProcessing,
    ::testing::Values (ProcessCase { 44100.0, 1 }, ProcessCase { 44100.0, 4096 }, ProcessCase { 48000.0, 7 },
                       ProcessCase { 48000.0, 512 }, ProcessCase { 96000.0, 256 }, ProcessCase { 96000.0, 1000 },
                       ProcessCase { 192000.0, 3 }, ProcessCase { 192000.0, 4096 }, ProcessCase { 8000.0, 10 },
                       ProcessCase { 1234.5678, 17 }, ProcessCase { 384000.0, 2027 }, ProcessCase { 768000.0, 1024 }),
    [] (const auto& testCase)
    { return std::to_string ((int) testCase.param.sampleRate) + "Hz_" + std::to_string (testCase.param.blockSize); });

TEST_F (ClapInstance, SeveralEventsInOneBlockEachLandAtTheirSample)
{
    ASSERT_TRUE (instance.activate (48000.0, 4096));
    const auto fader = expectedParameterId ("fader");
    const auto input = expectedParameterId ("input");

    // Two changes that cancel out at 100 (fader down to its -10 dB point, input +10 dB), then
    // silence from the fader's bottom at 3000.
    InputEventList events;
    events.addValue (100, fader, 0.5);
    // Both events sit at sample 100; per the comment above, -10 dB from the fader and +10 dB at
    // the input cancel out.
    events.addValue (100, input, 10.0);
    events.addValue (3000, fader, 0.0);
    std::vector<std::vector<float>> audio (2, std::vector<float> (4096, 0.1f));
    ASSERT_EQ (instance.process (audio, nullptr, 4096, &events), clapabi::processContinue);

    // Nothing may change before sample 100.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (audio[0][i], 0.1f) << i;
    EXPECT_NE (audio[0][100], 0.1f);
    EXPECT_LT (audio[0][2999], 0.1f); // the fader's 0.5 is below its unity point
    EXPECT_GT (audio[0][2999], 0.0f);
    EXPECT_LT (audio[0][3000], audio[0][2999]);
    // 960 samples is 20 ms at 48 kHz, the ramp length, plus 10 samples of margin; index 3970 is
    // still inside the 4096-frame block.
    EXPECT_EQ (audio[0][3000 + 960 + 10], 0.0f) << "the fader's bottom is silent";
}

TEST_F (ClapInstance, BadEventsAreDroppedOrClamped)
{
    ASSERT_TRUE (instance.activate (48000.0, 64));
    const auto input = expectedParameterId ("input");
    const auto infos = instance.parameterInfos();
    auto* inputCookie = infoFor (infos, "input").cookie;

    InputEventList events;
    // NaN, infinity and an unknown id must be dropped; the event in space 1 is not in the space
    // the plug-in listens to, so input must not become 7.
    events.addValue (0, input, std::nan (""));
    events.addValue (0, input, INFINITY);
    events.addValue (0, clapabi::invalidId, 3.0);
    events.addValue (1, input, 7.0, nullptr, 1);                       // another event space
    // Carries the fader's cookie yet the input's id; the final input value of -5 shows the id
    // decides the target.
    events.addValue (2, input, -5.0, infoFor (infos, "fader").cookie); // a cookie of another parameter
    events.addValue (3, expectedParameterId ("drive_stage"), 1.7);     // stepped: truncated
    // Timed after the 64-frame block and past the range: it is still applied, clamped to the
    // maximum of 119.
    events.addValue (900, expectedParameterId ("order"), 500.0);       // past the block, beyond the range
    std::vector<std::vector<float>> audio (2, std::vector<float> (64, 0.1f));
    ASSERT_EQ (instance.process (audio, nullptr, 64, &events), clapabi::processContinue);
    EXPECT_DOUBLE_EQ (instance.value (input), -5.0);
    EXPECT_DOUBLE_EQ (instance.value (expectedParameterId ("order")), 119.0);
    // The stepped value 1.7 is held as 1.0, truncated rather than rounded.
    EXPECT_DOUBLE_EQ (instance.value (expectedParameterId ("drive_stage")), 1.0);
    for (float sample : audio[0])
        EXPECT_TRUE (std::isfinite (sample));

    InputEventList withCookie;
    withCookie.addValue (0, input, 4.5, inputCookie);
    // A matching cookie is accepted too, here through flush outside any block.
    instance.params->flush (instance.plugin, withCookie.get(), nullptr);
    EXPECT_DOUBLE_EQ (instance.value (input), 4.5);
}

TEST_F (ClapInstance, HostChangesAreNotSentBack)
{
    OutputEventList out;
    InputEventList in;
    in.addValue (0, expectedParameterId ("drive"), 42.0);
    // A value set through flush with an output list must not be echoed into that list.
    instance.params->flush (instance.plugin, in.get(), out.get());
    EXPECT_DOUBLE_EQ (instance.value (expectedParameterId ("drive")), 42.0);

    instance.params->flush (instance.plugin, nullptr, out.get());
    EXPECT_TRUE (out.events.empty());
    // Nor may the plug-in ask the host for a flush afterwards.
    EXPECT_EQ (host.flushRequests, 0);

    // Nor is a value the host sets, by flush or in a block, a change to its project.
    ASSERT_TRUE (instance.activate (48000.0, 64));
    InputEventList inBlock;
    inBlock.addValue (0, expectedParameterId ("drive"), 24.0);
    std::vector<std::vector<float>> audio (2, std::vector<float> (64, 0.0f));
    // The same holds for a value arriving in a processed block: no output events, and no dirty
    // mark from either thread.
    instance.process (audio, nullptr, 64, &inBlock, &out);
    EXPECT_DOUBLE_EQ (instance.value (expectedParameterId ("drive")), 24.0);
    EXPECT_TRUE (out.events.empty());
    EXPECT_EQ (host.dirtyMarks + host.dirtyMarksOffMainThread, 0);
}

//==============================================================================
TEST_F (ClapInstance, StateReadInSmallPiecesRestoresEveryValue)
{
    setUnusualValues (instance);
    const auto values = allValues (instance);
    // A snapshot of the state with no per-write limit, the reference for every later comparison.
    const auto whole = saveState (instance);
    EXPECT_EQ (saveState (instance, 3), whole) << "a host taking 3 bytes per write gets the same bytes";

    TestHost otherHost;
    PluginInstance other (scope.factory(), otherHost);
    // The state is fed to a second instance seven bytes per read, so load must gather a state
    // spread over many reads.
    MemoryInputStream stream (whole, 7);
    ASSERT_TRUE (other.state->load (other.plugin, stream.get()));
    EXPECT_EQ (allValues (other), values);
    // Saving the loaded instance must give back the exact bytes, not just equal values.
    EXPECT_EQ (saveState (other), whole);
    EXPECT_EQ (otherHost.paramRescans, 0) << "the host that loaded the state reads the values itself";

    OutputEventList out;
    // A flush after the load must produce no events.
    other.params->flush (other.plugin, nullptr, out.get());
    EXPECT_TRUE (out.events.empty()) << "a loaded state is not announced as automation";
}

// A project opened is no edit: neither a new instance nor a restored state sends the host a
// value or a gesture, from the main thread's flush or from the audio thread, so no session turns
// dirty and no automation is written.
TEST_F (ClapInstance, NeitherANewInstanceNorARestoreTellsTheHostOfAnEdit)
{
    TestHost savingHost;
    PluginInstance saving (scope.factory(), savingHost);
    setUnusualValues (saving);
    const auto state = saveState (saving);

    TestHost loadedHost;
    PluginInstance loaded (scope.factory(), loadedHost);
    // What the host hears after letting the plug-in's main-thread work run a while, through the
    // timers and file descriptors it asked for.
    const auto heard = [&loaded, &loadedHost]
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (200);
        while (std::chrono::steady_clock::now() < end)
        {
            std::vector<pollfd> watched;
            for (const auto& [fd, flags] : loadedHost.fds)
                watched.push_back ({ fd, POLLIN, 0 });
            // Waits up to 10 ms for any file descriptor the plug-in registered; ready, error or
            // hang-up descriptors are handed back through onFd.
            poll (watched.data(), watched.size(), 10);
            for (const auto& entry : watched)
                if ((entry.revents & (POLLIN | POLLERR | POLLHUP)) != 0)
                    loaded.fdSupport->onFd (loaded.plugin, entry.fd, clapabi::fdRead);
            // Iterates a copy, so a callback that adds or removes timers does not disturb the
            // loop; each registered timer fires once per pass.
            const auto timers = loadedHost.timers;
            for (const auto& [id, period] : timers)
                loaded.timerSupport->onTimer (loaded.plugin, id);
        }
        OutputEventList out;
        loaded.params->flush (loaded.plugin, nullptr, out.get());
        std::vector<std::vector<float>> audio (2, std::vector<float> (64, 0.0f));
        // The block's output events go into the same list as the flush's, so both count.
        loaded.process (audio, nullptr, 64, nullptr, &out);
        return out.events.size();
    };

    // Activated first because heard processes a block.
    ASSERT_TRUE (loaded.activate (48000.0, 64));
    EXPECT_EQ (heard(), 0u) << "on load";
    EXPECT_EQ (loadedHost.flushRequests, 0);
    EXPECT_EQ (loadedHost.dirtyMarks + loadedHost.dirtyMarksOffMainThread, 0) << "on load";

    // SIZE_MAX lets each read return everything left.
    MemoryInputStream stream (state, SIZE_MAX);
    ASSERT_TRUE (loaded.state->load (loaded.plugin, stream.get()));
    EXPECT_EQ (allValues (loaded), allValues (saving));
    EXPECT_EQ (heard(), 0u) << "after a restore";
    EXPECT_EQ (loadedHost.flushRequests, 0);
    EXPECT_EQ (loadedHost.dirtyMarks + loadedHost.dirtyMarksOffMainThread, 0) << "after a restore";
    // No rescan either: a restore must tell the host nothing.
    EXPECT_EQ (loadedHost.paramRescans, 0) << "after a restore";
}

// A value for the parameter: at its minimum, maximum or default in the first three rounds, then
// random, even over the range or, for a positive range, over its logarithm.
double valueForRound (const clapabi::ParamInfo& info, int round, std::mt19937& random)
{
    // Rounds 0, 1 and 2 return the minimum, maximum and default, so those are tested exactly.
    if (round < 3)
        return round == 0 ? info.minValue : round == 1 ? info.maxValue : info.defaultValue;
    // The uniform draw comes before the coin flip; this order fixes the sequence a seeded
    // generator produces.
    const double u = std::uniform_real_distribution<double> (0.0, 1.0) (random);
    if (info.minValue > 0.0 && random() % 2 == 0)
        return info.minValue * std::pow (info.maxValue / info.minValue, u);
    return info.minValue + u * (info.maxValue - info.minValue);
}

// A project opened and saved without an edit comes back as it was, however often: every value
// the host set keeps every bit, and every state saved again keeps every byte.
TEST_F (ClapInstance, SavedValuesComeBackExactlyThroughEveryLoad)
{
    const auto infos = instance.parameterInfos();
    // A fixed seed makes each run use the same values.
    std::mt19937 random (20);
    for (int round = 0; round < 60; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        TestHost firstHost;
        PluginInstance first (scope.factory(), firstHost);
        for (const auto& info : infos)
            first.setByFlush (info.id, valueForRound (info, round, random));
        const auto values = allValues (first);
        const auto state = saveState (first);

        auto block = state;
        // Rounds 0 to 2 and every 20th round chain ten load-and-save cycles, the rest one; each
        // cycle loads the bytes the previous instance saved.
        for (int load = 1; load <= (round < 3 || round % 20 == 0 ? 10 : 1); ++load)
        {
            TestHost loadedHost;
            PluginInstance loaded (scope.factory(), loadedHost);
            MemoryInputStream stream (block, SIZE_MAX);
            ASSERT_TRUE (loaded.state->load (loaded.plugin, stream.get()));
            ASSERT_EQ (allValues (loaded), values) << "load " << load;
            block = saveState (loaded);
            // After each cycle the bytes must equal the first save, so nothing drifts over
            // repeated saves.
            ASSERT_EQ (block, state) << "load " << load;
        }
    }
}

// A host that records the values it reads and plays them back gets exactly those values; the
// range ends and defaults read back as set. Other values move at most a float step or two, to
// the nearest value the range holds.
TEST_F (ClapInstance, AValueSetByTheHostReadsBackAsSet)
{
    std::mt19937 random (19);
    for (const auto& info : instance.parameterInfos())
    {
        for (int round = 0; round < 300; ++round)
        {
            // Min, max and default first, then random values from the same distribution
            // valueForRound uses.
            const double asked = valueForRound (info, round, random);
            instance.setByFlush (info.id, asked);
            const double held = instance.value (info.id);
            if (round < 3)
            {
                // The range ends must be held exactly as asked; round 2 asks for the default and
                // must hold it.
                ASSERT_EQ (held, round < 2 ? asked : info.defaultValue) << info.name << " round " << round;
            }

            // The parameter is moved to an end and back to the held value; that value must then be
            // held unchanged, so a held value is never moved again.
            instance.setByFlush (info.id, round % 2 == 0 ? info.minValue : info.maxValue);
            instance.setByFlush (info.id, held);
            ASSERT_EQ (instance.value (info.id), held) << info.name << " asked " << asked;
        }
    }
}

TEST_F (ClapInstance, EmptyOrCorruptStateIsRefusedAndChangesNothing)
{
    setUnusualValues (instance);
    const auto good = saveState (instance);
    const auto values = allValues (instance);

    std::vector<std::vector<std::uint8_t>> bad;
    // Empty input, nine arbitrary bytes, half a good state and its first eight bytes.
    bad.push_back ({});
    bad.push_back ({ 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    bad.push_back (std::vector<std::uint8_t> (good.begin(), good.begin() + (std::ptrdiff_t) good.size() / 2));
    bad.push_back (std::vector<std::uint8_t> (good.begin(), good.begin() + 8));
    {
        auto garbled = good;
        // Every fifth byte from the ninth on is overwritten with '<', leaving the first eight
        // bytes of the good state in place.
        for (std::size_t i = 8; i < garbled.size(); i += 5)
            garbled[i] = '<';
        bad.push_back (garbled);
    }
    // Well-formed blocks whose XML is not a state of ours: another root, the root in other
    // letter case, and one nested deep enough to overflow the stack of a parser that recurses.
    bad.push_back (stateBlock ("<OTHER><PARAM id=\"input\" value=\"3\"/></OTHER>"));
    bad.push_back (stateBlock ("<state><PARAM id=\"input\" value=\"3\"/></state>"));
    {
        std::string deep = "<STATE>";
        // 400000 nested elements inside an otherwise valid root.
        for (int i = 0; i < 400000; ++i)
            deep += "<a>";
        for (int i = 0; i < 400000; ++i)
            deep += "</a>";
        bad.push_back (stateBlock (deep + "</STATE>"));
    }

    for (std::size_t i = 0; i < bad.size(); ++i)
    {
        // Read seven bytes at a time; each refused case must leave every value as it was.
        MemoryInputStream stream (bad[i], 7);
        EXPECT_FALSE (instance.state->load (instance.plugin, stream.get())) << "case " << i;
        EXPECT_EQ (allValues (instance), values) << "case " << i;
    }

    // The stream is expected to fail with a read error halfway through a good state; the load must
    // fail and change nothing.
    MemoryInputStream failing (good, 7, good.size() / 2);
    EXPECT_FALSE (instance.state->load (instance.plugin, failing.get())) << "a read error";
    EXPECT_EQ (allValues (instance), values);
    EXPECT_EQ (host.paramRescans, 0);
}

TEST_F (ClapInstance, ChannelsBeyondTheLayoutAreSilenced)
{
    struct Case
    {
        // Which layout to select, how many channels its ports have, and how many channels the host
        // passes.
        std::uint32_t config, portChannels, hostChannels;
    };
    // E.g. stereo with three host channels: channels 0 and 1 pass 0.25 unchanged and channel 2
    // becomes 0.
    for (const auto& row : { Case { 0, 2, 3 }, Case { 1, 1, 2 }, Case { 1, 1, 3 } })
    {
        clapabi::AudioPortsConfig config {};
        ASSERT_TRUE (instance.audioPortsConfig->get (instance.plugin, row.config, &config));
        ASSERT_TRUE (instance.audioPortsConfig->select (instance.plugin, config.id));
        // Activated inside the loop and deactivated at its end, because a layout can be selected
        // only while inactive.
        ASSERT_TRUE (instance.activate (48000.0, 32));

        std::vector<std::vector<float>> audio (row.hostChannels, std::vector<float> (32, 0.25f));
        ASSERT_EQ (instance.process (audio, nullptr, 32), clapabi::processContinue);
        for (std::uint32_t channel = 0; channel < row.hostChannels; ++channel)
            EXPECT_EQ (audio[channel], std::vector<float> (32, channel < row.portChannels ? 0.25f : 0.0f))
                << config.name << ", channel " << channel << " of " << row.hostChannels;
        instance.deactivate();
    }
}

TEST_F (ClapInstance, OddBuffersNeitherCrashNorLoseEvents)
{
    ASSERT_TRUE (instance.activate (48000.0, 64));
    const auto input = expectedParameterId ("input");

    // No channel pointers at all: the block fails, the host's change still lands.
    InputEventList events;
    events.addValue (10, input, 6.0);
    clapabi::AudioBuffer noData { nullptr, nullptr, 2, 0, 0 };
    // With no channel pointers the block returns processError, yet the event at sample 10 still
    // sets input to 6.
    EXPECT_EQ (processBuffers (instance, noData, nullptr, 64, events), clapabi::processError);
    EXPECT_DOUBLE_EQ (instance.value (input), 6.0);

    // One null pointer among the port's channels: the same.
    std::vector<float> left (64, 0.1f);
    float* oneMissing[] = { left.data(), nullptr };
    // Only the second channel pointer is null; the block fails and the event lands all the same.
    clapabi::AudioBuffer halfData { oneMissing, nullptr, 2, 0, 0 };
    InputEventList more;
    more.addValue (0, input, -3.0);
    EXPECT_EQ (processBuffers (instance, halfData, nullptr, 64, more), clapabi::processError);
    EXPECT_DOUBLE_EQ (instance.value (input), -3.0);

    // A mask the host left set on the output is cleared: the strip's output is never
    // promised to be constant, even when its input was.
    InputEventList none;
    std::vector<float> right (64, 0.1f);
    float* both[] = { left.data(), right.data() };
    // The mask marks both channels constant; output is a copy of the same buffer, so processing is
    // in place.
    clapabi::AudioBuffer constantIn { both, nullptr, 2, 0, 0b11 };
    clapabi::AudioBuffer output = constantIn;
    EXPECT_EQ (processBuffers (instance, output, &constantIn, 64, none), clapabi::processContinue);
    // The plug-in must clear the mask it was handed on the output.
    EXPECT_EQ (output.constantMask, 0u);
}

// reset clears what earlier audio left in filters, envelopes and ramps but keeps every value:
// what follows is exactly what a freshly activated instance makes of the same input.
TEST_F (ClapInstance, ResetSoundsLikeAFreshStartAndKeepsTheValues)
{
    TestHost freshHost;
    PluginInstance fresh (scope.factory(), freshHost);
    // Both instances get the same settings before activation; fresh also gets the fader at 0.6,
    // the value instance reaches through its last event.
    const std::pair<const char*, double> settings[] = {
        { "drive_in", 1.0 }, { "drive", 60.0 },     { "filt_in", 1.0 },     { "hpf", 400.0 },
        { "lpf", 3000.0 },   { "eq_in", 1.0 },      { "eq_lmf_gain", 9.0 }, { "gate_in", 1.0 },
        { "comp_in", 1.0 },  { "comp_thr", -30.0 }, { "input", 6.0 },       { "order", 57.0 },
    };
    for (const auto& [id, value] : settings)
    {
        instance.setByFlush (expectedParameterId (id), value);
        fresh.setByFlush (expectedParameterId (id), value);
    }
    fresh.setByFlush (expectedParameterId ("fader"), 0.6);
    ASSERT_TRUE (instance.activate (48000.0, 512));
    ASSERT_TRUE (fresh.activate (48000.0, 512));

    // Loud noise, and a change ramping when reset comes (its value is set in both).
    std::mt19937 random (99);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int block = 0; block < 8; ++block)
    {
        std::vector<std::vector<float>> audio (2, std::vector<float> (512));
        for (auto& channel : audio)
            for (auto& sample : channel)
                sample = noise (random);
        InputEventList events;
        // Every block sets the fader to 1.0 except the last, which sets 0.6; the 20 ms ramp (960
        // samples) outlasts the 512-frame block, so it is still moving when reset comes.
        events.addValue (0, expectedParameterId ("fader"), block == 7 ? 0.6 : 1.0);
        ASSERT_EQ (instance.process (audio, nullptr, 512, &events), clapabi::processContinue);
    }

    const auto values = allValues (instance);
    instance.plugin->reset (instance.plugin);
    // reset must leave every value as it was, and both instances must hold the same values.
    EXPECT_EQ (allValues (instance), values);
    EXPECT_EQ (allValues (fresh), values);

    for (int block = 0; block < 4; ++block)
    {
        std::vector<std::vector<float>> audio (2, std::vector<float> (512));
        for (std::uint32_t i = 0; i < 512; ++i)
            audio[0][i] = audio[1][i] = block == 0 && i < 64 ? 0.5f : 0.0f;
        auto expected = audio;
        ASSERT_EQ (instance.process (audio, nullptr, 512), clapabi::processContinue);
        ASSERT_EQ (fresh.process (expected, nullptr, 512), clapabi::processContinue);
        // Bit-exact agreement with the freshly activated instance, block by block.
        EXPECT_EQ (audio, expected) << "block " << block;
    }
}

TEST_F (ClapInstance, BlocksOfAnySizeUpToTheMaximumPassThrough)
{
    ASSERT_TRUE (instance.activate (96000.0, 4096));
    // Includes a 0-frame block and the 4096-frame maximum; with default settings each block must
    // pass through unchanged.
    for (std::uint32_t frames : { 1u, 4096u, 17u, 0u, 300u, 2u, 4095u })
    {
        std::vector<std::vector<float>> audio (2, std::vector<float> (frames));
        for (std::uint32_t i = 0; i < frames; ++i)
            audio[0][i] = audio[1][i] = (float) ((i * 7919) % 2001) / 1000.0f - 1.0f;
        const auto input = audio;
        ASSERT_EQ (instance.process (audio, nullptr, frames), clapabi::processContinue) << frames;
        EXPECT_EQ (audio, input) << frames;
    }
}

// Noise in, every parameter thrown about at random sample offsets, blocks of random length,
// resets and reactivation: the output stays finite and free of subnormals.
TEST_F (ClapInstance, RandomAutomationNeverGivesNonFiniteOrSubnormalOutput)
{
    std::mt19937 random (20261214);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::uniform_real_distribution<double> proportion (0.0, 1.0);
    const auto infos = instance.parameterInfos();

    for (double sampleRate : { 44100.0, 96000.0 })
    {
        // Activated once per rate and deactivated at the end of each rate's loop, so the second
        // rate starts from a new activation.
        ASSERT_TRUE (instance.activate (sampleRate, 2048));
        for (int block = 0; block < 200; ++block)
        {
            const auto frames = std::uniform_int_distribution<std::uint32_t> (1, 2048) (random);
            std::vector<std::vector<float>> audio (2, std::vector<float> (frames));
            for (auto& channel : audio)
                for (auto& sample : channel)
                    sample = noise (random);

            InputEventList events;
            // Events every 10 samples on even blocks and every 100 on odd ones, each at a random
            // parameter.
            const auto spacing = block % 2 == 0 ? 10u : 100u;
            for (std::uint32_t time = 0; time < frames; time += spacing)
            {
                const auto& info = infos[std::uniform_int_distribution<std::size_t> (0, infos.size() - 1) (random)];
                // Every seventh block sends only range ends, the others random values within the
                // range.
                const auto value = block % 7 == 0
                                       ? (proportion (random) < 0.5 ? info.minValue : info.maxValue)
                                       : info.minValue + proportion (random) * (info.maxValue - info.minValue);
                events.addValue (time, info.id, value);
            }
            ASSERT_EQ (instance.process (audio, nullptr, frames, &events), clapabi::processContinue);
            for (const auto& channel : audio)
                for (float sample : channel)
                    ASSERT_TRUE (std::isfinite (sample) && std::fpclassify (sample) != FP_SUBNORMAL) << block;

            // A reset halfway through, with parameters left at whatever the automation set.
            if (block == 100)
                instance.plugin->reset (instance.plugin);
        }
        instance.deactivate();
    }
}

TEST_F (ClapInstance, RandomBytesAreRefusedAsState)
{
    std::mt19937 random (7);
    // One MiB of random bytes, each the low byte of one generator output.
    std::vector<std::uint8_t> bytes (1 << 20);
    for (auto& byte : bytes)
        byte = (std::uint8_t) random();
    const auto values = allValues (instance);
    // Read 4096 bytes at a time; the load must fail and leave the values unchanged.
    MemoryInputStream stream (bytes, 4096);
    EXPECT_FALSE (instance.state->load (instance.plugin, stream.get()));
    EXPECT_EQ (allValues (instance), values);
}

TEST_F (ClapInstance, MonoLayoutProcessesOneChannel)
{
    clapabi::AudioPortsConfig mono {};
    // The second layout must be mono with one output channel.
    ASSERT_TRUE (instance.audioPortsConfig->get (instance.plugin, 1, &mono));
    ASSERT_EQ (mono.mainOutputChannelCount, 1u);
    ASSERT_TRUE (instance.audioPortsConfig->select (instance.plugin, mono.id));
    ASSERT_TRUE (instance.activate (48000.0, 256));

    std::vector<std::vector<float>> audio (1, std::vector<float> (256, 0.01f));
    InputEventList events;
    // A +20 dB input change at sample 100 of a 256-frame block.
    events.addValue (100, expectedParameterId ("input"), 20.0);
    ASSERT_EQ (instance.process (audio, nullptr, 256, &events), clapabi::processContinue);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (audio[0][(size_t) i], 0.01f) << i;
    EXPECT_GT (audio[0][100], 0.01f);
    // The ramp to the new gain lasts about 960 samples at 48 kHz, longer than the 156 samples left
    // in the block, so the output is still rising at its last sample.
    EXPECT_GT (audio[0][255], audio[0][100]);
}
