#include "processor/CompSection.h"

// Until its own processing lands, the section's processed signal equals its input.

void CompSection::prepare (double fs) noexcept
{
    prepareBase (fs);
    clear();
}

void CompSection::apply (const ChannelStripSettings& settings, bool) noexcept
{
    enabled = settings.compIn;
}

void CompSection::process (double*, double*, int n, int) noexcept
{
    for (int i = 0; i < n; ++i)
        stepMix();
}

void CompSection::clear() noexcept {}

void CompSection::settle() noexcept
{
    settleMix();
}
