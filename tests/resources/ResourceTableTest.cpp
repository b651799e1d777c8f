/*
 * Checks the generated resource table: that each identifier is its file name with '@' dropped and
 * '.' turned to '_', and that the table holds every art piece at three scales plus three JSON
 * documents in a fixed order. It also checks that lookupResource finds each entry by a hash of its
 * name, giving a zero-terminated array and its size, or null and zero. A local copy of the hash
 * shows that lookup compares hashes only, and the last test hands the table to an ArtSource.
 */
#include "resources/ResourceTable.h"
#include "kit/ArtSource.h"
#include "ArtPieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
std::string identifierOf (std::string fileName)
{
    fileName.erase (std::remove (fileName.begin(), fileName.end(), '@'), fileName.end());
    std::replace (fileName.begin(), fileName.end(), '.', '_');
    return fileName;
}

// A 31-multiplier string hash over the name's bytes taken as signed chars, wrapping modulo 2^32:
// "ab" gives 31 * 97 + 98 = 3105.
std::uint32_t nameHash (const std::string& name)
{
    std::uint32_t h = 0;

    for (auto c : name)
        h = 31u * h + (std::uint32_t) (std::int32_t) (signed char) c;

    return h;
}

// Takes a std::string so that the hash tests can build names holding any byte.
const char* lookup (const std::string& name, int& size)
{
    return lookupResource (name.c_str(), size);
}
} // namespace

TEST (ResourceTable, IdentifierNamesAreTheFileNamesRewritten)
{
    std::set<std::string> names;

    for (int i = 0; i < numResources; ++i)
    {
        EXPECT_EQ (identifierOf (resourceFileNames[i]), resourceNames[i]) << i;
        names.insert (resourceNames[i]);
    }

    // A smaller set would mean that two files map to one identifier.
    EXPECT_EQ (names.size(), (size_t) numResources);
}

TEST (ResourceTable, HoldsEveryPieceAtThreeScalesAndTheDocuments)
{
    std::set<std::string> expected { "art.json", "common.json", "charset.json" };

    for (auto& p : pieceSizes)
        for (int scale = 1; scale <= 3; ++scale)
            expected.insert (artFileName (p.name, scale));

    std::set<std::string> actual (resourceFileNames, resourceFileNames + numResources);
    EXPECT_EQ (actual, expected);
    EXPECT_EQ (numPieces, 80);
}

TEST (ResourceTable, FaceFilesInAsciiOrderThenTheKitFiles)
{
    // The last five entries are the kit's files; every entry before them sorts strictly after the
    // one before it by byte value, which also rules out duplicates, and art.json falls between the
    // alien and auto files.
    constexpr int faceFiles = numResources - 5;

    for (int i = 1; i < faceFiles; ++i)
        EXPECT_LT (std::strcmp (resourceFileNames[i - 1], resourceFileNames[i]), 0) << resourceFileNames[i];

    EXPECT_STREQ (resourceFileNames[0], "alienBlink1@1x.png");
    EXPECT_STREQ (resourceFileNames[20], "alienRest@3x.png");
    EXPECT_STREQ (resourceFileNames[21], "art.json");
    EXPECT_STREQ (resourceFileNames[22], "autoLit@1x.png");
    EXPECT_STREQ (resourceFileNames[faceFiles - 1], "stage3Lit@3x.png");

    const char* kit[] = { "charset.json", "common.json", "logo@1x.png", "logo@2x.png", "logo@3x.png" };

    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ (resourceFileNames[faceFiles + i], kit[i]);
}

TEST (ResourceTable, EveryNameFindsItsOwnFileFollowedByAZeroByte)
{
    std::set<const char*> seen;

    for (int i = 0; i < numResources; ++i)
    {
        // Starts at -1 so that a lookup which left the size unchanged fails the check below.
        int size = -1;
        auto* data = lookupResource (resourceNames[i], size);
        ASSERT_NE (data, nullptr) << resourceNames[i];
        EXPECT_GT (size, 0) << resourceNames[i];
        // Reading data[size] needs the table to store a zero byte just past each file's contents.
        EXPECT_EQ (data[size], 0) << resourceNames[i];
        EXPECT_TRUE (seen.insert (data).second) << resourceNames[i] << " shares another name's array";

        const std::string file = resourceFileNames[i];

        // Names ending in .png must begin with the PNG signature, and the rest are JSON documents
        // starting with '{'; the length check keeps compare from starting before the string.
        if (file.size() > 4 && file.compare (file.size() - 4, 4, ".png") == 0)
            EXPECT_EQ (std::memcmp (data, "\x89PNG\r\n\x1a\n", 8), 0) << file;
        else
            EXPECT_EQ (data[0], '{') << file;
    }
}

TEST (ResourceTable, DocumentsAreZeroTerminatedText)
{
    for (auto* name : { "art_json", "common_json", "charset_json" })
    {
        int size = 0;
        auto* data = lookupResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        // A strlen equal to size shows that the text holds no zero byte before its terminator.
        EXPECT_EQ (std::strlen (data), (size_t) size) << name;
    }
}

TEST (ResourceTable, NamesNotInTheTableGiveNothing)
{
    const char* names[] = { "",        "panel",       "Art_json",    "ART_JSON",   "art.json",       "art_json ",
                            "panel3x", "panel3x_PNG", "panel4x_png", "knob1x_png", "backdrop1x_png", "panel@3x.png" };

    for (auto* name : names)
    {
        // Set to 123 so that the test sees a miss reset the size to 0 rather than leave it as it
        // was.
        int size = 123;
        EXPECT_EQ (lookupResource (name, size), nullptr) << '"' << name << '"';
        EXPECT_EQ (size, 0) << '"' << name << '"';
    }

    int size = 123;
    EXPECT_EQ (lookupResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

// The table compares hashes only: a different string with a listed name's hash finds that file.
TEST (ResourceTable, AnotherStringWithTheSameHashFindsTheListedFile)
{
    struct Case
    {
        std::string listed, other;
    };

    const std::vector<Case> cases {
        { "art_json", "bSt_json" },                            // 'a','r' -> 'b','S': +31 then -31
        { "panel3x_png", "panel3x_poH" },                      // the same trick at the end
        { "art_json", std::string ("art_jss") + char (0xf2) }, // 0xf2 counts as -14, not 242
    };

    for (auto& c : cases)
    {
        ASSERT_NE (c.listed, c.other);
        ASSERT_EQ (nameHash (c.listed), nameHash (c.other)) << c.other;

        int listedSize = 0, otherSize = 0;
        auto* listed = lookup (c.listed, listedSize);
        ASSERT_NE (listed, nullptr);
        EXPECT_EQ (lookup (c.other, otherSize), listed) << c.other;
        EXPECT_EQ (otherSize, listedSize);
    }

    // Taken as unsigned, 0xf2 would give another hash: the bytes really count as signed.
    std::uint32_t unsignedHash = 0;

    // Here each byte is read as 0..255, so 0xf2 adds 242 where nameHash adds -14.
    for (unsigned char c : std::string ("art_jss") + char (0xf2))
        unsignedHash = 31u * unsignedHash + c;

    EXPECT_NE (unsignedHash, nameHash ("art_json"));
}

TEST (ResourceTable, HashesOfTheDocumentedNames)
{
    EXPECT_EQ (nameHash ("knobEqHiMidFreq1x_png"), 34682766u);
    EXPECT_EQ (nameHash ("s3Scorch1x_png"), 68739177u);
}

TEST (ResourceTable, ServesAsTheFacesArtSource)
{
    // A count of 243 matches 80 pieces at three scales plus three documents, and the last name is
    // the last kit file, logo3x_png.
    const ostrel::ArtSource source { resourceNames, numResources, lookupResource };
    EXPECT_EQ (source.count, 243);

    int size = 0;
    EXPECT_NE (source.lookup (source.names[source.count - 1], size), nullptr);
    EXPECT_STREQ (source.names[source.count - 1], "logo3x_png");
}
