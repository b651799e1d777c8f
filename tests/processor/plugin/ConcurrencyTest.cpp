/*
 * Starts the processor at 48 kHz in 256-sample blocks and captures three saved states. It then
 * runs an audio thread of random noise against a main thread that restores states, moves random
 * parameters and reads the four meter atomics. The loop flags are atomics because both threads
 * touch them, while metersSound is only used on the main thread.
 */
#include "processor/plugin/TarnwickProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

using namespace tarnwick;

// One thread plays audio while another does what hosts and editors do meanwhile: save and
// restore state, automate parameters and read the meters. Built with ThreadSanitizer this shows
// that they share nothing but atomics; in every build it shows the audio stays finite.
// TARNWICK_STRESS_SECONDS sets how long it runs (1 s unless told).
TEST (ConcurrencyTest, AudioRunsWhileTheHostSavesRestoresAutomatesAndReadsMeters)
{
    const char* secondsText = std::getenv ("TARNWICK_STRESS_SECONDS");
    // An unparsable value makes atof return 0, which still runs the loop until 100 blocks have
    // been processed.
    const double seconds = secondsText != nullptr ? std::atof (secondsText) : 1.0;

    TarnwickProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    auto& parameters = processor.getParameters();
    auto setPlain = [&] (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    // States to restore, from all sections out to all in with the loudness match running.
    std::vector<juce::MemoryBlock> states (3);
    processor.getStateInformation (states[0]);
    // The states build on each other: the second has every section in and auto makeup on, with
    // drive 70 and order 93, and the third adds the EQ, gate and order changes on top of that.
    for (const auto* id : { "drive_in", "filt_in", "gate_in", "eq_in", "comp_in", "comp_auto" })
        setPlain (id, 1.0f);
    setPlain ("drive", 70.0f);
    setPlain ("order", 93.0f);
    processor.getStateInformation (states[1]);
    setPlain ("eq_lf_gain", 12.0f);
    setPlain ("gate_thr", -20.0f);
    setPlain ("order", 12.0f);
    processor.getStateInformation (states[2]);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> audioFinite { true };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            // Fixed seeds give the same noise and parameter choices on each run, so only the
            // thread interleaving varies.
            juce::Random random (1);
            while (! stop.load())
            {
                // Noise in -0.5 to 0.5 is refilled each block because processBlock writes its
                // output into the same buffer.
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (channel, i, random.nextFloat() - 0.5f);

                processor.processBlock (buffer, midi);

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        if (! std::isfinite (buffer.getSample (channel, i)))
                            audioFinite = false;
                blocks.fetch_add (1);
            }
        });

    juce::Random random (2);
    bool metersSound = true;
    int rounds = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    // The loop runs for the set time but never stops before the audio thread has done 100 blocks,
    // so even a zero duration exercises the overlap.
    while (juce::Time::getMillisecondCounterHiRes() < end || blocks.load() < 100)
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        // Every seventh round restores the bytes just saved, and the other rounds cycle through
        // the three captured states by round number.
        if (rounds % 7 == 0)
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
        else
            processor.setStateInformation (states[(size_t) rounds % states.size()].getData(),
                                           (int) states[(size_t) rounds % states.size()].getSize());

        for (int i = 0; i < 4; ++i)
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (random.nextFloat());
            parameter->endChangeGesture();
        }

        // Relaxed loads suffice because each meter is read on its own. Gain reductions must be
        // zero or below, and the mean square zero or above.
        const float comp = processor.compGainReductionDb.load (std::memory_order_relaxed);
        const float gate = processor.gateGainReductionDb.load (std::memory_order_relaxed);
        const float power = processor.outputMeanSquare.load (std::memory_order_relaxed);
        // The block counter is loaded only so that its access is part of what the sanitizer
        // checks.
        juce::ignoreUnused (processor.blockCounter.load (std::memory_order_relaxed));
        metersSound = metersSound && std::isfinite (comp) && comp <= 0.0f && std::isfinite (gate) && gate <= 0.0f
                      && std::isfinite (power) && power >= 0.0f;
        ++rounds;
    }

    // The audio thread sees stop at its next loop check, and join makes its last writes to
    // audioFinite visible here.
    stop = true;
    audio.join();

    EXPECT_TRUE (audioFinite.load());
    EXPECT_TRUE (metersSound);
    EXPECT_GT (rounds, 0);
}
