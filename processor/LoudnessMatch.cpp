/*
 * Writes a restored make-up value straight into a loudness match's matchDb field.
 */
#include "processor/LoudnessMatch.h"

#include <algorithm>
#include <cmath>

void reseedAutoMatch (LoudnessMatch& match, double valueDb) noexcept
{
    if (! std::isfinite (valueDb))
        return;
    // For example, 25 dB is stored as 18 and -30 dB as -18.
    match.matchDb = std::clamp (valueDb, -18.0, 18.0);
}
