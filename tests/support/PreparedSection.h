#pragma once

#include "processor/dsp/ChannelStripSettings.h"

namespace tarnwick
{
// A section as the strip leaves it after prepare: its settings applied at once and settled,
// nothing ramping or fading.
template <typename Section>
Section preparedSection (double fs, const ChannelStripSettings& settings)
{
    Section section;
    section.prepare (fs);
    section.apply (settings, true);
    section.settle();
    return section;
}

} // namespace tarnwick
