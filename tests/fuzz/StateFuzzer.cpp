// Restores arbitrary bytes as a state block, then plays audio through the result: nothing may
// crash, a refused block must leave the state exactly as it was, an applied one must leave every
// parameter finite and in range, and the audio that follows must stay finite.
//
// An input whose first byte is odd is taken as XML text and wrapped in a well-formed block
// header, so the fuzzer reaches the XML reading quickly; any other input is the block as it is.

#include "processor/plugin/TarnwickProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace tarnwick;

namespace
{
juce::MemoryBlock saveState (TarnwickProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "state fuzzer: %s\n", what);
        std::abort();
    }
}

struct Fixture
{
    Fixture()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        defaults = saveState (processor);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    TarnwickProcessor processor;
    juce::MemoryBlock defaults;
    juce::AudioBuffer<float> buffer { 2, 512 };
    juce::MidiBuffer midi;
};

Fixture& fixture()
{
    // Made once and never destroyed: the fuzzer ends the process without unwinding.
    static auto* made = new Fixture();
    return *made;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& f = fixture();
    auto& processor = f.processor;

    juce::MemoryBlock block;
    if (size > 0 && (data[0] & 1) != 0)
    {
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) size - 1);
        out.write (data + 1, size - 1);
        out.writeByte (0);
    }
    else
    {
        block.append (data, size);
    }

    const auto before = saveState (processor);
    const bool refused = TarnwickProcessor::readState (block.getData(), (int) block.getSize()) == nullptr;
    processor.setStateInformation (block.getData(), (int) block.getSize());

    if (refused)
        require (saveState (processor) == before, "a refused block changed the state");

    for (auto* parameter : processor.getParameters())
    {
        const float value = parameter->getValue();
        require (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "a parameter left its range");
    }

    // A few blocks of a loud sine with the restored settings; the strip stays sound.
    for (int b = 0; b < 4; ++b)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < f.buffer.getNumSamples(); ++i)
                f.buffer.setSample (channel, i, (float) std::sin (0.031 * (i + 512 * b) + channel));

        processor.processBlock (f.buffer, f.midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < f.buffer.getNumSamples(); ++i)
                require (std::isfinite (f.buffer.getSample (channel, i)), "the audio went non-finite");
    }
    require (std::isfinite (processor.outputMeanSquare.load()) && std::isfinite (processor.compGainReductionDb.load())
                 && std::isfinite (processor.gateGainReductionDb.load()),
             "a meter went non-finite");

    // What is saved now can be read back.
    const auto saved = saveState (processor);
    require (TarnwickProcessor::readState (saved.getData(), (int) saved.getSize()) != nullptr,
             "the saved state is refused");

    processor.setStateInformation (f.defaults.getData(), (int) f.defaults.getSize());
    return 0;
}
