#pragma once

#include "processor/plugin/TarnwickProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tarnwick
{
// The processor as a host holds it: its layout set, prepared at a rate and block size, its
// parameters set and read in their own units, its state saved and restored as blocks.

inline std::unique_ptr<TarnwickProcessor> makeProcessor (double rate = 48000.0, int blockSize = 512, int channels = 2)
{
    auto p = std::make_unique<TarnwickProcessor>();
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    EXPECT_TRUE (p->setBusesLayout (layout));
    p->setRateAndBufferSizeDetails (rate, blockSize);
    p->prepareToPlay (rate, blockSize);
    return p;
}

inline void setParameter (TarnwickProcessor& p, const char* id, float plainValue)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline float plainValue (const TarnwickProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

inline juce::AudioBuffer<float> sineBuffer (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.5f * (float) std::sin (0.05 * i + c));
    return buffer;
}

inline void process (TarnwickProcessor& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

// Blocks of a sine on every output channel.
inline void processBlocks (TarnwickProcessor& p, int blocks, int samples = 256)
{
    for (int i = 0; i < blocks; ++i)
    {
        auto buffer = sineBuffer (p.getTotalNumOutputChannels(), samples);
        process (p, buffer);
    }
}

inline juce::MemoryBlock saveState (TarnwickProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline void restore (TarnwickProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

inline std::unique_ptr<juce::XmlElement> savedXml (TarnwickProcessor& p)
{
    const auto block = saveState (p);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

inline juce::MemoryBlock blockOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// A state block like the processor writes, with "autoMatchDb" set to the given text (or left out
// when it is null).
inline juce::MemoryBlock stateWithAutoMatch (TarnwickProcessor& p, const char* autoMatchDb)
{
    auto xml = savedXml (p);
    xml->removeAttribute ("autoMatchDb");
    if (autoMatchDb != nullptr)
        xml->setAttribute ("autoMatchDb", autoMatchDb);
    return blockOf (*xml);
}

// The loudness-match value a save writes now, or -999 when it writes none.
inline double savedAutoMatch (TarnwickProcessor& p)
{
    return savedXml (p)->getDoubleAttribute ("autoMatchDb", -999.0);
}

} // namespace tarnwick
