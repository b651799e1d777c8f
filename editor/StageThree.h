#pragma once

#include "editor/DesignSpace.h"

#include <functional>

// Drive stage 3 with the drive section in: the drive unit overheats. A scorch ring shows around
// its knob, its jewel lamp flickers, sparks burst at the knob's rim and smoke rises from it. The
// smoke and the sparks are placed where the Drive plate stands in the art and follow the plate
// by its offset from there; the scorch and the lamp are the Drive plate's lit items, which the
// face sets from the levels asked here.
class StageThree
{
public:
    // The offset is how far the Drive plate stands below its place in the art, in design pixels.
    StageThree (const DesignSpace& design, juce::Random& random, std::function<float()> driveOffset);

    // One tick, with stage 3 on or off and the face's running clock in seconds, which the smoke
    // rises by until the next tick.
    void advanceStageThree (float dt, double clockSeconds, bool stageThree);

    // The two steps of the overlay's painting: the smoke under the needles, the sparks over them.
    void paintSmoke (juce::Graphics& g) const;
    void paintSparks (juce::Graphics& g) const;

    // The area the rising, growing smoke may cover, and the square the sparks may reach.
    juce::Rectangle<float> smokeRect() const;
    juce::Rectangle<float> sparksRect() const;

    // Stage 3 as the last tick saw it: while it holds, the overlay paints smoke and sparks.
    bool isOn() const noexcept { return lastStageThree; }

    // The levels of the Drive plate's scorch and lamp, and the sparks' opacity (0: no sparks).
    float scorchLevel() const noexcept { return lastStageThree ? 1.0f : 0.0f; }
    float lampLevel() const noexcept { return lastStageThree ? lampLevelNow : 0.0f; }
    float sparkLevel() const noexcept { return sparkLevelNow; }

private:
    const DesignSpace& design;
    juce::Random& random;
    std::function<float()> driveOffset;

    double clock = 0.0;
    bool lastStageThree = false;
    float lampLevelNow = 1.0f;
    float lampTarget = 1.0f;
    float flickerIn = 0.0f;
    float burstLeft = 0.0f;
    float nextBurstIn = 0.3f;
    float sparkAngle = 0.0f;
    float sparkScale = 1.0f;
    float sparkLevelNow = 0.0f;
    juce::Rectangle<int> smokeDirty, sparksDirty; // the screen areas last repainted for them

    JUCE_DECLARE_NON_COPYABLE (StageThree)
};
