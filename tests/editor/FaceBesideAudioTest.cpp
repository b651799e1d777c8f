#include "FaceFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
using facetest::Face;

// The face ticking and painting on the message thread while the processor plays on an audio
// thread of its own, as in a host: the needles, the gate's LED, the liveness of the audio and
// the creature read what the audio thread publishes, while the face's controls and the host
// move parameters that the audio thread reads. Built with ThreadSanitizer this shows that the
// two threads share nothing but atomics. TARNWICK_STRESS_SECONDS sets how long it runs (1 s
// unless told).
TEST (FaceBesideAudio, TheFaceTicksAndPaintsWhileTheProcessorPlaysOnItsOwnThread)
{
    const char* secondsText = std::getenv ("TARNWICK_STRESS_SECONDS");
    const double seconds = secondsText != nullptr ? std::atof (secondsText) : 1.0;

    Face face;
    for (const auto* id : { "drive_in", "gate_in", "eq_in", "comp_in" })
        face.setParameter (id, 1.0f);
    face.setParameter ("comp_thr", -30.0f);
    face.setParameter ("comp_ratio", 4.0f);
    face.processor.setRateAndBufferSizeDetails (48000.0, 256);
    face.processor.prepareToPlay (48000.0, 256);
    face.show();
    face.tick (0.0);

    const auto grWindow = facetest::designRect ("grWindow").toNearestInt();
    const auto atRest = face.snapshot().getClippedImage (grWindow);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> audioFinite { true };

    // A loud 1 kHz tone, far over the compressor's threshold.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            double phase = 0.0;
            while (! stop.load())
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const auto x = 0.5f * static_cast<float> (std::sin (phase));
                    phase = std::fmod (phase + juce::MathConstants<double>::twoPi * 1000.0 / 48000.0,
                                       juce::MathConstants<double>::twoPi);
                    buffer.setSample (0, i, x);
                    buffer.setSample (1, i, x);
                }

                face.processor.processBlock (buffer, midi);

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        if (! std::isfinite (buffer.getSample (channel, i)))
                            audioFinite = false;
                blocks.fetch_add (1);
            }
        });

    // The message thread: ticks at 60 Hz, paints, and moves controls as a person or a host does.
    juce::Random random (3);
    bool needleMoved = false;
    int ticks = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    while (juce::Time::getMillisecondCounterHiRes() < end || blocks.load() < 200 || ticks < 60)
    {
        face.tick (16.0);
        ++ticks;

        if (ticks % 4 == 0)
            needleMoved = needleMoved || ! facetest::sameImages (face.snapshot().getClippedImage (grWindow), atRest);

        if (ticks % 10 == 0)
        {
            face.setParameter ("drive", random.nextFloat() * 100.0f);
            face.setParameter ("gate_thr", -60.0f + random.nextFloat() * 40.0f);
            face.setParameter ("order", static_cast<float> (random.nextInt (120)));
        }

        std::this_thread::yield();
    }

    stop = true;
    audio.join();

    EXPECT_TRUE (audioFinite.load());
    EXPECT_TRUE (needleMoved) << "the gain-reduction needle never left its rest in " << ticks << " ticks and "
                              << blocks.load() << " blocks";
    EXPECT_LT (face.processor.compGainReductionDb.load(), -3.0f);
}
} // namespace
