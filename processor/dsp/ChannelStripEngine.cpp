#include "processor/dsp/ChannelStripEngine.h"

#include "processor/dsp/FaderLaw.h"
#include "processor/dsp/ScalarMaths.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnwick
{
namespace
{
// Whatever a host hands in, the sections only ever see finite samples of a sane size: a NaN
// or an infinity would otherwise stay in every filter state for good.
constexpr double largestInput = 1.0e5; // +100 dBFS

double sanitised (float x) noexcept
{
    const double v = x;
    return std::abs (v) <= std::numeric_limits<float>::max() ? std::clamp (v, -largestInput, largestInput) : 0.0;
}

// The gain of every sample of a chunk, so that the channels' loops carry nothing from one sample
// to the next.
void fillGains (GainRamp& gain, double* gains, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        gains[i] = gain.next();
}

// The fader is silent below -80 dB.
double faderGainFor (double position) noexcept
{
    const double dB = faderLaw (std::clamp (position, 0.0, 1.0));
    return dB < -80.0 ? 0.0 : dbToGain (dB);
}
} // namespace

void ChannelStripEngine::prepare (double fs, bool isStereo, const ChannelStripSettings& newSettings) noexcept
{
    sampleRate = fs;
    stereo = isStereo;
    rampSamples = std::max (1, (int) std::lround (0.02 * fs));
    crossfadeStep = 1.0 / std::max (0.02 * fs, 1.0);

    for (auto& s : strips)
        s.prepare (fs);

    activeStrip = 0;
    crossfading = false;
    controlPhase = 0;

    update (newSettings);
    inputGain.jump();
    faderGain.jump();

    for (auto& s : strips)
    {
        s.apply (settings, true);
        s.settle();
    }

    crossfading = false;
    strip (activeStrip).takeOrder (settings.order);
    pendingOrder = -1;
    controlPhase = 0;
}

void ChannelStripEngine::update (const ChannelStripSettings& newSettings) noexcept
{
    settings = newSettings;
    inputGain.setTarget (dbToGain (std::clamp (settings.inputDb, -20.0, 20.0)), rampSamples);
    faderGain.setTarget (faderGainFor (settings.fader), rampSamples);

    for (auto& s : strips)
        s.apply (settings, false);

    switchOrder (settings.order);
}

void ChannelStripEngine::switchOrder (int order) noexcept
{
    order = clampOrderIndex (order);
    auto& active = strip (activeStrip);

    // A change during a crossfade waits for it to end; the latest one wins, and a return to
    // the order being faded in leaves nothing waiting.
    if (crossfading)
    {
        pendingOrder = order == active.orderIndex ? -1 : order;
        return;
    }

    if (order == active.orderIndex)
        return;

    if (! active.isActive())
    {
        // Nothing is heard from the sections, so the new order can be taken at once.
        active.takeOrder (order);
        return;
    }

    const int other = 1 - activeStrip;
    strips[(size_t) other] = active;
    strips[(size_t) other].takeOrder (order);
    fadingStrip = activeStrip;
    activeStrip = other;
    crossfadePos = 0.0;
    crossfading = true;
}

bool ChannelStripEngine::isTransparent() const noexcept
{
    return ! crossfading && inputGain.samplesLeft <= 0 && faderGain.samplesLeft <= 0 && inputGain.current == 1.0
           && faderGain.current == 1.0 && ! heardStrip().isActive();
}

void ChannelStripEngine::skip (int n) noexcept
{
    controlPhase = (controlPhase + std::max (n, 0)) % controlInterval;
}

void ChannelStripEngine::process (float* left, float* right, int n) noexcept
{
    for (int offset = 0; offset < n; offset += maxChunk)
        processChunk (left + offset, right != nullptr ? right + offset : nullptr, std::min (maxChunk, n - offset));
}

void ChannelStripEngine::processChunk (float* left, float* right, int n) noexcept
{
    auto* activeL = work[activeLeft].data();
    auto* activeR = right != nullptr ? work[activeRight].data() : nullptr;

    double gains[maxChunk];
    fillGains (inputGain, gains, n);
    for (int i = 0; i < n; ++i)
        activeL[i] = sanitised (left[i]) * gains[i];
    if (activeR != nullptr)
        for (int i = 0; i < n; ++i)
            activeR[i] = sanitised (right[i]) * gains[i];

    if (crossfading)
    {
        auto* fadingL = work[fadingLeft].data();
        auto* fadingR = activeR != nullptr ? work[fadingRight].data() : nullptr;
        std::copy (activeL, activeL + n, fadingL);
        if (fadingR != nullptr)
            std::copy (activeR, activeR + n, fadingR);

        strip (activeStrip).process (activeL, activeR, n, controlPhase);
        strip (fadingStrip).process (fadingL, fadingR, n, controlPhase);

        for (int i = 0; i < n; ++i)
        {
            crossfadePos = std::min (crossfadePos + crossfadeStep, 1.0);
            activeL[i] = (activeL[i] - fadingL[i]) * crossfadePos + fadingL[i];
            if (activeR != nullptr)
                activeR[i] = (activeR[i] - fadingR[i]) * crossfadePos + fadingR[i];
        }
    }
    else
    {
        strip (activeStrip).process (activeL, activeR, n, controlPhase);
    }

    fillGains (faderGain, gains, n);
    for (int i = 0; i < n; ++i)
        left[i] = (float) (activeL[i] * gains[i]);
    if (right != nullptr)
        for (int i = 0; i < n; ++i)
            right[i] = (float) (activeR[i] * gains[i]);

    controlPhase = (controlPhase + n) % controlInterval;

    if (crossfading && crossfadePos >= 1.0)
    {
        crossfading = false;
        if (pendingOrder >= 0)
        {
            const int next = pendingOrder;
            pendingOrder = -1;
            switchOrder (next);
        }
    }
}

} // namespace tarnwick
