/*
 * Checks how the loudness-match value ("autoMatchDb") moves between saved state and the two
 * strips' compressors. A restore leaves the value pending. The next processBlock with samples
 * applies it to both strips' matchDb and baselineDb. getStateInformation reports the pending value
 * until then, and the heard strip's value after. The helpers edit the processor's own state XML,
 * so only that attribute differs between restores. Restored values are clamped to ±18 dB,
 * non-finite ones are ignored, and a restore without the attribute withdraws one still pending.
 */
#include "processor/TarnwickProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The loudness-match value travels with the state: a restored value reaches both strips'
// compressors at the next block with samples and is saved back, also before that block.

namespace
{
const juce::Identifier autoMatchDb { "autoMatchDb" };

// Passing false leaves the processor unprepared, so a test can restore state before prepareToPlay
// is called.
std::unique_ptr<TarnwickProcessor> makeProcessor (bool prepared = true)
{
    auto p = std::make_unique<TarnwickProcessor>();
    if (prepared)
        p->prepareToPlay (48000.0, 512);
    return p;
}

// A state block of the processor's current parameters with "autoMatchDb" set to the given
// text, or without it when the text is empty.
juce::MemoryBlock stateWith (TarnwickProcessor& p, const juce::String& value)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (value.isEmpty())
        xml->removeAttribute (autoMatchDb);
    else
        xml->setAttribute (autoMatchDb, value);

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

void restore (TarnwickProcessor& p, const juce::String& value)
{
    const auto block = stateWith (p, value);
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// Returns NaN when the block does not parse, so any equality check against a number also fails.
// The EXPECT_TRUE reports the missing attribute as its own failure.
double savedAutoMatch (TarnwickProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    EXPECT_TRUE (xml != nullptr && xml->hasAttribute (autoMatchDb));
    return xml != nullptr ? xml->getDoubleAttribute (autoMatchDb) : std::nan ("");
}

// Two identical channels of a sine stepping 0.05 radians per sample, with a peak of level; the
// values only need to be non-silent.
void runBlock (TarnwickProcessor& p, int samples = 512, float level = 0.25f)
{
    juce::AudioBuffer<float> buffer (2, samples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, level * std::sin (0.05f * (float) i));
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

// Exact equality: the applied value must land unchanged in both matchDb and baselineDb of each
// strip.
void expectBothStripsHold (const TarnwickProcessor& p, double value)
{
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_EQ (p.getEngine().strip (s).comp.match.matchDb, value) << "strip " << s;
        EXPECT_EQ (p.getEngine().strip (s).comp.match.baselineDb, value) << "strip " << s;
    }
}

void setParameter (TarnwickProcessor& p, const char* id, float plainValue)
{
    auto* parameter = p.parameters.getParameter (id);
    // The parameter takes a normalised value, so the plain value is converted through the
    // parameter's own range first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace

TEST (AutoMatchState, aRestoredValueIsHeldByBothStripsAndSavedBack)
{
    auto p = makeProcessor();
    restore (*p, "7.5");
    // The strips have not seen the value yet, so this saved 7.5 can only come from the pending
    // restore.
    EXPECT_EQ (savedAutoMatch (*p), 7.5) << "saved before any block";
    expectBothStripsHold (*p, 0.0);

    runBlock (*p);
    expectBothStripsHold (*p, 7.5);
    EXPECT_EQ (savedAutoMatch (*p), 7.5) << "saved from the heard strip";

    runBlock (*p);
    expectBothStripsHold (*p, 7.5); // applied once, not again
}

TEST (AutoMatchState, aValueRestoredBeforePrepareSurvivesIt)
{
    auto p = makeProcessor (false);
    restore (*p, "7.5");
    // Preparing at another rate and block size must not drop the pending value. A 100-sample
    // block, shorter than the prepared 256, is enough to apply it.
    p->prepareToPlay (44100.0, 256);
    runBlock (*p, 100);
    expectBothStripsHold (*p, 7.5);
    EXPECT_EQ (savedAutoMatch (*p), 7.5);
}

TEST (AutoMatchState, restoredValuesAreClampedToEighteenDb)
{
    // 25 and -40.5 are pulled in to the ±18 dB limit, while -18, on the limit, is kept as is. The
    // clamped value is what gets saved and applied.
    for (const auto& [text, held] : { std::pair { "25", 18.0 }, std::pair { "-40.5", -18.0 }, std::pair { "-18", -18.0 } })
    {
        auto p = makeProcessor();
        restore (*p, text);
        EXPECT_EQ (savedAutoMatch (*p), held) << text;
        runBlock (*p);
        expectBothStripsHold (*p, held);
        EXPECT_EQ (savedAutoMatch (*p), held) << text;
    }
}

TEST (AutoMatchState, aValueThatIsNotFiniteChangesNothing)
{
    // Each string parses to a non-finite double. The restore is ignored, so the 3 dB applied
    // earlier stays both saved and held.
    for (const auto* text : { "nan", "inf", "-inf" })
    {
        auto p = makeProcessor();
        restore (*p, "3");
        runBlock (*p);

        restore (*p, text);
        EXPECT_EQ (savedAutoMatch (*p), 3.0) << text;
        runBlock (*p);
        expectBothStripsHold (*p, 3.0);
        EXPECT_EQ (savedAutoMatch (*p), 3.0) << text;
    }
}

// The second restore replaces the first while it is still pending, so -4 is the only value ever
// applied.
TEST (AutoMatchState, theLastOfTwoRestoresWins)
{
    auto p = makeProcessor();
    restore (*p, "7.5");
    restore (*p, "-4");
    EXPECT_EQ (savedAutoMatch (*p), -4.0);
    runBlock (*p);
    expectBothStripsHold (*p, -4.0);
}

// With 2 dB already applied and 7.5 pending, a restore without the attribute withdraws the 7.5.
// Saving falls back to the heard strip's 2.
TEST (AutoMatchState, aRestoreWithoutTheValueWithdrawsAPendingOne)
{
    auto p = makeProcessor();
    restore (*p, "2");
    runBlock (*p);

    restore (*p, "7.5");
    restore (*p, "");
    EXPECT_EQ (savedAutoMatch (*p), 2.0);
    runBlock (*p);
    expectBothStripsHold (*p, 2.0);
}

TEST (AutoMatchState, aBlockWithoutSamplesLeavesTheValuePending)
{
    auto p = makeProcessor();
    restore (*p, "7.5");

    // A buffer with two channels and no samples is the block that must not consume the pending
    // value.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p->processBlock (empty, midi);
    expectBothStripsHold (*p, 0.0);
    EXPECT_EQ (savedAutoMatch (*p), 7.5);

    runBlock (*p);
    expectBothStripsHold (*p, 7.5);
}

// While the compressor measures, the saved value is the heard strip's current one.
TEST (AutoMatchState, theSavedValueFollowsTheHeardCompressor)
{
    auto p = makeProcessor();
    // The compressor is switched in with auto-match, a -40 dB threshold and a ratio of 8, so a
    // 0.5-peak sine drives it well into gain reduction.
    setParameter (*p, "comp_in", 1.0f);
    setParameter (*p, "comp_auto", 1.0f);
    setParameter (*p, "comp_thr", -40.0f);
    setParameter (*p, "comp_ratio", 8.0f);

    // 300 blocks of 512 samples is 153600 samples, 3.2 seconds at 48 kHz, enough for the match
    // value to move off 0.
    for (int b = 0; b < 300; ++b)
        runBlock (*p, 512, 0.5f);

    const double heard = p->getEngine().heardStrip().comp.match.matchDb;
    EXPECT_NE (heard, 0.0);
    EXPECT_NEAR (savedAutoMatch (*p), heard, 1.0e-5);
}
