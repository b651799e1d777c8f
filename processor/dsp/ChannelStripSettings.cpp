/*
 * Builds a settings snapshot by walking parameterTable row by row and passing each value,
 * converted according to the row's scale, to that row's field setter. The atomic overload reads
 * each pointer once with relaxed ordering. It takes the row's default for a null pointer or a
 * non-finite value, then hands the array to the plain overload.
 */
#include "processor/dsp/ChannelStripSettings.h"

#include <algorithm>
#include <cmath>

namespace tarnwick
{
namespace
{
bool isOn (float raw) noexcept
{
    return raw > 0.5f;
}

// Rounds half to even (the default rounding mode), then clamps to 0..top.
int roundedIndex (float raw, int top) noexcept
{
    const double rounded = std::nearbyint ((double) raw);
    return (int) std::clamp (rounded, 0.0, (double) top);
}
} // namespace

ChannelStripSettings readSettings (const std::array<float, numParameters>& values) noexcept
{
    ChannelStripSettings s;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto& info = parameterTable[i];
        const float v = values[i];
        switch (info.scale)
        {
            case ParameterScale::toggle: info.field (s, isOn (v) ? 1.0 : 0.0); break;
            case ParameterScale::choice:
            // Under the default rounding mode, 2.5 gives 2 and 3.5 gives 4, while -1 gives 0 and
            // anything above end gives end.
            case ParameterScale::integer: info.field (s, roundedIndex (v, (int) info.end)); break;
            case ParameterScale::linear:
            case ParameterScale::logarithmic:
            case ParameterScale::squareLaw: info.field (s, v); break;
        }
    }
    return s;
}

ChannelStripSettings readSettings (const RawParameterValues& raw) noexcept
{
    std::array<float, numParameters> values {};
    for (size_t i = 0; i < values.size(); ++i)
    {
        const float value = raw[i] != nullptr ? raw[i]->load (std::memory_order_relaxed)
                                              : parameterTable[i].defaultValue;
        values[i] = std::isfinite (value) ? value : parameterTable[i].defaultValue;
    }
    return readSettings (values);
}

} // namespace tarnwick
