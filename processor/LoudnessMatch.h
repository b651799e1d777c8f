#pragma once

// The compressor's loudness match: how far its output is from its input, in dB.
struct LoudnessMatch
{
    double matchDb = 0.0;
};

// Puts a restored value in place; a value that is not finite changes nothing, others are
// clamped to +-18 dB.
void reseedAutoMatch (LoudnessMatch& match, double valueDb) noexcept;
