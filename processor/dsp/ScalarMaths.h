#pragma once

#include <cmath>

namespace tarnwick
{
// The constants and unit conversions the sections share.

inline constexpr double pi = 3.141592653589793;

// Decibels of amplitude and natural logarithms: exp and log are cheaper than pow and log10
// where they run per sample or per tick.
inline constexpr double dbPerNeper = 8.685889638065036553;   // 20 / ln 10
inline constexpr double nepersPerDb = 0.1151292546497022842; // ln 10 / 20

// Decibels of amplitude as a gain factor.
inline double dbToGain (double dB) noexcept
{
    return std::pow (10.0, dB / 20.0);
}

// The same through an exponential: cheaper, and may differ from dbToGain in the last bit.
inline double dbToGainByExp (double dB) noexcept
{
    return std::exp (dB * nepersPerDb);
}

// A gain factor in decibels of amplitude.
inline double gainToDb (double gain) noexcept
{
    return 20.0 * std::log10 (gain);
}

} // namespace tarnwick
