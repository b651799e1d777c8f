#include "processor/GateSection.h"

// Until its own processing lands, the section's processed signal equals its input.

void GateSection::prepare (double fs) noexcept
{
    prepareBase (fs);
    clear();
}

void GateSection::apply (const ChannelStripSettings& settings, bool) noexcept
{
    enabled = settings.gateIn;
}

void GateSection::process (double*, double*, int n, int) noexcept
{
    for (int i = 0; i < n; ++i)
        stepMix();
}

void GateSection::clear() noexcept {}

void GateSection::settle() noexcept
{
    settleMix();
}
