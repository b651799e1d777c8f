#include "processor/EqSection.h"

// Until its own processing lands, the section's processed signal equals its input.

void EqSection::prepare (double fs) noexcept
{
    prepareBase (fs);
    rampTicks = rampTicksFor (fs);
    clear();
}

void EqSection::apply (const ChannelStripSettings& settings, bool) noexcept
{
    enabled = settings.eqIn;
}

void EqSection::process (double*, double*, int n, int) noexcept
{
    for (int i = 0; i < n; ++i)
        stepMix();
}

void EqSection::clear() noexcept {}

void EqSection::settle() noexcept
{
    settleMix();
}
