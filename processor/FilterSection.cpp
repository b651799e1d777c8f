#include "processor/FilterSection.h"

// Until its own processing lands, the section's processed signal equals its input.

void FilterSection::prepare (double fs) noexcept
{
    prepareBase (fs);
    rampTicks = rampTicksFor (fs);
    clear();
}

void FilterSection::apply (const ChannelStripSettings& settings, bool) noexcept
{
    enabled = settings.filtIn;
}

void FilterSection::process (double*, double*, int n, int) noexcept
{
    for (int i = 0; i < n; ++i)
        stepMix();
}

void FilterSection::clear() noexcept {}

void FilterSection::settle() noexcept
{
    settleMix();
}
