#include "processor/TarnwickProcessor.h"

#include "processor/MeterReadings.h"
#include "processor/ParameterText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
const juce::Identifier stateType { "STATE" };
const juce::Identifier autoMatchAttribute { "autoMatchDb" };

// The first four bytes of JUCE's binary XML block.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;

// A saved state nests two deep; anything much deeper is not ours.
constexpr int deepestStateNesting = 64;

// Whether the text after an "&" is a whole reference ending in ";" ("&amp;", "&#60;", "&#x3C;").
bool isWholeReference (const char* text, size_t length) noexcept
{
    for (size_t i = 0; i < std::min<size_t> (length, 16); ++i)
    {
        if (text[i] == ';')
            return i > 0;
        if (! juce::CharacterFunctions::isLetterOrDigit (text[i]) && text[i] != '#')
            return false;
    }
    return false;
}

// Whether XML text is safe to hand to JUCE's parser, which recurses once per nesting level and
// once per entity reference, loops for ever on text that follows a processing instruction inside
// an element, and reads past the end of a text cut off inside a reference. A state never holds a
// document type, comment or CDATA section ("<!"), nor a processing instruction ("<?") other than
// the declaration before its root, nor an unfinished reference, so such text is refused outright.
// Elements are counted without parsing ("<name" opens, "</" and "/>" close), which can only
// overestimate the nesting: a block nested deeper than any state would overflow the stack.
bool isParsableState (const char* text, size_t length) noexcept
{
    int depth = 0;
    bool inTag = false;
    bool rootOpened = false;
    char quote = 0;

    for (size_t i = 0; i < length; ++i)
    {
        const char c = text[i];
        const char next = i + 1 < length ? text[i + 1] : 0;

        // A state writes "<" inside a tag or a value as "&lt;"; a raw one there would leave
        // this count and the parser out of step.
        if ((quote != 0 || inTag) && c == '<')
            return false;
        if (c == '&' && ! isWholeReference (text + i + 1, length - i - 1))
            return false;

        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (inTag)
        {
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                inTag = false;
            else if (c == '/' && next == '>')
                depth = std::max (0, depth - 1);
        }
        else if (c == '<')
        {
            if (next == '!' || (next == '?' && rootOpened))
                return false;
            if (next == '/')
                depth = std::max (0, depth - 1);
            else if (next != '?')
            {
                inTag = rootOpened = true;
                if (++depth > deepestStateNesting)
                    return false;
            }
        }
    }
    return true;
}

// JUCE's parser takes a text cut short for a whole document, one with fewer parameters or none;
// a whole state ends by closing its root element.
bool isWholeState (const juce::XmlElement& root, const juce::String& text)
{
    const auto end = text.trimEnd();
    const auto lastTag = end.fromLastOccurrenceOf ("<", true, false).removeCharacters (" \t\r\n");
    return lastTag == "</" + root.getTagName() + ">" || (root.getNumChildElements() == 0 && end.endsWith ("/>"));
}
} // namespace

TarnwickProcessor::TarnwickProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, stateType, createParameterLayout())
{
    for (size_t i = 0; i < rawParameterValues.size(); ++i)
        rawParameterValues[i] = parameters.getRawParameterValue (rawParameters[i].id);
}

TarnwickProcessor::~TarnwickProcessor() = default;

ChannelStripSettings TarnwickProcessor::readSettings() const noexcept
{
    return ::readSettings (rawParameterValues);
}

//==============================================================================
const juce::String TarnwickProcessor::getName() const { return "Tarnwick"; }

void TarnwickProcessor::prepareToPlay (double sampleRate, int)
{
    stereoOutput = getTotalNumOutputChannels() > 1;
    engine.prepare (sampleRate, stereoOutput, readSettings());
}

void TarnwickProcessor::releaseResources() {}

void TarnwickProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    for (int channel = getTotalNumInputChannels(); channel < std::min (getTotalNumOutputChannels(), numChannels); ++channel)
        buffer.clear (channel, 0, numSamples);

    if (numChannels == 0 || numSamples == 0)
        return;

    engine.update (readSettings());
    applyRestoredAutoMatch();

    if (engine.isTransparent())
    {
        engine.skip (numSamples);
    }
    else
    {
        float* left = buffer.getWritePointer (0);
        float* right = stereoOutput && engine.isStereo() && numChannels >= 2 ? buffer.getWritePointer (1) : nullptr;
        engine.process (left, right, numSamples);
    }

    publishMeters (buffer);
}

void TarnwickProcessor::applyRestoredAutoMatch() noexcept
{
    const auto restores = autoMatchRestores.load (std::memory_order_acquire);
    if (restores == autoMatchApplied.load (std::memory_order_relaxed))
        return;

    const double value = pendingAutoMatchDb.load (std::memory_order_relaxed);
    reseedAutoMatch (engine.strip (0).comp.match, value);
    reseedAutoMatch (engine.strip (1).comp.match, value);

    currentAutoMatchDb.store ((float) engine.heardStrip().comp.match.matchDb, std::memory_order_relaxed);
    autoMatchApplied.store (restores, std::memory_order_release);
}

void TarnwickProcessor::publishMeters (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto readings = readMeters (engine.heardStrip());
    compGainReductionDb.store (readings.compGainReductionDb, std::memory_order_relaxed);
    currentAutoMatchDb.store (readings.autoMatchDb, std::memory_order_relaxed);
    gateGainReductionDb.store (readings.gateGainReductionDb, std::memory_order_relaxed);
    blockCounter.fetch_add (1, std::memory_order_relaxed);

    const int numSamples = buffer.getNumSamples();
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    double sum = 0.0;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const float* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < numSamples; ++i)
            sum += (double) samples[i] * (double) samples[i];
    }

    const auto blockMeanSquare = (float) (sum / (numSamples * numChannels));
    meanSquareState = smoothMeanSquare (meanSquareState, blockMeanSquare, numSamples, getSampleRate());
    outputMeanSquare.store (meanSquareState, std::memory_order_relaxed);
}

double TarnwickProcessor::getTailLengthSeconds() const { return 0.0; }
bool TarnwickProcessor::acceptsMidi() const { return false; }
bool TarnwickProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* TarnwickProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool TarnwickProcessor::hasEditor() const { return true; }

int TarnwickProcessor::getNumPrograms() { return 1; }
int TarnwickProcessor::getCurrentProgram() { return 0; }
void TarnwickProcessor::setCurrentProgram (int) {}
const juce::String TarnwickProcessor::getProgramName (int) { return {}; }
void TarnwickProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
float TarnwickProcessor::autoMatchDbToSave() const noexcept
{
    const auto applied = autoMatchApplied.load (std::memory_order_acquire);
    if (autoMatchRestores.load (std::memory_order_acquire) != applied)
    {
        const float pending = pendingAutoMatchDb.load (std::memory_order_relaxed);
        if (std::isfinite (pending))
            return pending;
    }
    return currentAutoMatchDb.load (std::memory_order_relaxed);
}

void TarnwickProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    const auto xml = parameters.copyState().createXml();
    if (xml == nullptr)
        return;

    xml->setAttribute (autoMatchAttribute, (double) autoMatchDbToSave());
    copyXmlToBinary (*xml, destination);
}

std::unique_ptr<juce::XmlElement> TarnwickProcessor::readState (const void* data, int sizeInBytes)
{
    // JUCE's binary XML block: magic number, length of the text, the text, a zero byte.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return {};

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textLength <= 0)
        return {};

    // The text ends at its zero byte, and must be UTF-8: JUCE's parser reads past the end of a
    // text whose last character is cut short.
    const auto* text = static_cast<const char*> (data) + 8;
    const auto length = ::strnlen (text, (size_t) std::min (sizeInBytes - 8, textLength));
    if (length == 0 || ! juce::CharPointer_UTF8::isValidString (text, (int) length) || ! isParsableState (text, length))
        return {};

    // The root must be "STATE" exactly: JUCE's own tag check ignores case.
    const auto xmlText = juce::String::fromUTF8 (text, (int) length);
    auto xml = juce::parseXML (xmlText);
    if (xml == nullptr || xml->getTagName() != stateType.toString() || ! isWholeState (*xml, xmlText))
        return {};

    // A parameter whose saved value is not a finite number is left out: it takes its default,
    // as a parameter missing from the block does. The others are written back as plain numbers,
    // which JUCE's own reading of them cannot overflow on.
    for (auto* param = xml->getFirstChildElement(); param != nullptr;)
    {
        auto* following = param->getNextElement();
        if (param->hasAttribute ("value"))
        {
            const double value = ParameterText::readNumber (param->getStringAttribute ("value"));
            if (std::isfinite (value))
                param->setAttribute ("value", value);
            else
                xml->removeChildElement (param, true);
        }
        param = following;
    }
    return xml;
}

void TarnwickProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readState (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // A restore without a usable value withdraws any value still waiting, so that an older
    // restore's value is not applied over this state.
    float value = std::numeric_limits<float>::quiet_NaN();
    if (xml->hasAttribute (autoMatchAttribute))
    {
        const double restored = ParameterText::readNumber (xml->getStringAttribute (autoMatchAttribute));
        if (std::isfinite (restored))
            value = (float) juce::jlimit (-18.0, 18.0, restored);
    }
    pendingAutoMatchDb.store (value, std::memory_order_relaxed);
    autoMatchRestores.fetch_add (1, std::memory_order_release);

    parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

bool TarnwickProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    const auto input = layouts.getMainInputChannelSet();
    return (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo()) && input == output;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TarnwickProcessor();
}
