#include "processor/plugin/TarnwickProcessor.h"
#include "tests/support/PreparedProcessor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace tarnwick;

// The loudness-match value travels with the state: a restored value reaches both strips'
// compressors at the next block with samples and is saved back, also before that block.

namespace
{
void expectBothStripsHold (const TarnwickProcessor& p, double value)
{
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_EQ (p.getEngine().strip (s).comp.match.matchDb, value) << "strip " << s;
        EXPECT_EQ (p.getEngine().strip (s).comp.match.baselineDb, value) << "strip " << s;
    }
}

void restore (TarnwickProcessor& p, const char* autoMatchDb)
{
    restore (p, stateWithAutoMatch (p, autoMatchDb));
}
} // namespace

// Each case restores its values (null: a state without the attribute) one after the other, after
// the value it starts from has reached the audio thread, or on a fresh processor.
TEST (AutoMatchState, RestoredValuesAreClampedDroppedOrWithdrawnThenHeldByBothStripsAndSavedBack)
{
    const struct
    {
        const char* startsFrom; // null: a fresh processor, which holds 0
        std::vector<const char*> restored;
        double held;
    } cases[] = {
        { nullptr, { "7.5" }, 7.5 },
        { nullptr, { "25" }, 18.0 },
        { nullptr, { "-40.5" }, -18.0 },
        { nullptr, { "-18" }, -18.0 },
        { nullptr, { "1e300" }, 18.0 },
        { nullptr, { "-1e300" }, -18.0 },
        { nullptr, { "nan" }, 0.0 },
        { nullptr, { "inf" }, 0.0 },
        { nullptr, { "x" }, 0.0 },
        { nullptr, { "1e0220207002020700" }, 0.0 },
        { "2", { "100" }, 18.0 },
        { "2", { "-40" }, -18.0 },
        { "2", { "nan" }, 2.0 },
        { "2", { "inf" }, 2.0 },
        { "2", { "-inf" }, 2.0 },
        { "2", { nullptr }, 2.0 },
        // The last of two restores wins.
        { nullptr, { "3", "-2.5" }, -2.5 },
        { nullptr, { "7.5", "-4" }, -4.0 },
        // A restore without the value withdraws one still waiting for the audio thread.
        { nullptr, { "6", nullptr }, 0.0 },
        { "2", { "7.5", nullptr }, 2.0 },
    };

    for (const auto& c : cases)
    {
        std::string trace = c.startsFrom != nullptr ? c.startsFrom : "fresh";
        for (const auto* value : c.restored)
            trace += std::string (" then ") + (value != nullptr ? value : "(absent)");
        SCOPED_TRACE (trace);

        auto p = makeProcessor();
        double before = 0.0;
        if (c.startsFrom != nullptr)
        {
            restore (*p, c.startsFrom);
            processBlocks (*p, 1);
            before = p->getEngine().heardStrip().comp.match.matchDb;
        }

        for (const auto* value : c.restored)
            restore (*p, value);
        EXPECT_EQ (savedAutoMatch (*p), c.held) << "saved before any block";
        expectBothStripsHold (*p, before);

        processBlocks (*p, 1);
        expectBothStripsHold (*p, c.held);
        EXPECT_EQ (savedAutoMatch (*p), c.held) << "saved from the heard strip";

        processBlocks (*p, 1);
        expectBothStripsHold (*p, c.held); // applied once, not again
    }
}

TEST (AutoMatchState, aValueRestoredBeforePrepareSurvivesIt)
{
    auto p = std::make_unique<TarnwickProcessor>();
    restore (*p, "7.5");
    p->prepareToPlay (44100.0, 256);
    processBlocks (*p, 1, 100);
    expectBothStripsHold (*p, 7.5);
    EXPECT_EQ (savedAutoMatch (*p), 7.5);
}

TEST (AutoMatchState, aBlockWithoutSamplesLeavesTheValuePending)
{
    auto p = makeProcessor();
    restore (*p, "7.5");

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p->processBlock (empty, midi);
    expectBothStripsHold (*p, 0.0);
    EXPECT_EQ (savedAutoMatch (*p), 7.5);

    processBlocks (*p, 1);
    expectBothStripsHold (*p, 7.5);
}

// While the compressor measures, the saved value is the heard strip's current one.
TEST (AutoMatchState, theSavedValueFollowsTheHeardCompressor)
{
    auto p = makeProcessor();
    setParameter (*p, "comp_in", 1.0f);
    setParameter (*p, "comp_auto", 1.0f);
    setParameter (*p, "comp_thr", -40.0f);
    setParameter (*p, "comp_ratio", 8.0f);

    processBlocks (*p, 300, 512);

    const double heard = p->getEngine().heardStrip().comp.match.matchDb;
    EXPECT_NE (heard, 0.0);
    EXPECT_NEAR (savedAutoMatch (*p), heard, 1.0e-5);
}
