#include "processor/DriveSection.h"

// Until its own processing lands, the section's processed signal equals its input.

void DriveSection::prepare (double fs) noexcept
{
    prepareBase (fs);
    rampTicks = rampTicksFor (fs);
    clear();
}

void DriveSection::apply (const ChannelStripSettings& settings, bool) noexcept
{
    enabled = settings.driveIn && settings.drive > 0.0;
}

void DriveSection::process (double*, double*, int n, int) noexcept
{
    for (int i = 0; i < n; ++i)
        stepMix();
}

void DriveSection::clear() noexcept {}

void DriveSection::settle() noexcept
{
    settleMix();
}
