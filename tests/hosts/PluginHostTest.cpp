#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>

namespace
{
const char* const parameterNames[] = {
    "Input Gain", "Drive In", "Drive", "Drive Stage", "Filters In", "High-pass", "Low-pass",
    "Gate In", "Gate Threshold", "Gate Range", "Gate Attack", "Gate Hold", "Gate Release",
    "EQ In", "EQ Low Frequency", "EQ Low Gain", "EQ Low-mid Frequency", "EQ Low-mid Gain",
    "EQ High-mid Frequency", "EQ High-mid Gain", "EQ High Frequency", "EQ High Gain",
    "EQ Low Bell", "EQ High Bell", "Comp In", "Comp Threshold", "Comp Ratio", "Comp Attack",
    "Comp Release", "Comp Makeup", "Comp Auto Makeup", "Fader", "Order",
};

struct Format
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> make;
    juce::String identifier; // what findAllTypesForFile takes
    juce::String searchPath;
    bool keepsHostOrder; // LV2 describes parameters by symbol, in no particular order

    friend void PrintTo (const Format& f, std::ostream* os) { *os << f.name; }
};

std::vector<Format> formats()
{
    return {
        { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, TARNWICK_VST3_BUNDLE, {}, true },
        { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); }, TARNWICK_LV2_URI,
          juce::File (TARNWICK_LV2_BUNDLE).getParentDirectory().getFullPathName(), false },
    };
}

class HostedPlugin : public ::testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<juce::AudioPluginFormat> format = GetParam().make();

    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int blockSize = 512)
    {
        if (GetParam().searchPath.isNotEmpty())
            format->searchPathsForPlugins (juce::FileSearchPath (GetParam().searchPath), true, false);

        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, GetParam().identifier);
        if (types.isEmpty())
            return nullptr;

        juce::String error;
        auto instance = format->createInstanceFromDescription (*types[0], rate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->prepareToPlay (rate, blockSize);
        }
        return instance;
    }

    // LV2 carries parameter changes in both directions as messages inside the audio callback.
    static void runOneBlock (juce::AudioPluginInstance& p)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }

    // Our 33 parameters, without the bypass or enable parameter the wrapper adds.
    static std::vector<juce::AudioProcessorParameter*> ourParameters (juce::AudioPluginInstance& p)
    {
        const juce::StringArray ours (parameterNames, 33);
        std::vector<juce::AudioProcessorParameter*> found;
        for (auto* parameter : p.getParameters())
            if (ours.contains (parameter->getName (100)))
                found.push_back (parameter);
        return found;
    }

    // Every parameter's value as the host sees it, by name, written exactly.
    static std::map<std::string, std::string> valuesOf (juce::AudioPluginInstance& p)
    {
        std::map<std::string, std::string> values;
        for (auto* parameter : ourParameters (p))
        {
            char text[32];
            std::snprintf (text, sizeof (text), "%a", (double) parameter->getValue());
            values[parameter->getName (100).toStdString()] = text;
        }
        return values;
    }

    static juce::MemoryBlock saveState (juce::AudioPluginInstance& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    static juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& p, const juce::String& name)
    {
        for (auto* parameter : p.getParameters())
            if (parameter->getName (100) == name)
                return parameter;
        return nullptr;
    }
};
} // namespace

TEST_P (HostedPlugin, LoadsWithItsIdentityAndThirtyThreeParameters)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.name, "Tarnwick");
    EXPECT_EQ (description.manufacturerName, "Brassmoth");
    if (GetParam().keepsHostOrder) // LV2 versions are numbers in the TTL, not the text
        EXPECT_EQ (description.version, "0.1.1");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);

    // The wrapper may add a host bypass or enable parameter of its own after ours.
    // The wrapper adds a bypass parameter of its own, after ours.
    juce::StringArray expected (parameterNames, 33), seen;
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (100) != "Bypass")
            seen.add (parameter->getName (100));

    if (! GetParam().keepsHostOrder)
    {
        expected.sort (false);
        seen.sort (false);
    }
    EXPECT_EQ (seen.joinIntoString ("|"), expected.joinIntoString ("|"));
}

TEST_P (HostedPlugin, ShowsTheParametersOwnTexts)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    if (! GetParam().keepsHostOrder)
    {
        // LV2 carries no text functions: hosts show values in the parameters' own units and
        // name the choices by their scale points.
        const std::pair<const char*, const char*> plain[] = {
            { "Input Gain", "0" }, { "High-pass", "20" }, { "EQ High-mid Frequency", "2500" }, { "Comp Ratio", "4" }, { "Fader", "0.75" },
        };
        for (const auto& [name, text] : plain)
            EXPECT_EQ (parameterNamed (*plugin, name)->getCurrentValueAsText(), text) << name;

        auto* stage = parameterNamed (*plugin, "Drive Stage");
        EXPECT_EQ (stage->getText (0.0f, 100), "1");
        EXPECT_EQ (stage->getText (0.5f, 100), "2");
        EXPECT_EQ (stage->getText (1.0f, 100), "3");
        return;
    }

    const std::pair<const char*, const char*> defaults[] = {
        { "Input Gain", "0.0 dB" },      { "High-pass", "Off" },         { "EQ High-mid Frequency", "2.50 kHz" },
        { "Comp Ratio", "4:1" },         { "Gate Attack", "0.5 ms" },    { "Fader", "0.0 dB" },
        { "Order", "Drive > Filters > Gate > EQ > Comp" },
    };
    for (const auto& [name, text] : defaults)
    {
        auto* parameter = parameterNamed (*plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        EXPECT_EQ (parameter->getCurrentValueAsText(), text) << name;
    }

    auto* fader = parameterNamed (*plugin, "Fader");
    EXPECT_EQ (fader->getText (1.0f, 100), "+10.0 dB");
    EXPECT_EQ (fader->getText (0.0f, 100), "-inf dB");
}

TEST_P (HostedPlugin, ProcessesAudioThroughTheStrip)
{
    auto plugin = load (48000.0, 480);
    ASSERT_NE (plugin, nullptr);

    auto* input = parameterNamed (*plugin, "Input Gain");
    input->setValueNotifyingHost ((6.0f + 20.0f) / 40.0f); // the host sees the normalised range

    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    for (int block = 0; block < 10; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 480; ++i)
                buffer.setSample (c, i, 0.25f * (float) std::sin (2.0 * M_PI * 1000.0 * (block * 480 + i) / 48000.0));
        plugin->processBlock (buffer, midi);
    }
    EXPECT_NEAR (buffer.getMagnitude (0, 0, 480), 0.25f * std::pow (10.0f, 6.0f / 20.0f), 0.01f);
    EXPECT_NEAR (buffer.getMagnitude (1, 0, 480), 0.25f * std::pow (10.0f, 6.0f / 20.0f), 0.01f);
}

TEST_P (HostedPlugin, AStateSavedByOneInstanceLoadsIntoAnother)
{
    auto first = load();
    auto second = load();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    const std::pair<const char*, float> changes[] = { { "Drive", 0.42f }, { "Order", 91.0f / 119.0f }, { "EQ High Bell", 1.0f }, { "Fader", 0.5f } };
    for (const auto& [name, value] : changes)
        parameterNamed (*first, name)->setValueNotifyingHost (value);

    runOneBlock (*first);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    second->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*second);

    for (const auto& [name, value] : changes)
    {
        EXPECT_NEAR (parameterNamed (*second, name)->getValue(), parameterNamed (*first, name)->getValue(), 1.0e-6f) << name;
        EXPECT_EQ (parameterNamed (*second, name)->getCurrentValueAsText(), parameterNamed (*first, name)->getCurrentValueAsText());
    }
    if (GetParam().keepsHostOrder)
        EXPECT_EQ (parameterNamed (*second, "Order")->getCurrentValueAsText(), "EQ > Comp > Drive > Gate > Filters");
}

// A project opened and saved without an edit comes back as it was, however often: every state
// saved again keeps every byte, and every load shows the host the same values, bit for bit. (The
// host shows the values it set until the plug-in's own are loaded, which may sit on the steps of
// a switch or a choice.) The first rounds put every parameter at the bottom of its travel, the
// top and its default, the rest at random.
TEST_P (HostedPlugin, SavedValuesComeBackExactlyThroughEveryLoad)
{
    std::mt19937 random (20);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto first = load();
        ASSERT_NE (first, nullptr);
        for (auto* parameter : ourParameters (*first))
            parameter->setValueNotifyingHost (round == 0 ? 0.0f : round == 1 ? 1.0f : round == 2 ? parameter->getDefaultValue() : unit (random));
        runOneBlock (*first);
        const auto state = saveState (*first);

        auto block = state;
        std::map<std::string, std::string> values;
        for (int cycle = 1; cycle <= (round < 4 ? 10 : 2); ++cycle)
        {
            auto loaded = load();
            ASSERT_NE (loaded, nullptr);
            loaded->setStateInformation (block.getData(), (int) block.getSize());
            runOneBlock (*loaded);
            if (cycle == 1)
                values = valuesOf (*loaded);
            ASSERT_EQ (valuesOf (*loaded), values) << "load " << cycle;
            block = saveState (*loaded);
            ASSERT_EQ (block.toString(), state.toString()) << "load " << cycle;
        }
    }
}

// Automation recorded from a loaded project and played back into a fresh instance sets every
// value as it was recorded: the plug-in's state comes out byte for byte the project's.
TEST_P (HostedPlugin, AutomationReadFromALoadedProjectPlaysBackExactly)
{
    std::mt19937 random (19);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto first = load();
        auto project = load();
        auto played = load();
        ASSERT_TRUE (first != nullptr && project != nullptr && played != nullptr);
        for (auto* parameter : ourParameters (*first))
            parameter->setValueNotifyingHost (unit (random));
        runOneBlock (*first);
        const auto state = saveState (*first);
        project->setStateInformation (state.getData(), (int) state.getSize());
        runOneBlock (*project);

        const auto recorded = ourParameters (*project);
        const auto playback = ourParameters (*played);
        for (size_t i = 0; i < recorded.size(); ++i)
            playback[i]->setValueNotifyingHost (recorded[i]->getValue());
        runOneBlock (*played);
        EXPECT_EQ (valuesOf (*played), valuesOf (*project));
        EXPECT_EQ (saveState (*played).toString(), state.toString());
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::ValuesIn (formats()), [] (const auto& info) { return std::string (info.param.name); });
