#include "FaceFixture.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
// This layout's needle angles.
constexpr float grRest = -71.8f, grFull = 71.6f;
constexpr float vuRest = -72.7f, vuMinus20 = -68.7f, vuZero = 36.6f, vuPlus3 = 70.9f;

// A face on screen whose processor's published meters the test sets by hand, one block at a time.
struct MeterFace : facetest::Face
{
    MeterFace() { show(); }

    void publish (float compDb, float gateDb, float meanSquare)
    {
        processor.compGainReductionDb.store (compDb);
        processor.gateGainReductionDb.store (gateDb);
        processor.outputMeanSquare.store (meanSquare);
    }

    // Ticks for that long, a new block arriving before every tick while audio plays.
    void run (double milliseconds, double step, bool audio)
    {
        for (double t = 0.0; t < milliseconds - 1.0e-9; t += step)
        {
            if (audio)
                processor.blockCounter.fetch_add (1);

            tick (step);
        }
    }

    // Replaces the face's configuration by a copy whose layout lacks or changes one entry.
    void editLayout (const juce::String& name, const juce::var& value)
    {
        for (auto& document : editor->artBundle.config.documents)
        {
            document = document.clone();

            if (auto* layout = document.getProperty ("layout", {}).getDynamicObject())
            {
                if (value.isVoid())
                    layout->removeProperty (name);
                else
                    layout->setProperty (name, value);
            }
        }
    }

    juce::Colour pixelAt (juce::Point<float> design)
    {
        editor->setSize (634, 840);
        return snapshot().getPixelAt (juce::roundToInt (design.x), juce::roundToInt (design.y));
    }
};

TEST (NeedleMeters, VuNeedleSettlesWhereTheLevelLawPutsIt)
{
    const float fullScale = vuPlus3 + 12.0f;
    const float stageThree = vuPlus3 + 9.0f;
    const float silence = vuRest + std::pow (10.0f, -5.1f) / 0.1f * (vuMinus20 - vuRest);

    const struct
    {
        const char* name;
        float meanSquare;
        bool audio, stageThreeOn;
        float expected, tolerance;
    } cases[] = {
        { "silence rests a hair above the stop", 0.0f, true, false, silence, 3.0e-4f },
        { "-18 dBFS RMS reads 0 VU", std::pow (10.0f, -1.8f), true, false, vuZero, 0.01f },
        { "-38 dBFS RMS reads -20 VU", std::pow (10.0f, -3.8f), true, false, vuMinus20, 0.01f },
        { "-15 dBFS RMS reads +3 VU", std::pow (10.0f, -1.5f), true, false, vuPlus3, 0.01f },
        { "full scale pins past the end", 1.0f, true, false, fullScale, 1.0e-4f },
        { "stage 3 holds it on silence", 0.0f, true, true, stageThree, 0.01f },
        { "stage 3 holds it on full scale", 1.0f, true, true, stageThree, 0.01f },
        { "stopped audio reads silence", 1.0f, false, false, silence, 3.0e-4f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MeterFace face;
        face.setParameter ("drive_in", c.stageThreeOn ? 1.0f : 0.0f);
        face.setParameter ("drive_stage", c.stageThreeOn ? 2.0f : 0.0f);
        face.publish (0.0f, 0.0f, c.meanSquare);
        face.run (3000.0, 1000.0 / 30.0, c.audio);

        EXPECT_NEAR (face.editor->vuAngle, c.expected, c.tolerance);
        EXPECT_GT (face.editor->vuAngle, vuRest);
        EXPECT_LE (face.editor->vuAngle, fullScale);
    }
}

TEST (NeedleMeters, GainReductionReadsTheSquareRootOfTwentyDecibels)
{
    const float half = grRest + 0.5f * (grFull - grRest);

    const struct
    {
        const char* name;
        bool compIn, audio;
        float reductionDb, expected;
    } cases[] = {
        { "none", true, true, 0.0f, grRest },
        { "5 dB reads halfway", true, true, -5.0f, half },
        { "20 dB reads full scale", true, true, -20.0f, grFull },
        { "30 dB reads as 20", true, true, -30.0f, grFull },
        { "a positive reading is none", true, true, 3.0f, grRest },
        { "compressor out rests", false, true, -10.0f, grRest },
        { "audio stopped rests", true, false, -10.0f, grRest },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MeterFace face;
        face.setParameter ("comp_in", c.compIn ? 1.0f : 0.0f);
        face.publish (c.reductionDb, 0.0f, 0.0f);
        face.run (3000.0, 1000.0 / 30.0, c.audio);

        EXPECT_NEAR (face.editor->grAngle, c.expected, 1.0e-4f);
    }
}

// Out in 20 ms, back in 300 ms: each a true one-pole fall, whatever the tick rate.
TEST (NeedleMeters, GainReductionSwingsOutFastAndFallsBackSlowly)
{
    const struct
    {
        const char* name;
        float fromDb, toDb;
        bool switchOut;
        double tau;
    } cases[] = {
        { "reduction rises", 0.0f, -20.0f, false, 20.0 },
        { "reduction releases", -20.0f, 0.0f, false, 300.0 },
        { "compressor switched out while audio runs", -20.0f, -20.0f, true, 300.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MeterFace face;
        face.setParameter ("comp_in", 1.0f);
        face.publish (c.fromDb, 0.0f, 0.0f);
        face.run (2000.0, 5.0, true);

        const float from = face.editor->grAngle;
        const float to = grRest + std::sqrt (-c.toDb / 20.0f) * (grFull - grRest) * (c.switchOut ? 0.0f : 1.0f);

        face.publish (c.toDb, 0.0f, 0.0f);
        if (c.switchOut)
            face.setParameter ("comp_in", 0.0f);

        face.run (c.tau, c.tau / 20.0, true);
        EXPECT_NEAR (face.editor->grAngle, to + (from - to) * std::exp (-1.0f), 0.02f);
    }
}

TEST (NeedleMeters, GateLedLightsAtOnceAndFadesInEightyMilliseconds)
{
    MeterFace face;
    auto& editor = *face.editor;
    const auto led = [&editor] { return facetest::plateOf (editor, 2).litLevel ("gateLedLit"); };

    face.publish (0.0f, -3.0f, 0.0f);
    face.run (10.0, 10.0, true);
    EXPECT_FLOAT_EQ (editor.gateLedLevel, 0.5f);
    EXPECT_FLOAT_EQ (led(), 0.5f);

    face.publish (0.0f, -12.0f, 0.0f);
    face.run (10.0, 10.0, true);
    EXPECT_FLOAT_EQ (editor.gateLedLevel, 1.0f);

    face.publish (0.0f, 0.0f, 0.0f);
    face.run (80.0, 10.0, true);
    EXPECT_NEAR (editor.gateLedLevel, std::exp (-1.0f), 1.0e-4f);

    face.run (400.0, 10.0, true);
    EXPECT_EQ (editor.gateLedLevel, 0.0f);
    EXPECT_EQ (led(), 0.0f);
}

TEST (NeedleMeters, NoVuNeedleWithoutItsPivotOrWindow)
{
    for (const auto* missing : { "vuNeedlePivot", "vuWindow" })
    {
        SCOPED_TRACE (missing);
        MeterFace face;
        const auto window = face.editor->design.artRect ("vuWindow");
        const auto before = face.snapshot().getClippedImage (window.toNearestInt());

        face.editLayout (missing, {});
        ASSERT_FALSE (face.editor->hasVuMeter());

        face.publish (0.0f, 0.0f, 1.0f);
        face.run (1000.0, 1000.0 / 30.0, true);

        // Never updated, so never repainted, and not drawn.
        EXPECT_EQ (face.editor->vuDrawnAngle, 1.0e9f);
        EXPECT_EQ (face.editor->vuAngle, 0.0f);

        const auto after = face.snapshot().getClippedImage (window.toNearestInt());
        bool changed = false;
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
                changed = changed || after.getPixelAt (x, y) != before.getPixelAt (x, y);

        EXPECT_TRUE (changed) << "the needle drawn at its initial angle is gone";
    }
}

TEST (NeedleMeters, HubFollowsItsLayoutEntry)
{
    const struct
    {
        const char* name;
        juce::var entry;
        float probeAbove;
        bool dark;
    } cases[] = {
        { "entry of 0 draws none", juce::Array<juce::var> { 0, 0, 0, 0 }, 3.0f, false },
        { "no entry draws 8.6 px", juce::var(), 3.0f, true },
        { "no entry: not wider than 8.6 px", juce::var(), 5.5f, false },
        { "entry of 12 draws 12 px", juce::Array<juce::var> { 12, 0, 0, 0 }, 5.5f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MeterFace face;
        face.editLayout ("grNeedleHub", c.entry);
        const juce::Point<float> pivot (305.16f, 139.26f - c.probeAbove);

        EXPECT_EQ (face.pixelAt (pivot).getBrightness() < 0.15f, c.dark) << face.pixelAt (pivot).toDisplayString (true);
    }
}

TEST (NeedleMeters, FaderCapSlidesAlongItsTravelAndNoFurther)
{
    // The cap art's top is 36.54 px above its centre; the travel runs from y 812.01 up to 713.24.
    const float capAboveCentre = 739.89f - 703.35f;
    const float bottom = 812.01f, top = 713.24f;

    const struct
    {
        float position, centreY;
    } cases[] = {
        { -0.5f, bottom }, { 0.0f, bottom }, { 0.5f, 0.5f * (bottom + top) }, { 1.0f, top }, { 1.7f, top },
    };

    MeterFace face;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        face.editor->faderCapPos = c.position;
        const auto cap = face.editor->faderCapRect();
        EXPECT_NEAR (cap.getY() + capAboveCentre, c.centreY, 1.0e-3f);
        EXPECT_FLOAT_EQ (cap.getX(), 14.04f);
        EXPECT_FLOAT_EQ (cap.getHeight(), 73.08f);
    }

    // The tick, and a value change between ticks, place it at the parameter's position.
    face.tick (33.0);
    EXPECT_FLOAT_EQ (face.editor->faderCapPos, 0.75f);
    face.editor->fader.setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (face.editor->faderCapPos, 0.25f);
}

// Audio counts as stopped only after six stale ticks and 300 ms without a block. The GR needle
// sits exactly at full scale while the meters are live and starts to fall when they are not.
TEST (NeedleMeters, AudioCountsAsStoppedAfterSixTicksAndThreeHundredMilliseconds)
{
    const struct
    {
        double tickMs;
        int staleTicks;
        bool live;
    } cases[] = {
        { 16.0, 7, true },   // 112 ms: large host buffers still count as playing
        { 16.0, 18, true },  // 288 ms
        { 16.0, 19, false }, // 304 ms
        { 33.0, 9, true },   // 297 ms
        { 33.0, 10, false }, // 330 ms
        { 100.0, 4, true },  // 400 ms, but only four ticks
        { 100.0, 6, true },  { 100.0, 7, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.staleTicks) + " ticks of " + juce::String (c.tickMs) + " ms");
        MeterFace face;
        face.setParameter ("comp_in", 1.0f);
        face.publish (-20.0f, 0.0f, 0.0f);
        face.run (1000.0, c.tickMs, true);
        const float full = face.editor->grAngle;
        ASSERT_NEAR (full, grFull, 1.0e-4f);

        face.run (c.tickMs * c.staleTicks, c.tickMs, false);
        EXPECT_EQ (face.editor->grAngle == full, c.live);

        // One new block wakes the meters at once.
        const float fallen = face.editor->grAngle;
        face.run (c.tickMs, c.tickMs, true);
        if (c.live)
            EXPECT_EQ (face.editor->grAngle, full);
        else
            EXPECT_GT (face.editor->grAngle, fallen);
    }
}

// The processor playing a steady 1 kHz tone into a compressor that is working hard, in blocks
// of the host's size, while the face ticks at its own pace on the test clock.
struct PlayingFace : MeterFace
{
    PlayingFace (double rate, int blockSize) : sampleRate (rate), buffer (2, blockSize)
    {
        setParameter ("comp_in", 1.0f);
        setParameter ("comp_thr", -30.0f);
        setParameter ("comp_ratio", 4.0f);
        setParameter ("comp_auto", 0.0f);
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    void processOneBlock()
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = 0.5f * static_cast<float> (std::sin (phase));
            phase = std::fmod (phase + juce::MathConstants<double>::twoPi * 1000.0 / sampleRate,
                               juce::MathConstants<double>::twoPi);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }

        processor.processBlock (buffer, midi);
    }

    // Blocks arrive at their real pace between ticks of the given step.
    void play (double milliseconds, double tickMs, const std::function<void()>& afterTick = {})
    {
        const double blockMs = 1000.0 * buffer.getNumSamples() / sampleRate;

        for (const double end = playedMs + milliseconds; playedMs < end; playedMs += tickMs)
        {
            while (nextBlockMs <= playedMs + tickMs)
            {
                processOneBlock();
                nextBlockMs += blockMs;
            }

            tick (tickMs);

            if (afterTick)
                afterTick();
        }
    }

    float grTarget() const
    {
        const float r = juce::jlimit (0.0f, 20.0f, -processor.compGainReductionDb.load());
        return grRest + std::sqrt (r / 20.0f) * (grFull - grRest);
    }

    float vuTarget() const
    {
        const float level = std::min (6.0f, 10.0f * std::log10 (std::max (1.0e-12f, processor.outputMeanSquare.load()))
                                                + 18.0f);
        const float a = std::pow (10.0f, level / 20.0f);
        return a <= 0.1f   ? vuRest + a / 0.1f * (vuMinus20 - vuRest)
               : a <= 1.0f ? vuMinus20 + (a - 0.1f) / 0.9f * (vuZero - vuMinus20)
                           : vuZero + (a - 1.0f) / (1.4125375f - 1.0f) * (vuPlus3 - vuZero);
    }

    double sampleRate;
    double phase = 0.0;
    double playedMs = 0.0, nextBlockMs = 0.0;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

TEST (NeedleMeters, ReadTheProcessorPlayingAToneIntoTheCompressor)
{
    PlayingFace face (48000.0, 480);
    face.play (2000.0, 1000.0 / 30.0);

    // A -9 dBFS RMS tone some 20 dB over a 4:1 threshold: about 15 dB of reduction, and the
    // VU up on the scale.
    const float reduction = -face.processor.compGainReductionDb.load();
    EXPECT_GT (reduction, 10.0f);
    EXPECT_LT (reduction, 20.0f);
    EXPECT_NEAR (face.editor->grAngle, face.grTarget(), 0.5f);
    EXPECT_GT (face.editor->grAngle, grRest + 0.7f * (grFull - grRest));

    EXPECT_GT (face.processor.outputMeanSquare.load(), 0.0f);
    EXPECT_NEAR (face.editor->vuAngle, face.vuTarget(), 0.5f);
    EXPECT_GT (face.editor->vuAngle, vuMinus20);

    // The transport stops: both needles fall back to rest.
    face.run (3000.0, 1000.0 / 30.0, false);
    EXPECT_EQ (face.editor->grAngle, grRest);
    EXPECT_NEAR (face.editor->vuAngle, vuRest, 0.01f);
}

// 8192 samples at 44.1 kHz arrive every 186 ms, eleven ticks apart at 60 Hz; between blocks the
// needles must hold, not drop to rest and jump back.
TEST (NeedleMeters, StayLiveBetweenLargeHostBlocks)
{
    PlayingFace face (44100.0, 8192);
    face.play (1500.0, 16.0);

    const float gr = face.editor->grAngle;
    const float vu = face.editor->vuAngle;
    ASSERT_GT (gr, grRest + 0.7f * (grFull - grRest));
    ASSERT_GT (vu, vuMinus20);

    float lowestGr = gr, lowestVu = vu;
    face.play (3000.0, 16.0,
               [&]
               {
                   lowestGr = std::min (lowestGr, face.editor->grAngle);
                   lowestVu = std::min (lowestVu, face.editor->vuAngle);
               });

    EXPECT_GT (lowestGr, gr - 1.0f);
    EXPECT_GT (lowestVu, vu - 1.0f);
}
} // namespace
