/*
 * Animates drive stage 3's overlay: a flickering lamp level, bursts of sparks and two rising smoke
 * puffs. advanceStageThree runs on each tick with the elapsed dt. It stores the clock, the lamp
 * and spark state that paintSmoke and paintSparks read later, and requests overlay repaints. Each
 * repaint covers the union of where the art is now and where it was last drawn (smokeDirty,
 * sparksDirty), so nothing is left behind. Every design rectangle is moved down by driveOffset,
 * which is read fresh on each use.
 */
#include "editor/StageThree.h"

#include <cmath>

namespace
{
juce::Rectangle<int> unionOf (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    // If either rect is empty the other is used alone, so the first frame repaints only the
    // current area.
    return a.isEmpty() ? b : b.isEmpty() ? a : a.getUnion (b);
}
} // namespace

StageThree::StageThree (const DesignSpace& designSpace, juce::Random& randomSource,
                        std::function<float()> driveOffsetToUse)
    : design (designSpace),
      random (randomSource),
      driveOffset (std::move (driveOffsetToUse))
{}

void StageThree::advanceStageThree (float dt, double clockSeconds, bool stageThree)
{
    // The clock is stored for paintSmoke, which derives the puff phases from it.
    clock = clockSeconds;

    // At both edges the smoke and the sparks are wiped where they are and where they were.
    if (stageThree != lastStageThree)
    {
        lastStageThree = stageThree;
        design.repaintDesign (smokeRect(), 2.0f, DesignSpace::Layer::overlay);
        design.repaintDesign (sparksRect(), 2.0f, DesignSpace::Layer::overlay);
        design.repaintScreen (smokeDirty, DesignSpace::Layer::overlay);
        design.repaintScreen (sparksDirty, DesignSpace::Layer::overlay);
        // Both old areas were just wiped, so nothing is left to clear.
        smokeDirty = {};
        sparksDirty = {};
        // Sparks start dark, so none are drawn from an earlier burst.
        sparkLevelNow = 0.0f;
    }

    if (! stageThree)
        return;

    // The lamp heads for a new level every 40 to 180 ms; now and then it dips.
    flickerIn -= dt;

    if (flickerIn <= 0.0f)
    {
        // There is a 12% chance of a dip to 0.25–0.45; otherwise the target is 0.72–1.0.
        if (random.nextFloat() < 0.12f)
            lampTarget = random.nextFloat() * 0.2f + 0.25f;
        else
            lampTarget = random.nextFloat() * 0.28f + 0.72f;

        flickerIn = random.nextFloat() * 0.14f + 0.04f;
    }

    // This is one-pole smoothing with a 25 ms time constant. At dt 0.016, 1 - exp(-0.64) ≈ 0.47,
    // so about half the gap closes each frame.
    lampLevelNow += (1.0f - std::exp (-dt / 0.025f)) * (lampTarget - lampLevelNow);

    // Bursts of 50 to 140 ms, flickering while they last, after pauses of 80 to 630 ms.
    const float previousSparkLevel = sparkLevelNow;

    if (burstLeft > 0.0f)
    {
        burstLeft -= dt;
        // While the burst runs the level jitters between 0.65 and 1.0; on the tick it ends the
        // level drops to 0 and a pause of 0.08–0.63 s is drawn.
        sparkLevelNow = burstLeft > 0.0f ? random.nextFloat() * 0.35f + 0.65f : 0.0f;

        if (burstLeft <= 0.0f)
            nextBurstIn = random.nextFloat() * 0.55f + 0.08f;
    }
    else
    {
        nextBurstIn -= dt;

        if (nextBurstIn <= 0.0f)
        {
            // A burst lasts 0.05–0.14 s, tilts ±0.35 rad and scales by 0.8–1.15.
            burstLeft = random.nextFloat() * 0.09f + 0.05f;
            sparkAngle = (2.0f * random.nextFloat() - 1.0f) * 0.35f;
            sparkScale = random.nextFloat() * 0.35f + 0.8f;
            sparkLevelNow = random.nextFloat() * 0.2f + 0.8f;
        }
    }

    // The smoke always moves; both repaint where they are now and where they were last.
    const auto smokeNow = design.toScreen (smokeRect()).getSmallestIntegerContainer();
    design.repaintScreen (unionOf (smokeNow, smokeDirty), DesignSpace::Layer::overlay);
    smokeDirty = smokeNow;

    // Sparks repaint while lit and once more on the tick they go dark, which clears their last
    // drawn area. After that the dirty rect is empty.
    if (sparkLevelNow > 0.0f || previousSparkLevel > 0.0f)
    {
        const auto sparksNow = design.toScreen (sparksRect()).getSmallestIntegerContainer();
        design.repaintScreen (unionOf (sparksNow, sparksDirty), DesignSpace::Layer::overlay);
        sparksDirty = sparkLevelNow > 0.0f ? sparksNow : juce::Rectangle<int>();
    }
}

juce::Rectangle<float> StageThree::smokeRect() const
{
    const auto s = design.artRect ("s3Smoke");
    // The smoke art is grown by 16 pixels on each side, 28 above and 2 below: the top moves up 28
    // and the height grows by 30.
    return { s.getX() - 16.0f, s.getY() + driveOffset() - 28.0f, std::max (0.0f, s.getWidth() + 32.0f),
             std::max (0.0f, s.getHeight() + 26.0f) + 4.0f };
}

juce::Rectangle<float> StageThree::sparksRect() const
{
    const auto p = design.artRect ("s3Sparks");
    const auto c = design.artRect ("s3SparksCentre");
    // The square's half-side is half the art's diagonal times 1.25, plus 4, so the art fits at any
    // tilt and at scales up to 1.15. For example, 40×30 art gives 25 × 1.25 + 4 = 35.25.
    const float e = std::hypot (p.getWidth(), p.getHeight()) * 0.5f * 1.25f + 4.0f;
    return { c.getX() - e, c.getY() + driveOffset() - e, 2.0f * e, 2.0f * e };
}

// Two puffs rise about the smoke's root, half a period apart, each over 2.6 s: they lean with a
// slow sway, widen and lengthen a little and rise 3 pixels as they fade in and out.
void StageThree::paintSmoke (juce::Graphics& g) const
{
    if (! lastStageThree || ! design.isVisibleIn (g, smokeRect()))
        return;

    const auto s = design.artRect ("s3Smoke");
    const auto root = design.artRect ("s3SmokeRoot").getPosition();
    const float dy = driveOffset();
    const float t = static_cast<float> (clock) * juce::MathConstants<float>::twoPi;
    // Two slow sines, with periods of 1.7 s and 4.1 s of the clock, give an uneven lean.
    const float sway = 0.02f * std::sin (t / 1.7f + 1.3f) + 0.055f * std::sin (t / 4.1f);

    for (int i = 0; i < 2; ++i)
    {
        // The phase runs from 0 to 1 every 2.6 s, and the second puff is half a cycle ahead.
        const float a = std::fmod (0.5f * static_cast<float> (i) + static_cast<float> (clock) / 2.6f, 1.0f);
        // The opacity is 0 at the start and end of a cycle and peaks at 0.95 at mid-cycle (a =
        // 0.5).
        const float opacity = 0.95f * std::pow (std::sin (juce::MathConstants<float>::pi * a), 2.0f);
        // All the shearing and scaling is about the root (moved by driveOffset), so the puff's
        // base stays put while it leans, grows and lifts.
        const auto transform = juce::AffineTransform::translation (-root.x, -(root.y + dy))
                                   .sheared ((0.4f * a + 0.6f) * sway, 0.0f)
                                   .scaled (1.0f + 0.05f * a, 1.0f + 0.12f * a)
                                   .translated (root.x, root.y + dy - 3.0f * a);

        design.drawArtAt (g, "s3Smoke", s.translated (0.0f, dy), transform, opacity);
    }
}

void StageThree::paintSparks (juce::Graphics& g) const
{
    if (! lastStageThree || sparkLevelNow <= 0.0f || ! design.isVisibleIn (g, sparksRect()))
        return;

    const auto p = design.artRect ("s3Sparks");
    const auto c = design.artRect ("s3SparksCentre").getPosition().translated (0.0f, driveOffset());
    // Rotation and then scaling are both about the sparks' centre, so the burst stays centred.
    const auto transform = juce::AffineTransform::rotation (sparkAngle, c.x, c.y)
                               .followedBy (juce::AffineTransform::scale (sparkScale, sparkScale, c.x, c.y));

    design.drawArtAt (g, "s3Sparks", p.translated (0.0f, driveOffset()), transform, sparkLevelNow);
}
