/*
 * Runs the creature's blink, glance and feeler animation and draws it. The constructor lists the
 * frames (rest at 0, blink frames from 1, then two glances from glanceBase) and draws the first
 * countdowns. Each advanceCreature call either runs the countdowns or walks a list of timed steps,
 * then settles which frame shows and whether it crossfades, asking the design to repaint.
 * advanceFeelers sets the two angles from the clock. paintCreature only reads these fields, so it
 * draws whatever the last advance calls left.
 */
#include "editor/Creature.h"

#include <cmath>

Creature::Creature (const DesignSpace& designSpace, juce::Random& randomSource)
    : design (designSpace),
      random (randomSource)
{
    creatureFrames.add ("alienRest");
    // Probes alienBlink1, alienBlink2 and so on until one has no image; with three found, the
    // blinks sit at 1 to 3 and glanceBase is 4. None found leaves blinkFrameCount at 0.
    for (int n = 1; design.artPiece ("alienBlink" + juce::String (n)) != nullptr; ++n)
    {
        creatureFrames.add ("alienBlink" + juce::String (n));
        blinkFrameCount = n;
    }
    glanceBase = creatureFrames.size();
    creatureFrames.add ("alienGlanceLeft");
    creatureFrames.add ("alienGlanceRight");

    // First blink within 3 to 6 seconds, first glance within 5 to 10.
    blinkIn = 3.0f + 3.0f * random.nextFloat();
    glanceIn = 5.0f + 5.0f * random.nextFloat();
}

void Creature::paintCreature (juce::Graphics& g) const
{
    const auto rest = design.artRect ("alienRest");

    // The rest frame is in the backdrop already: only other frames and crossfades are drawn.
    if (design.isVisibleIn (g, rest))
    {
        // While fading, the old frame goes down at full strength and the new one over it at the
        // crossfade level; rest without a fade draws nothing here.
        if (crossfade < 1.0f)
            design.drawArtAt (g, creatureFrames[previousFrame], rest, {}, 1.0f);

        if (shownFrame > 0 || crossfade < 1.0f)
            design.drawArtAt (g, creatureFrames[shownFrame], rest, {}, crossfade);
    }

    const auto drawFeeler = [this, &g] (const juce::String& name, float angle)
    {
        // A feeler is skipped when the whole area it may sway into misses the clip.
        if (! design.isVisibleIn (g, feelerBounds (name)))
            return;

        // The angle, in degrees, becomes radians and turns about the pivot point taken from the
        // layout rectangle named with "Pivot".
        const auto pivot = design.artRect (name + "Pivot").getPosition();
        design.drawArtAt (g, name, design.artRect (name),
                          juce::AffineTransform::rotation (angle * 0.0174532924f, pivot.x, pivot.y), 1.0f);
    };

    drawFeeler ("feelerL", feelerLAngle);
    drawFeeler ("feelerR", feelerRAngle);
}

// One blink or glance runs at a time; while it runs the countdowns to the next stand still.
void Creature::advanceCreature (float dt)
{
    if (creatureSteps.empty())
    {
        blinkIn -= dt;
        glanceIn -= dt;

        if (glanceIn <= 0.0f)
        {
            // The two glances come in shuffled pairs.
            if (glanceBag.empty())
            {
                // Shuffling the pair makes each direction come once in every two glances.
                glanceBag = { glanceBase, glanceBase + 1 };

                for (int i = static_cast<int> (glanceBag.size()) - 1; i >= 1; --i)
                    std::swap (glanceBag[static_cast<size_t> (i)],
                               glanceBag[static_cast<size_t> (random.nextInt (i + 1))]);
            }

            const int frame = glanceBag.back();
            glanceBag.pop_back();
            // A glance is a single step held 0.85 to 1.25 seconds. Pushing blinkIn to at least a
            // second keeps a blink from starting as soon as the glance ends.
            creatureSteps = { { frame, random.nextFloat() * 0.4f + 0.85f } };
            glanceIn = random.nextFloat() * 5.0f + 5.0f;
            blinkIn = std::max (1.0f, blinkIn);
        }
        else if (blinkIn <= 0.0f)
        {
            // Down through the blink frames, closed for 50 ms, then up a little slower.
            const int n = blinkFrameCount;
            // With three blink frames: frames 1 and 2 for 25 ms each, 3 for 50 ms, then 2 and 1
            // for 37.5 ms each. With none, no step is queued and only the countdown restarts.
            const float down = 0.05f / static_cast<float> (std::max (1, n - 1));
            const float up = 0.075f / static_cast<float> (std::max (1, n - 1));

            for (int f = 1; f <= n - 1; ++f)
                creatureSteps.push_back ({ f, down });
            if (n > 0)
                creatureSteps.push_back ({ n, 0.05f });
            for (int f = n - 1; f >= 1; --f)
                creatureSteps.push_back ({ f, up });

            blinkIn = random.nextFloat() * 3.0f + 3.0f;
        }

        // The tick that starts a sequence spends none of its dt on the first step.
        stepIndex = 0;
        stepLeft = creatureSteps.empty() ? 0.0f : creatureSteps.front().seconds;
    }
    else
    {
        // A long tick may skip several short steps.
        stepLeft -= dt;

        // The overshoot carries into the next step, so timing does not drift: 0.01 s left and a
        // 0.05 s tick leave -0.04, and a 0.025 s step brings that to -0.015, skipping it too.
        while (! creatureSteps.empty() && stepLeft <= 0.0f)
        {
            if (++stepIndex < creatureSteps.size())
                stepLeft += creatureSteps[stepIndex].seconds;
            else
                creatureSteps.clear();
        }
    }

    // Frame 0, the rest frame, when nothing runs.
    currentFrame = creatureSteps.empty() ? 0 : creatureSteps[stepIndex].frame;
    const auto rest = design.artRect ("alienRest");

    // Blink frames cut; to and from a glance the frames crossfade over 25 ms.
    if (currentFrame != shownFrame)
    {
        previousFrame = shownFrame;

        // Changes among rest and blink frames cut with one repaint; any change involving a glance
        // starts a fade from 0, which the block below advances.
        if (currentFrame < glanceBase && shownFrame < glanceBase)
        {
            crossfade = 1.0f;
            design.repaintDesign (rest, 2.0f);
        }
        else
        {
            crossfade = 0.0f;
        }

        shownFrame = currentFrame;
    }

    if (crossfade < 1.0f)
    {
        // A 25 ms fade: at a 60 Hz tick (dt about 0.0167) it goes 0, 0.67, then 1, repainting each
        // tick.
        crossfade = std::min (1.0f, crossfade + dt / 0.025f);
        design.repaintDesign (rest, 2.0f);
    }
}

// The feelers sway on the face's clock, within about 6 degrees and never in step.
void Creature::advanceFeelers (double clockSeconds)
{
    const float phi = static_cast<float> (clockSeconds) * juce::MathConstants<float>::twoPi;
    // Each side sums two sines of different periods (2.9 s and 5.3 s on the left), at most 5.8
    // degrees; the right uses other periods, so the two never move together.
    feelerLAngle = 1.5f * std::sin (phi / 2.9f + 0.7f) + 4.3f * std::sin (phi / 5.3f);
    feelerRAngle = 4.3f * std::sin (phi / 6.1f + 2.1f) + 1.5f * std::sin (phi / 3.4f + 4.0f);

    design.repaintDesign (feelerBounds ("feelerL"), 0.0f);
    design.repaintDesign (feelerBounds ("feelerR"), 0.0f);
}

// The area a feeler may sway into.
juce::Rectangle<float> Creature::reach() const
{
    // The 2-unit growth matches the margin the frames repaint by.
    return design.artRect ("alienRest")
        .expanded (2.0f)
        .getUnion (feelerBounds ("feelerL"))
        .getUnion (feelerBounds ("feelerR"));
}

juce::Rectangle<float> Creature::feelerBounds (const juce::String& artName) const
{
    const auto r = design.artRect (artName);
    // The art rectangle grown by 9 design units on each side, with sizes kept non-negative.
    return { r.getX() - 9.0f, r.getY() - 9.0f, std::max (0.0f, r.getWidth() + 18.0f),
             std::max (0.0f, r.getHeight() + 18.0f) };
}
