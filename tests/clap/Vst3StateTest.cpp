// The state block is the same in every format: a block the VST3 saved loads into the CLAP, and
// the CLAP's block loads back into the VST3. A tiny JUCE host loads the built Tarnwick.vst3;
// the CLAP is loaded by our own dlopen host, as any CLAP host would.

#include "ClapTestHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
// JUCE's VST3 host keeps the component's own bytes as base64 inside its XML.
std::vector<std::uint8_t> componentState (juce::AudioPluginInstance& vst3)
{
    juce::MemoryBlock wrapped;
    vst3.getStateInformation (wrapped);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (wrapped.getData(), (int) wrapped.getSize());
    juce::MemoryBlock bytes;
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr
        || ! bytes.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()))
        return {};
    const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
    return { data, data + bytes.getSize() };
}

void setComponentState (juce::AudioPluginInstance& vst3, const std::vector<std::uint8_t>& bytes)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")
        ->addTextElement (juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (xml, wrapped);
    vst3.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
}

// Every parameter's text, by name, as each format shows it.
std::map<std::string, std::string> texts (juce::AudioPluginInstance& vst3)
{
    std::map<std::string, std::string> result;
    for (auto* parameter : vst3.getParameters())
        result[parameter->getName (256).toStdString()] = parameter->getText (parameter->getValue(), 256).toStdString();
    return result;
}

std::map<std::string, std::string> texts (const PluginInstance& clap)
{
    std::map<std::string, std::string> result;
    for (const auto& info : clap.parameterInfos())
    {
        char text[256] = {};
        clap.params->valueToText (clap.plugin, info.id, clap.value (info.id), text, sizeof (text));
        result[info.name] = text;
    }
    return result;
}

// The processor's own block: JUCE's binary XML magic, the text's length, the text and a zero.
std::size_t processorBlockSize (const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 8)
        return 0;
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= (std::uint32_t) bytes[(size_t) (4 + i)] << (8 * i);
    return 8 + (std::size_t) length + 1;
}
} // namespace

TEST (ClapVst3State, BlockSavedByTheVst3LoadsIntoTheClapAndBack)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, TARNWICK_VST3_PATH);
    ASSERT_EQ (found.size(), 1);
    juce::String error;
    auto vst3 = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
    ASSERT_NE (vst3, nullptr) << error;

    // Values away from the defaults, set through the VST3's own parameters.
    int n = 0;
    for (auto* parameter : vst3->getParameters())
    {
        if (parameter->getName (256).isEmpty() || ! parameter->isAutomatable())
            continue;
        const float value = parameter->isDiscrete() || parameter->isBoolean() ? 1.0f
                                                                              : 0.11f + 0.07f * (float) (n++ % 10);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }
    const auto vst3Texts = texts (*vst3);
    const auto vst3Bytes = componentState (*vst3);
    ASSERT_FALSE (vst3Bytes.empty());

    FactoryScope scope;
    TestHost host;
    PluginInstance clap (scope.factory(), host);
    const auto defaults = texts (clap);

    MemoryInputStream in (vst3Bytes, 7);
    ASSERT_TRUE (clap.state->load (clap.plugin, in.get()));
    const auto clapTexts = texts (clap);
    EXPECT_NE (clapTexts, defaults);
    for (const auto& [name, text] : clapTexts)
    {
        ASSERT_EQ (vst3Texts.count (name), 1u) << name;
        EXPECT_EQ (vst3Texts.at (name), text) << name;
    }

    // The CLAP writes the processor's block as it is: the VST3's bytes without the private
    // trailer JUCE's VST3 client appends after it.
    MemoryOutputStream out (5);
    ASSERT_TRUE (clap.state->save (clap.plugin, out.get()));
    ASSERT_EQ (out.bytes.size(), processorBlockSize (vst3Bytes));
    EXPECT_TRUE (std::equal (out.bytes.begin(), out.bytes.end(), vst3Bytes.begin()));

    // And back: a change made in the CLAP reaches the VST3 through the CLAP's block.
    const auto input = expectedParameterId ("input");
    clap.setByFlush (input, -7.5);
    MemoryOutputStream changed;
    ASSERT_TRUE (clap.state->save (clap.plugin, changed.get()));

    auto fresh = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
    ASSERT_NE (fresh, nullptr) << error;
    setComponentState (*fresh, changed.bytes);
    const auto backTexts = texts (*fresh);
    for (const auto& [name, text] : texts (clap))
        EXPECT_EQ (backTexts.at (name), text) << name;
    const auto freshBytes = componentState (*fresh);
    ASSERT_EQ (processorBlockSize (freshBytes), changed.bytes.size());
    EXPECT_TRUE (std::equal (changed.bytes.begin(), changed.bytes.end(), freshBytes.begin()));
}
