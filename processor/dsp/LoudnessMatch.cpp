#include "processor/dsp/LoudnessMatch.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{
namespace
{
constexpr double matchLimitDb = 18.0;
constexpr double gatePower = 1.0e-7; // K-weighted power of a tick, channels added: -70 dB

void average (std::array<double, 2>& mean, double value, double coef) noexcept
{
    mean[0] += (value - mean[0]) * coef;
    mean[1] += (mean[0] - mean[1]) * coef;
}
} // namespace

void LoudnessMatch::setKWeighting (const KWeightingFilters& filters) noexcept
{
    kShelf = filters.shelf;
    kHighPass = filters.highPass;
}

void LoudnessMatch::measure (double dryLeft, double dryRight, double wetLeft, double wetRight, bool hasRight) noexcept
{
    if (hasRight)
        LoudnessSpan<StereoLanes> (*this).measure (lanes::join<StereoLanes> (dryLeft, dryRight),
                                                   lanes::join<StereoLanes> (wetLeft, wetRight));
    else
        LoudnessSpan<double> (*this).measure (dryLeft, wetLeft);
}

void LoudnessMatch::update (bool autoOn, double autoMakeupDb, double c, double s, double fs) noexcept
{
    // A non-finite input sample would poison the filters for good: start them again.
    if (! std::isfinite (drySum + wetSum))
    {
        dryState = {};
        wetState = {};
        drySum = wetSum = 0.0;
        count = 0;
    }

    // Only programme above the level gate counts. The weight average starts from 0 like the
    // others, so autoMean / weightMean is the table make-up without the start-up bias; the
    // same bias cancels in dryMean / wetMean.
    if (autoOn && count > 0 && drySum / count > gatePower)
    {
        average (dryMean, drySum / count, c);
        average (wetMean, wetSum / count, c);
        average (autoMean, autoMakeupDb, c);
        average (weightMean, 1.0, c);
        seconds += count / fs;
    }

    drySum = wetSum = 0.0;
    count = 0;

    if (autoOn && seconds > 0.0 && dryMean[1] > 0.0 && wetMean[1] > 0.0)
    {
        // The loudness lost to gain reduction, less what the table make-up already returns,
        // blended in from the baseline as measured time accumulates.
        const double share = -std::expm1 (-0.5 * seconds);
        const double measured = 10.0 * std::log10 (dryMean[1] / wetMean[1]) - autoMean[1] / weightMean[1];
        const double target = std::clamp ((1.0 - share) * baselineDb + share * measured, -matchLimitDb, matchLimitDb);
        matchDb += (target - matchDb) * s;
    }
}

void LoudnessMatch::restart() noexcept
{
    dryState = {};
    wetState = {};
    drySum = wetSum = 0.0;
    count = 0;
    dryMean = wetMean = autoMean = weightMean = {};
    seconds = 0.0;
    baselineDb = matchDb;
}

void reseedAutoMatch (LoudnessMatch& match, double valueDb) noexcept
{
    if (! std::isfinite (valueDb))
        return;
    match.matchDb = std::clamp (valueDb, -matchLimitDb, matchLimitDb);
    match.restart();
}

} // namespace tarnwick
