#pragma once

#include "processor/dsp/ChannelStripEngine.h"
#include "processor/dsp/ChannelStripSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tarnwick
{
// The plug-in: one per instance, in every format. It owns the parameters, runs the strip on
// the host's audio thread, publishes what the meters show and keeps the state block.
class TarnwickProcessor : public juce::AudioProcessor
{
public:
    TarnwickProcessor();
    ~TarnwickProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;

    // Published at the end of every block with samples; read by other threads without locks.
    std::atomic<float> compGainReductionDb { 0.0f };
    std::atomic<float> gateGainReductionDb { 0.0f };
    std::atomic<int> blockCounter { 0 };
    std::atomic<float> outputMeanSquare { 0.0f };

    // The engine, for tests and benchmarks that look inside; the audio thread owns it.
    const ChannelStripEngine& getEngine() const noexcept { return engine; }

    // The XML of a state block as setStateInformation applies it, or null when it refuses the block.
    static std::unique_ptr<juce::XmlElement> readState (const void* data, int sizeInBytes);

    // The settings the parameters hold now.
    ChannelStripSettings readSettings() const noexcept;

    // The processor last made for the LV2 format on this thread, handed over once: JUCE's LV2
    // instance keeps its processor to itself, and the LV2 entry points that wrap it need its
    // parameters.
    static TarnwickProcessor* takeLastMadeForLv2() noexcept;

private:
    void applyRestoredAutoMatch() noexcept;
    void publishMeters (const juce::AudioBuffer<float>& buffer) noexcept;
    float autoMatchDbToSave() const noexcept;

    float meanSquareState = 0.0f;
    std::atomic<float> currentAutoMatchDb { 0.0f };

    // A restored loudness-match value travels to the audio thread by count: each restore
    // stores its value (NaN when it brought none) and then counts one more; the audio thread
    // applies it and then publishes the count it has applied. Until both counts agree a save
    // writes the restored value, so no save between restore and publication loses it.
    std::atomic<float> pendingAutoMatchDb { 0.0f };
    std::atomic<std::uint32_t> autoMatchRestores { 0 };
    std::atomic<std::uint32_t> autoMatchApplied { 0 };

    RawParameterValues rawParameterValues {};
    ChannelStripEngine engine;
    bool stereoOutput = true;

    // The rate the strip was last prepared at; a host's rate that is not a positive number
    // leaves it as it is.
    double preparedSampleRate = 48000.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickProcessor)
};

} // namespace tarnwick
