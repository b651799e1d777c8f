// Every parameter's text-to-value parsing on arbitrary text: each parser's number is finite, and
// what each parameter makes of the text is a finite value inside its range.

#include "processor/ParameterText.h"
#include "processor/TarnwickProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "parameter text fuzzer: %s\n", what);
        std::abort();
    }
}

struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juce;
    TarnwickProcessor processor;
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
    using namespace ParameterText;

    // Hosts hand over text, which is valid Unicode; anything else is not a text to parse.
    const auto* bytes = reinterpret_cast<const char*> (data);
    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) size))
        return 0;
    const auto text = juce::String::fromUTF8 (bytes, (int) size);

    for (const auto parse : { leadingNumber, hertzFromText, timeFromText, highPassFromText, lowPassFromText, faderFromText })
        require (std::isfinite (parse (text)), "a parser gave a non-finite number");

    const int order = orderFromText (text);
    require (order >= 0 && order <= 119, "an order outside 0..119");

    for (auto* parameter : fixture().processor.getParameters())
    {
        const float proportion = parameter->getValueForText (text);
        require (std::isfinite (proportion) && proportion >= 0.0f && proportion <= 1.0f, "a proportion outside 0..1");

        const auto& range = dynamic_cast<juce::RangedAudioParameter&> (*parameter).getNormalisableRange();
        const float value = range.convertFrom0to1 (proportion);
        require (std::isfinite (value) && value >= range.start && value <= range.end, "a value outside its range");
    }
    return 0;
}
