/*
 * Runs the plug-in: the constructor builds the parameter tree and caches a pointer to each raw
 * parameter value, prepareToPlay readies the engine, and every block reads the settings, runs or
 * skips the strip and publishes meter readings through atomics that other threads read without
 * locks. The state block saves the parameter tree plus a loudness-match value in an attribute of
 * its root. A restored match value reaches the audio thread by two counters: setStateInformation
 * stores the value and then counts a restore, and processBlock applies it and then counts it
 * applied.
 */
#include "processor/plugin/TarnwickProcessor.h"

#include "editor/TarnwickEditor.h"

#include "processor/dsp/MeterReadings.h"
#include "processor/plugin/ParameterText.h"
#include "processor/plugin/StateBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace tarnwick
{
namespace
{
// Whether every sample is a normal number or zero: no NaN, no infinity, no denormal. The bits are
// read directly, since with denormals turned off comparisons see a denormal as zero.
bool holdsOnlyCleanSamples (const float* samples, int n) noexcept
{
    // A null pointer is a channel the strip does not run, such as the right one in mono, so it
    // counts as clean.
    if (samples == nullptr)
        return true;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        const auto exponent = bits & 0x7f800000u;
        // An exponent of all ones is an infinity or NaN; a zero exponent with a nonzero mantissa
        // is a denormal. For example, 0x00000001 is refused, while 0x80000000 (negative zero)
        // passes.
        if (exponent == 0x7f800000u || (exponent == 0 && (bits & 0x007fffffu) != 0))
            return false;
    }
    return true;
}

// The root tag of the parameter tree, which readStateBlock requires exactly when reading a state.
const juce::Identifier stateType { "STATE" };
// Each thread has its own copy; only an LV2-wrapped instance sets it, and the destructor clears it
// so that takeLastMadeForLv2 cannot hand over a destroyed processor.
thread_local TarnwickProcessor* lastMadeForLv2 = nullptr;
// Carries the loudness-match dB on the root element, outside the parameter tree.
const juce::Identifier autoMatchAttribute { "autoMatchDb" };

} // namespace

TarnwickProcessor::TarnwickProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, stateType, createParameterLayout())
{
    // Indexed like parameterTable, so readSettings reads the values without looking anything up by
    // id.
    for (size_t i = 0; i < rawParameterValues.size(); ++i)
        rawParameterValues[i] = parameters.getRawParameterValue (parameterTable[i].id);

    if (wrapperType == wrapperType_LV2)
        lastMadeForLv2 = this;
}

TarnwickProcessor* TarnwickProcessor::takeLastMadeForLv2() noexcept
{
    // Hands the pointer over once: a second call returns null.
    return std::exchange (lastMadeForLv2, nullptr);
}

TarnwickProcessor::~TarnwickProcessor()
{
    if (lastMadeForLv2 == this)
        lastMadeForLv2 = nullptr;
}

ChannelStripSettings TarnwickProcessor::readSettings() const noexcept
{
    return tarnwick::readSettings (rawParameterValues);
}

//==============================================================================
const juce::String TarnwickProcessor::getName() const
{
    return "Tarnwick";
}

// Every filter design divides by the rate, so a rate of zero, below zero or not finite would
// turn the whole strip to NaN: the strip then keeps the rate it last ran at (48 kHz before any),
// and the processor reports that rate, which the meters smooth over.
void TarnwickProcessor::prepareToPlay (double sampleRate, int)
{
    // A rate of 0 or NaN before any valid prepare keeps 48000, and setRateAndBufferSizeDetails
    // makes getSampleRate report that rate too.
    if (std::isfinite (sampleRate) && sampleRate > 0.0)
        preparedSampleRate = sampleRate;
    else
        setRateAndBufferSizeDetails (preparedSampleRate, getBlockSize());

    // A mono output layout prepares the engine for one channel.
    stereoOutput = getTotalNumOutputChannels() > 1;
    engine.prepare (preparedSampleRate, stereoOutput, readSettings());
}

void TarnwickProcessor::releaseResources() {}

void TarnwickProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    // Output channels beyond the inputs are cleared before any early return, so they never carry
    // leftover data.
    for (int channel = getTotalNumInputChannels(); channel < std::min (getTotalNumOutputChannels(), numChannels);
         ++channel)
        buffer.clear (channel, 0, numSamples);

    // An empty block returns before the engine, the meters or blockCounter are touched.
    if (numChannels == 0 || numSamples == 0)
        return;

    // The settings are applied first; any restored match value is then reseeded into both strips
    // before the block runs.
    engine.update (readSettings());
    applyRestoredAutoMatch();

    float* left = buffer.getWritePointer (0);
    // Right stays null unless the output, the engine and the buffer are all stereo; the engine
    // then works on the left channel alone.
    float* right = stereoOutput && engine.isStereo() && numChannels >= 2 ? buffer.getWritePointer (1) : nullptr;

    // An idle strip hands the block back untouched, unless the host sent samples that must not
    // leave the plug-in; the strip then runs, which passes normal samples through unchanged.
    if (engine.isTransparent() && holdsOnlyCleanSamples (left, numSamples) && holdsOnlyCleanSamples (right, numSamples))
        engine.skip (numSamples);
    else
        engine.process (left, right, numSamples);

    publishMeters (buffer);
}

void TarnwickProcessor::applyRestoredAutoMatch() noexcept
{
    // Acquire pairs with the release in setStateInformation, so a new count guarantees its pending
    // value is visible; equal counts mean there is nothing new to apply.
    const auto restores = autoMatchRestores.load (std::memory_order_acquire);
    if (restores == autoMatchApplied.load (std::memory_order_relaxed))
        return;

    const double value = pendingAutoMatchDb.load (std::memory_order_relaxed);
    // The value goes to both strips, NaN included when the restore carried none.
    reseedAutoMatch (engine.strip (0).comp.match, value);
    reseedAutoMatch (engine.strip (1).comp.match, value);

    currentAutoMatchDb.store ((float) engine.heardStrip().comp.match.matchDb, std::memory_order_relaxed);
    // Published after currentAutoMatchDb is stored, so a save that sees the counts agree reads the
    // applied value.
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

    // The early return in processBlock guarantees at least one channel and one sample. Two
    // channels of 256 samples at 0.5 sum to 128, a mean square of 0.25.
    const auto blockMeanSquare = (float) (sum / (numSamples * numChannels));
    meanSquareState = smoothMeanSquare (meanSquareState, blockMeanSquare, numSamples, getSampleRate());
    outputMeanSquare.store (meanSquareState, std::memory_order_relaxed);
}

double TarnwickProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool TarnwickProcessor::acceptsMidi() const
{
    return false;
}
bool TarnwickProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* TarnwickProcessor::createEditor()
{
    return new TarnwickEditor (*this);
}

bool TarnwickProcessor::hasEditor() const
{
    return true;
}

int TarnwickProcessor::getNumPrograms()
{
    return 1;
}
int TarnwickProcessor::getCurrentProgram()
{
    return 0;
}
void TarnwickProcessor::setCurrentProgram (int) {}
const juce::String TarnwickProcessor::getProgramName (int)
{
    return {};
}
void TarnwickProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
float TarnwickProcessor::autoMatchDbToSave() const noexcept
{
    const auto applied = autoMatchApplied.load (std::memory_order_acquire);
    // While the counts differ, a restored value is still waiting: a save right after a +3 dB
    // restore writes 3, not the old current value.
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

    // Set after copyState, so the match value never enters the parameter tree.
    xml->setAttribute (autoMatchAttribute, (double) autoMatchDbToSave());
    copyXmlToBinary (*xml, destination);
}

std::unique_ptr<juce::XmlElement> TarnwickProcessor::readState (const void* data, int sizeInBytes)
{
    return readStateBlock (data, sizeInBytes, stateType.toString());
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
        // A missing or non-numeric value leaves NaN; a finite one is clamped, so 25 becomes 18.
        const double restored = ParameterText::readNumber (xml->getStringAttribute (autoMatchAttribute));
        if (std::isfinite (restored))
            value = (float) juce::jlimit (-18.0, 18.0, restored);
    }
    pendingAutoMatchDb.store (value, std::memory_order_relaxed);
    // The value is stored before the count rises; in the other order, the audio thread could apply
    // a stale value.
    autoMatchRestores.fetch_add (1, std::memory_order_release);

    parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

bool TarnwickProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    const auto input = layouts.getMainInputChannelSet();
    // Input must equal output, either mono or stereo, so mono in with stereo out is refused.
    return (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo()) && input == output;
}

} // namespace tarnwick

//==============================================================================
// The entry point every JUCE format calls to make the plug-in.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The caller owns the new processor.
    return new tarnwick::TarnwickProcessor();
}
