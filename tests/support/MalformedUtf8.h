#pragma once

#include <string>
#include <vector>

// Byte sequences that are not UTF-8 in the strict sense, each short enough to sit inside an
// otherwise good text, and the fuzzer's find that first showed what they do to JUCE's strings.
struct MalformedUtf8
{
    const char* name;
    std::string bytes;
};

inline const std::vector<MalformedUtf8>& malformedUtf8()
{
    static const std::vector<MalformedUtf8> cases {
        { "overlong NUL C0 80", "\xc0\x80" },
        { "overlong '.' C0 AE", "\xc0\xae" },
        { "overlong C1 BF", "\xc1\xbf" },
        { "overlong three bytes E0 80 80", "\xe0\x80\x80" },
        { "overlong three bytes E0 9F BF", "\xe0\x9f\xbf" },
        { "overlong four bytes F0 80 80 80", "\xf0\x80\x80\x80" },
        { "overlong four bytes F0 8F BF BF", "\xf0\x8f\xbf\xbf" },
        { "high surrogate ED A0 80", "\xed\xa0\x80" },
        { "low surrogate ED BF BF", "\xed\xbf\xbf" },
        { "surrogate pair in six bytes", "\xed\xa0\xbd\xed\xb8\x80" },
        { "U+110000 F4 90 80 80", "\xf4\x90\x80\x80" },
        { "four-byte lead F7", "\xf7\xbf\xbf\xbf" },
        { "five-byte form", "\xf8\x88\x80\x80\x80" },
        { "six-byte form", "\xfc\x84\x80\x80\x80\x80" },
        { "byte FE", "\xfe" },
        { "byte FF", "\xff" },
        { "lone continuation 80", "\x80" },
        { "lone continuation BF", "\xbf" },
        { "two-byte lead alone", "\xc3" },
        { "three-byte form cut after two", "\xe2\x82" },
        { "four-byte form cut after three", "\xf0\x9f\x98" },
        { "lead followed by a letter", "\xe2\x82"
                                       "A" },
    };
    return cases;
}

// The parameter text on which the fuzzer first overran a heap buffer (an overlong C0 80 in it).
inline const std::string& overlongFuzzFinding()
{
    static const std::string bytes = "-11 11 \xd6\xae=>>>/,>\x1e>>/>/>>eq>>>\xc0\x80>0/>>>eq>eq>5";
    return bytes;
}
