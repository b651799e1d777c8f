#pragma once

#include "editor/DesignSpace.h"

#include <vector>

// The creature lying on the rack: it blinks every few seconds, now and then glances left or
// right, and its feelers sway. Its timing is drawn from the face's random source; the frames are
// drawn into the rectangle of its rest frame, which the backdrop already shows.
class Creature
{
public:
    // Finds its frames in the design's art and draws its first countdowns, blink then glance.
    Creature (const DesignSpace& design, juce::Random& random);

    // One tick of the blink or glance, or of the countdowns to the next.
    void advanceCreature (float dt);

    // The feelers' sway at that time on the face's running clock, in seconds.
    void advanceFeelers (double clockSeconds);

    // The frame on show (nothing at rest) and the feelers, where they lie in the clip.
    void paintCreature (juce::Graphics& g) const;

    // The area a feeler may sway into.
    juce::Rectangle<float> feelerBounds (const juce::String& artName) const;

    // All the creature may repaint: its frames, with the margin they repaint by, and its feelers.
    juce::Rectangle<float> reach() const;

    // A blink or a glance is running.
    bool isMoving() const noexcept { return ! creatureSteps.empty(); }

    // A blink or a glance is running or a crossfade is under way: the face ticks at its fastest.
    bool isFast() const noexcept { return isMoving() || crossfade < 1.0f; }

    // Its frames: at rest, the blinks, then the two glances.
    const juce::StringArray& frames() const noexcept { return creatureFrames; }
    int blinkFrames() const noexcept { return blinkFrameCount; }
    bool isGlance (int frame) const noexcept { return frame >= glanceBase; }

    // The frame on show, the one it crossfades from, and how far the crossfade is (1: none).
    int frameShown() const noexcept { return shownFrame; }
    int frameBefore() const noexcept { return previousFrame; }
    float crossfadeLevel() const noexcept { return crossfade; }

    // The countdowns, in seconds; they stand still while a blink or glance runs.
    float secondsToBlink() const noexcept { return blinkIn; }
    float secondsToGlance() const noexcept { return glanceIn; }

    // The feelers' angles in degrees, clockwise.
    float leftFeelerAngle() const noexcept { return feelerLAngle; }
    float rightFeelerAngle() const noexcept { return feelerRAngle; }

private:
    struct CreatureStep
    {
        int frame;
        float seconds;
    };

    const DesignSpace& design;
    juce::Random& random;

    juce::StringArray creatureFrames;
    int blinkFrameCount = 0;
    int glanceBase = 1;
    std::vector<CreatureStep> creatureSteps;
    size_t stepIndex = 0;
    float stepLeft = 0.0f;
    float blinkIn = 0.0f;
    float glanceIn = 0.0f;
    std::vector<int> glanceBag;
    int currentFrame = 0;
    int shownFrame = 0;
    int previousFrame = 0;
    float crossfade = 1.0f;
    float feelerLAngle = 0.0f, feelerRAngle = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (Creature)
};
