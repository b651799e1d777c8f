#include "editor/NeedleMeters.h"

#include "editor/Approach.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float degreesToRadians = 0.0174532924f;
constexpr float defaultHubDiameter = 8.6f;
constexpr float needleRepaintStep = 0.05f;
const juce::Colour needleColour { 0xff17140f };

// A published reading, or the value of none while audio is stopped or the reading is not a finite
// number: one NaN would otherwise stay in a needle's one-pole step for good.
float readingOf (const std::atomic<float>& published, bool audioRunning)
{
    const float value = audioRunning ? published.load (std::memory_order_relaxed) : 0.0f;
    return std::isfinite (value) ? value : 0.0f;
}
} // namespace

NeedleMeters::NeedleMeters (const DesignSpace& designSpace, const std::atomic<float>& compGainReductionDb,
                            const std::atomic<float>& gateGainReductionDb, const std::atomic<float>& outputMeanSquare,
                            const std::atomic<float>& compInValue, const juce::RangedAudioParameter& faderParam,
                            const juce::Slider& faderSlider)
    : design (designSpace),
      compReduction (compGainReductionDb),
      gateReduction (gateGainReductionDb),
      meanSquare (outputMeanSquare),
      compIn (compInValue),
      faderParameter (faderParam),
      fader (faderSlider)
{
    grNow = grDrawn = design.layoutNumber ("grNeedleAngles", 0);
    vuNow = vuDrawn = design.layoutNumber ("vuNeedleAngles", 0);
}

// The LED lights at once with the gate's reduction and fades over 80 ms; 6 dB is full brightness.
void NeedleMeters::updateGateLed (float dt, bool audioRunning)
{
    const float reduction = -readingOf (gateReduction, audioRunning);
    const float target = juce::jlimit (0.0f, 1.0f, reduction / 6.0f);

    if (target >= ledLevel)
        ledLevel = target;
    else
        ledLevel += (1.0f - std::exp (-dt / 0.08f)) * (target - ledLevel);

    if (ledLevel < 0.01f)
        ledLevel = 0.0f;
}

// The scale reads the square root of the reduction over 20 dB, so small reductions spread over
// more of it. The needle swings out in 20 ms and falls back in 300 ms, like the console's.
void NeedleMeters::updateGrNeedle (float dt, bool audioRunning)
{
    const float rest = design.layoutNumber ("grNeedleAngles", 0);
    const float full = design.layoutNumber ("grNeedleAngles", 2);
    float target = rest;

    if (compIn.load (std::memory_order_relaxed) > 0.5f)
    {
        const float reduction = -readingOf (compReduction, audioRunning);
        const float r = juce::jlimit (0.0f, 20.0f, reduction);
        target = rest + std::sqrt (r / 20.0f) * (full - rest);
    }

    grNow = approach (grNow, target, dt, target > grNow ? 0.02f : 0.3f);

    if (std::abs (grNow - target) < needleRepaintStep)
        grNow = target;

    if (std::abs (grNow - grDrawn) >= needleRepaintStep)
    {
        grDrawn = grNow;
        design.repaintDesign (design.artRect ("grWindow"), 1.0f, DesignSpace::Layer::overlay);
    }
}

// A VU needle is a mass on a spring: critically damped at 22.1 rad/s, integrated in steps of at
// most 2 ms so it moves alike at every tick rate. The scale is linear in amplitude between its
// marks at -20, 0 and +3 VU; 0 VU is -18 dBFS RMS.
void NeedleMeters::updateVuNeedle (float dt, bool audioRunning, bool stageThree)
{
    if (! hasVuMeter())
        return;

    const float a0 = design.layoutNumber ("vuNeedleAngles", 0);
    const float a1 = design.layoutNumber ("vuNeedleAngles", 1);
    const float a2 = design.layoutNumber ("vuNeedleAngles", 2);
    const float a3 = design.layoutNumber ("vuNeedleAngles", 3);

    const float power = readingOf (meanSquare, audioRunning);
    const float level = std::min (6.0f, 10.0f * std::log10 (std::max (1.0e-12f, power)) + 18.0f);
    const float amplitude = std::pow (10.0f, level / 20.0f);
    constexpr float plusThree = 1.4125375f;

    float target = amplitude <= 0.1f   ? a0 + amplitude / 0.1f * (a1 - a0)
                   : amplitude <= 1.0f ? a1 + (amplitude - 0.1f) / (1.0f - 0.1f) * (a2 - a1)
                                       : a2 + (amplitude - 1.0f) / (plusThree - 1.0f) * (a3 - a2);

    if (stageThree)
        target = a3 + 9.0f;

    float x = vuNow;

    if (dt > 0.0f)
    {
        for (float t = 0.0f; t < dt; t += 0.002f)
        {
            const float h = std::min (dt - t, 0.002f);
            vuVelocity += ((target - x) * 488.41f - vuVelocity * 44.2f) * h;
            x += vuVelocity * h;
        }
    }

    vuNow = juce::jlimit (a0 - 2.0f, a3 + 12.0f, x);

    // The first step redraws it wherever the spring put it; later ones once it moved enough to show.
    if (! vuStepped || std::abs (vuNow - vuDrawn) >= needleRepaintStep)
    {
        vuStepped = true;
        vuDrawn = vuNow;
        design.repaintDesign (design.artRect ("vuWindow"), 1.0f, DesignSpace::Layer::overlay);
    }
}

// While the fader is dragged or keyed, the cap follows the slider itself, not the value that
// comes back from the parameter a moment later.
void NeedleMeters::updateFaderCap()
{
    const bool handled = fader.isMouseButtonDown() || fader.hasKeyboardFocus (false);
    const float p = handled ? faderParameter.convertTo0to1 (static_cast<float> (fader.getValue()))
                            : faderParameter.getValue();

    if (p == capPosition)
        return;

    if (capPosition >= 0.0f)
        design.repaintDesign (faderCapRect(), 2.0f, DesignSpace::Layer::overlay);

    capPosition = p;
    design.repaintDesign (faderCapRect(), 2.0f, DesignSpace::Layer::overlay);
}

bool NeedleMeters::isMoving() const
{
    return ledLevel > 0.0f || grNow != design.layoutNumber ("grNeedleAngles", 0);
}

bool NeedleMeters::hasVuMeter() const
{
    return design.hasLayoutRect ("vuNeedlePivot") && design.hasLayoutRect ("vuWindow");
}

// The cap art as painted sits at the rest y; it slides from the travel's bottom (0) to its top (1).
juce::Rectangle<float> NeedleMeters::faderCapRect() const
{
    const float top = design.layoutNumber ("faderTravel", 1);
    const float bottom = design.layoutNumber ("faderTravel", 3);
    const auto cap = design.artRect ("faderCap");
    const float restY = design.layoutNumber ("faderRestY", 0);
    const float q = juce::jlimit (0.0f, 1.0f, capPosition);
    const float centreY = bottom - (bottom - top) * q;
    return cap.withY (cap.getY() + centreY - restY);
}

void NeedleMeters::paintFaderCap (juce::Graphics& g) const
{
    if (const auto cap = faderCapRect(); design.isVisibleIn (g, cap))
        design.drawArtAt (g, "faderCap", cap, {}, 1.0f);
}

// Needles are drawn where they were last repainted, not where they have crept to since: a
// moment of smoke over a meter would otherwise leave two needles on its face.
void NeedleMeters::paintNeedles (juce::Graphics& g) const
{
    if (design.isVisibleIn (g, design.artRect ("grWindow")))
        drawNeedle (g, "gr", grDrawn);

    if (hasVuMeter() && design.isVisibleIn (g, design.artRect ("vuWindow")))
        drawNeedle (g, "vu", vuDrawn);
}

// A tapered needle pointing to twelve o'clock, its foot just below the pivot, turned to the
// angle and clipped to the meter face.
void NeedleMeters::drawNeedle (juce::Graphics& g, const juce::String& prefix, float angle) const
{
    const float px = design.layoutNumber (prefix + "NeedlePivot", 0);
    const float py = design.layoutNumber (prefix + "NeedlePivot", 1);
    const float length = design.layoutNumber (prefix + "NeedleLength", 0);
    const auto hubName = prefix + "NeedleHub";
    const float hub = design.hasLayoutRect (hubName) ? design.layoutNumber (hubName, 0) : defaultHubDiameter;
    const float s = design.scale();
    const auto box = design.letterbox();

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (design.toScreenRounded (design.artRect (prefix + "Window")));
    g.addTransform (juce::AffineTransform::rotation (angle * degreesToRadians, px, py)
                        .scaled (s)
                        .translated (static_cast<float> (box.getX()), static_cast<float> (box.getY())));

    juce::Path needle;
    needle.startNewSubPath (px - 1.7f, py + 2.0f);
    needle.lineTo (px - 0.45f, py - length);
    needle.lineTo (px + 0.45f, py - length);
    needle.lineTo (px + 1.7f, py + 2.0f);
    needle.closeSubPath();
    g.setColour (needleColour);
    g.fillPath (needle);

    if (hub > 0.0f)
    {
        g.fillEllipse (juce::Rectangle<float> (hub, hub).withCentre ({ px, py }));
        const float shine = 0.28f * hub;
        g.setColour (juce::Colours::white.withAlpha (0.28f));
        g.fillEllipse (juce::Rectangle<float> (shine, shine).withCentre ({ px - 0.16f * hub, py - 0.17f * hub }));
    }
}
