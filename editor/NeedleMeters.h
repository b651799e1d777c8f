#pragma once

#include "editor/DesignSpace.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The meters of the face and the fader cap: the compressor's gain-reduction needle, the output
// VU needle, the gate's LED and the cap riding the fader's slot. They read the processor's
// published meters and the fader, step on each tick, and repaint only what they moved.
class NeedleMeters
{
public:
    // The readings as the processor publishes them, the "comp_in" switch's raw value, the fader's
    // parameter and its slider; all must outlive the meters.
    NeedleMeters (const DesignSpace& design, const std::atomic<float>& compGainReductionDb,
                  const std::atomic<float>& gateGainReductionDb, const std::atomic<float>& outputMeanSquare,
                  const std::atomic<float>& compIn, const juce::RangedAudioParameter& faderParameter,
                  const juce::Slider& faderSlider);

    // One tick's step of each. The gate LED's level is for the Gate plate to show.
    void updateGateLed (float dt, bool audioRunning);
    void updateGrNeedle (float dt, bool audioRunning);
    void updateVuNeedle (float dt, bool audioRunning, bool stageThree);
    void updateFaderCap();

    // Whether the LED or the gain-reduction needle has yet to come to rest.
    bool isMoving() const;

    // Whether the layout has a VU meter at all.
    bool hasVuMeter() const;

    // The cap under the overlay's smoke; the needles over it.
    void paintFaderCap (juce::Graphics& g) const;
    void paintNeedles (juce::Graphics& g) const;

    float gateLedLevel() const noexcept { return ledLevel; }
    float grAngle() const noexcept { return grNow; }
    float vuAngle() const noexcept { return vuNow; }

    // Where the cap is drawn, in design pixels.
    juce::Rectangle<float> faderCapRect() const;

private:
    void drawNeedle (juce::Graphics& g, const juce::String& prefix, float angle) const;

    const DesignSpace& design;
    const std::atomic<float>& compReduction;
    const std::atomic<float>& gateReduction;
    const std::atomic<float>& meanSquare;
    const std::atomic<float>& compIn;
    const juce::RangedAudioParameter& faderParameter;
    const juce::Slider& fader;

    float ledLevel = 0.0f;
    float grNow = 0.0f, grDrawn = 0.0f;
    float vuNow = 0.0f, vuVelocity = 0.0f, vuDrawn = 0.0f;
    bool vuStepped = false;
    float capPosition = -1.0f; // below 0: not yet placed

    JUCE_DECLARE_NON_COPYABLE (NeedleMeters)
};
