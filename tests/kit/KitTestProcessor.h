#pragma once

// A processor of the tests' own, so the kit's bound controls are tested without any product:
// a choice "mode", a switch "bypass" and a continuous "level" that reads in percent, so a control
// that shows the parameter's own text is told apart from one that shows the slider's plain number.

#include <juce_audio_processors/juce_audio_processors.h>

namespace kittest
{
class KitTestProcessor : public juce::AudioProcessor
{
public:
    KitTestProcessor()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo())),
          state (*this, nullptr, "STATE", layout())
    {}

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout parameters;
        parameters.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                                      juce::StringArray { "Clean", "Warm", "Hot" }, 1));
        parameters.add (
            std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
        parameters.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "level", 1 }, "Level", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f,
            juce::AudioParameterFloatAttributes()
                .withStringFromValueFunction ([] (float value, int)
                                              { return juce::String (juce::roundToInt (value * 100.0f)) + " %"; })
                .withValueFromStringFunction ([] (const juce::String& text)
                                              { return text.getFloatValue() / 100.0f; })));
        return parameters;
    }

    using juce::AudioProcessor::processBlock;

    const juce::String getName() const override { return "KitTest"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Sets a parameter by its plain value, as a host would.
    void setPlain (const juce::String& id, float value)
    {
        auto* parameter = state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    juce::AudioProcessorValueTreeState state;
};

// A filmstrip of equal square frames, each one solid colour.
inline juce::Image colourStrip (std::initializer_list<juce::Colour> colours, int side = 10)
{
    juce::Image image (juce::Image::ARGB, side * static_cast<int> (colours.size()), side, true);
    int x = 0;

    for (auto colour : colours)
    {
        image.clear ({ x, 0, side, side }, colour);
        x += side;
    }

    return image;
}
} // namespace kittest
