#include "processor/dsp/CompSection.h"

#include "processor/dsp/AutoMakeupTable.h"
#include "processor/dsp/ChannelLanes.h"
#include "processor/dsp/ScalarMaths.h"
#include "processor/dsp/VectorMaths.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{
namespace
{
constexpr double detectorFloor = 1.0e-6;  // -120 dBFS keeps the logarithm finite on silence
constexpr double detectorCeiling = 1.0e6; // a wild input cannot push the gain to zero for good

// A setting out of range is clamped; one that is not a number takes the fallback.
double clampSetting (double value, double lo, double hi, double fallback) noexcept
{
    return std::isnan (value) ? fallback : std::clamp (value, lo, hi);
}

double timeCoef (double ms, double fs) noexcept
{
    return std::exp (-1.0 / (ms * 0.001 * fs));
}
} // namespace

void CompSection::prepare (double fs) noexcept
{
    prepareBase (fs);
    averageCoef = -std::expm1 (-controlInterval / (2.0 * fs));
    smoothCoef = -std::expm1 (-controlInterval / (0.05 * fs));
    match.setKWeighting (designKWeighting (fs));
    match.restart();
    reductionDb = 0.0;
}

double CompSection::tableMakeupDb() const noexcept
{
    return autoMakeup ? tableDb : 0.0;
}

double CompSection::makeupTargetGain() const noexcept
{
    const double measured = autoMakeup ? match.matchDb : 0.0;
    // The make-up runs at every control tick: an exponential, like the per-sample gain.
    return dbToGainByExp (measured + autoMakeupSmoothed + makeupSmoothed);
}

void CompSection::apply (const ChannelStripSettings& s, bool force) noexcept
{
    const bool wasOff = isFullyOff();

    enabled = s.compIn;
    threshold = clampSetting (s.compThr, -60.0, 0.0, -20.0);
    ratio = clampSetting (s.compRatio, 1.0, 20.0, 4.0);
    slope = 1.0 / ratio - 1.0;
    tableDb = autoMakeupTable (threshold, ratio); // looked up here, not at every control tick
    attackCoef = timeCoef (clampSetting (s.compAtt, 0.1, 100.0, 10.0), sampleRate);
    releaseCoef = timeCoef (clampSetting (s.compRel, 10.0, 2000.0, 150.0), sampleRate);
    makeupDb = clampSetting (s.compMakeup, -12.0, 24.0, 0.0);

    if (s.compAuto != autoMakeup)
    {
        autoMakeup = s.compAuto;
        if (autoMakeup)
            match.restart();
    }

    if (force || wasOff)
    {
        autoMakeupSmoothed = tableMakeupDb();
        makeupSmoothed = makeupDb;
        makeupGain.target = makeupTargetGain();
        makeupGain.jump();
    }

    if (wasOff)
    {
        reductionDb = 0.0;
        match.restart();
    }
}

void CompSection::process (double* left, double* right, int n, int phase) noexcept
{
    forEachControlSpan (
        phase, n, [this] { tick(); }, [&] (int start, int count) { processChunk (left, right, start, count); });

    if (isFullyOff())
        clear();
}

// The control work: loudness statistics, then the make-up parts glide and the applied gain
// heads for their sum in a straight line over the next control interval.
void CompSection::tick() noexcept
{
    match.update (autoMakeup, autoMakeupSmoothed, averageCoef, smoothCoef, sampleRate);

    autoMakeupSmoothed += (tableMakeupDb() - autoMakeupSmoothed) * smoothCoef;
    makeupSmoothed += (makeupDb - makeupSmoothed) * smoothCoef;

    makeupGain.setTarget (makeupTargetGain(), controlInterval);
}

void CompSection::processChunk (double* left, double* right, int start, int count) noexcept
{
    if (right != nullptr)
        processLanes<StereoLanes> (left, right, start, count);
    else
        processLanes<double> (left, right, start, count);
}

// The detector and the gain are shared by the channels; the samples and the loudness filters'
// memories travel in lanes. The logarithms of the detector and the exponentials of the smoothed
// reduction need no result of a later step of the span, so each is taken for the whole span at
// once, around the one recursion that must go sample by sample.
template <typename V>
void CompSection::processLanes (double* left, double* right, int start, int count) noexcept
{
    double work[controlInterval];

    // Peak detector, linked: the louder channel sets the gain of both. NaN reads as the floor.
    for (int k = 0; k < count; ++k)
    {
        const double peak = lanes::linkedMax (lanes::abs (lanes::load<V> (left, right, start + k)));
        work[k] = peak > detectorFloor ? std::min (peak, detectorCeiling) : detectorFloor;
    }
    vectormaths::log (work, count);

    // Static curve with a 6 dB soft knee centred on the threshold, then the attack and release.
    // Both smoothings are computed and the comparison picks one, so that the recursion waits
    // for no choice; 1 - c is taken once for each coefficient.
    const double attackRest = 1.0 - attackCoef, releaseRest = 1.0 - releaseCoef;
    for (int k = 0; k < count; ++k)
    {
        const double over = dbPerNeper * work[k] - threshold;
        double target = 0.0;
        if (over > 3.0)
            target = slope * over;
        else if (over >= -3.0)
            target = (over + 3.0) * slope * (over + 3.0) / 12.0;

        const double attacked = attackRest * target + attackCoef * reductionDb;
        const double released = releaseRest * target + releaseCoef * reductionDb;
        reductionDb = reductionDb > target ? attacked : released;
        work[k] = reductionDb * nepersPerDb;
    }
    vectormaths::exp (work, count);

    // The loudness of the input and of its gain-reduced version, before the output replaces it.
    if (autoMakeup)
    {
        LoudnessSpan<V> loudness (match);
        for (int k = 0; k < count; ++k)
        {
            const V x = lanes::load<V> (left, right, start + k);
            loudness.measure (x, work[k] * x);
        }
    }

    for (int k = 0; k < count; ++k)
    {
        stepMix();
        const int i = start + k;
        const V x = lanes::load<V> (left, right, i);
        const double G = work[k] * makeupGain.next();
        lanes::store (blend (x, G * x), left, right, i);
    }
}

void CompSection::clear() noexcept
{
    reductionDb = 0.0;
    match.restart();
}

void CompSection::settle() noexcept
{
    settleMix();
    makeupGain.jump();
}

} // namespace tarnwick
