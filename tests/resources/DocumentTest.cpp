/*
 * Checks the three JSON documents in the resource table: art_json, common_json and charset_json.
 * Each must parse as an object holding a _comment array of strings, with CRLF line ends
 * throughout. The art layout is compared key by key, in file order, against expectedLayout, and
 * each piece in pieceSizes is matched to its layout rectangle. The kit defaults in common_json and
 * the glyph sheet in charset_json are checked against fixed values and against each other, such as
 * the glyph order both must share.
 */
#include "resources/ResourceTable.h"
#include "ArtPieces.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <set>
#include <string>

namespace
{
// One expected layout key and its four numbers, compared exactly as doubles.
struct LayoutEntry
{
    const char* name;
    // Where an entry is a rectangle these are x, y, width and height, while point entries such as
    // pivots leave the last two at zero. Every array in art_json must hold exactly four numbers.
    double value[4];
};

// Every layout entry of the face, in the order of the file.
const LayoutEntry expectedLayout[] = {
    { "grWindow", { 244.76, 96.06, 119.34, 45.97 } },
    { "grNeedlePivot", { 305.16, 139.26, 0, 0 } },
    { "grNeedleAngles", { -71.8, -71.8, 71.6, 0 } },
    { "grNeedleLength", { 34.18, 0, 0, 0 } },
    { "grNeedleHub", { 0, 0, 0, 0 } },
    { "vuWindow", { 400.63, 96.65, 105.78, 45.97 } },
    { "vuNeedlePivot", { 453.67, 138.93, 0, 0 } },
    { "vuNeedleAngles", { -72.7, -68.7, 36.6, 70.9 } },
    { "vuNeedleLength", { 33, 0, 0, 0 } },
    { "vuNeedleHub", { 0, 0, 0, 0 } },
    { "content", { 0, 0, 634, 840 } },
    { "alienRest", { 90.65, 8.25, 264.01, 77.79 } },
    { "alienBlink1", { 90.65, 8.25, 264.01, 77.79 } },
    { "alienBlink2", { 90.65, 8.25, 264.01, 77.79 } },
    { "alienBlink3", { 90.65, 8.25, 264.01, 77.79 } },
    { "alienBlink4", { 90.65, 8.25, 264.01, 77.79 } },
    { "alienGlanceLeft", { 90.65, 8.25, 264.01, 77.79 } },
    { "alienGlanceRight", { 90.65, 8.25, 264.01, 77.79 } },
    { "feelerL", { 58.83, -2.36, 58.93, 24.16 } },
    { "feelerLPivot", { 112.45, 15.91, 0, 0 } },
    { "feelerR", { 311.94, -0.88, 54.22, 22.69 } },
    { "feelerRPivot", { 316.95, 14.14, 0, 0 } },
    { "logoTiltFigurePivot", { 74.8, 588.43, 0, 0 } },
    { "logoTiltPoseBAnchor", { 74.77, 588.43, 0, 0 } },
    { "logoTiltPoseCAnchor", { 74.92, 588.32, 0, 0 } },
    { "logoTiltPoseDAnchor", { 74.66, 588.43, 0, 0 } },
    { "logoTiltPoseEAnchor", { 74.74, 588.43, 0, 0 } },
    { "logoTiltPoseFAnchor", { 74.92, 588.43, 0, 0 } },
    { "logoTiltHit", { 59, 457, 48, 132 } },
    { "logoTiltZone", { 52, 520, 82, 75 } },
    { "logoHotpotLidPivot", { 503.8, 248, 0, 0 } },
    { "logoTollArmPivot", { 516.25, 412.27, 0, 0 } },
    { "logoTollArmRest", { 0, -10.3, 0, 0 } },
    { "logoSievePivot", { 352, 323.6, 0, 0 } },
    { "logoViceBodyPivot", { 171.09, 630, 0, 0 } },
    { "logoViceHandlePivot", { 232.39, 633.1, 0, 0 } },
    { "logoViceKnobPivot", { 232.39, 658.8, 0, 0 } },
    { "logoViceHubPivot", { 232.39, 633.1, 0, 0 } },
    { "logoHotpotHit", { 457, 219, 90, 75 } },
    { "logoTollHit", { 495.95, 383, 78, 65 } },
    { "logoSieveHit", { 326, 301, 86, 72 } },
    { "logoViceHit", { 130.09, 616, 110, 49 } },
    { "plateDrive", { 17, 200, 595, 98 } },
    { "logoHotpotLid", { 482, 235, 44, 15 } },
    { "logoHotpotLidUnder", { 482, 235, 44, 15 } },
    { "s3Scorch", { 150, 201, 139, 97 } },
    { "driveInLit", { 93, 252, 32, 34 } },
    { "stage1Lit", { 277, 249, 31, 30 } },
    { "stage2Lit", { 319, 248, 32, 30 } },
    { "stage3Lit", { 364, 246, 31, 30 } },
    { "s3Lamp", { 410, 236, 50, 57 } },
    { "knobDrive", { 175.22, 206.85, 84.86, 84.86 } },
    { "knobDrivePivot", { 217.65, 249.43, 0, 0 } },
    { "plateFilters", { 16, 298, 597, 77 } },
    { "logoSieve", { 333, 300, 71, 35 } },
    { "logoSieveUnder", { 333, 300, 71, 35 } },
    { "filtersInLit", { 84, 331, 30, 36 } },
    { "knobHpf", { 140.74, 310.57, 60.11, 60.11 } },
    { "knobHpfPivot", { 170.94, 340.53, 0, 0 } },
    { "knobLpf", { 204.09, 310.28, 60.7, 60.7 } },
    { "knobLpfPivot", { 234.29, 340.53, 0, 0 } },
    { "plateGate", { 17, 375, 595, 80 } },
    { "logoTollArm", { 513, 389, 53, 31 } },
    { "logoTollArmBase", { 514, 389, 52, 31 } },
    { "gateInLit", { 72, 408, 36, 35 } },
    { "gateLedLit", { 461, 405, 34, 35 } },
    { "knobGateThresh", { 149.87, 398.08, 54.81, 54.81 } },
    { "knobGateThreshPivot", { 177.43, 425.35, 0, 0 } },
    { "knobGateRange", { 220, 398.08, 54.81, 54.81 } },
    { "knobGateRangePivot", { 247.55, 425.35, 0, 0 } },
    { "knobGateAttack", { 289.25, 401.62, 47.73, 47.73 } },
    { "knobGateAttackPivot", { 313.12, 425.35, 0, 0 } },
    { "knobGateHold", { 351.72, 401.62, 47.73, 47.73 } },
    { "knobGateHoldPivot", { 375.58, 425.35, 0, 0 } },
    { "knobGateRelease", { 416.54, 401.62, 47.73, 47.73 } },
    { "knobGateReleasePivot", { 440.41, 425.35, 0, 0 } },
    { "plateEq", { 18, 455, 594, 140 } },
    { "logoTiltFigure", { 60, 546, 38, 44 } },
    { "logoTiltFigureUnder", { 60, 546, 38, 44 } },
    { "logoTiltPoseB", { 69.43, 579.01, 11.79, 9.72 } },
    { "logoTiltPoseC", { 69.73, 584.01, 11.2, 7.96 } },
    { "logoTiltPoseD", { 72.08, 588.14, 5.3, 13.55 } },
    { "logoTiltPoseE", { 66.19, 581.07, 10.9, 12.38 } },
    { "logoTiltPoseF", { 69.73, 576.94, 9.13, 11.79 } },
    { "eqInLit", { 110, 495, 31, 29 } },
    { "loBellOn", { 168, 464, 34, 34 } },
    { "hiBellOn", { 533, 463, 34, 34 } },
    { "knobEqLowGain", { 228.25, 472.93, 60.7, 60.7 } },
    { "knobEqLowGainPivot", { 258.6, 503.24, 0, 0 } },
    { "knobEqLoMidGain", { 302.51, 472.34, 61.88, 61.88 } },
    { "knobEqLoMidGainPivot", { 333.3, 503.24, 0, 0 } },
    { "knobEqHiMidGain", { 375.29, 472.63, 61.29, 61.29 } },
    { "knobEqHiMidGainPivot", { 406.08, 503.24, 0, 0 } },
    { "knobEqHighGain", { 449.84, 472.34, 61.88, 61.88 } },
    { "knobEqHighGainPivot", { 480.78, 503.24, 0, 0 } },
    { "knobEqLowFreq", { 234.15, 543.06, 44.2, 44.2 } },
    { "knobEqLowFreqPivot", { 256.25, 565.14, 0, 0 } },
    { "knobEqLoMidFreq", { 307.81, 542.47, 45.38, 45.38 } },
    { "knobEqLoMidFreqPivot", { 330.65, 565.14, 0, 0 } },
    { "knobEqHiMidFreq", { 381.48, 543.35, 43.61, 43.61 } },
    { "knobEqHiMidFreqPivot", { 403.28, 565.14, 0, 0 } },
    { "knobEqHighFreq", { 457.2, 543.94, 42.43, 42.43 } },
    { "knobEqHighFreqPivot", { 478.57, 565.14, 0, 0 } },
    { "plateComp", { 16, 595, 597, 92 } },
    { "logoViceBody", { 126, 608, 90, 44 } },
    { "logoViceBodyUnder", { 126, 608, 90, 44 } },
    { "logoViceHandle", { 226, 635, 16, 22 } },
    { "logoViceHandleUnder", { 209, 629, 46, 55 } },
    { "logoViceKnob", { 224, 650, 19, 19 } },
    { "logoViceKnobUnder", { 209, 629, 46, 55 } },
    { "logoViceHub", { 224, 623, 18, 19 } },
    { "compInLit", { 74, 632, 31, 36 } },
    { "autoLit", { 553, 631, 33, 36 } },
    { "knobCompThresh", { 247.7, 624.38, 50.68, 50.68 } },
    { "knobCompThreshPivot", { 273.04, 649.64, 0, 0 } },
    { "knobCompRatio", { 307.81, 624.38, 50.68, 50.68 } },
    { "knobCompRatioPivot", { 333.15, 649.64, 0, 0 } },
    { "knobCompAttack", { 368.22, 624.38, 50.68, 50.68 } },
    { "knobCompAttackPivot", { 393.71, 649.64, 0, 0 } },
    { "knobCompRelease", { 431.27, 624.38, 50.68, 50.68 } },
    { "knobCompReleasePivot", { 456.47, 649.64, 0, 0 } },
    { "knobCompMakeup", { 494.63, 624.38, 50.68, 50.68 } },
    { "knobCompMakeupPivot", { 519.97, 649.64, 0, 0 } },
    { "knobInput", { 82.4, 165.89, 34.18, 34.18 } },
    { "knobInputPivot", { 99.57, 183, 0, 0 } },
    { "faderTravel", { 59.71, 713.24, 59.71, 812.01 } },
    { "faderRestY", { 739.89, 0, 0, 0 } },
    { "faderSlot", { 52.93, 692.45, 13.55, 143.2 } },
    { "faderHit", { 20.58, 686.56, 63.58, 153.44 } },
    { "faderCap", { 14.04, 703.35, 55.1, 73.08 } },
    { "s3Smoke", { 178.16, 90.46, 76.32, 147.92 } },
    { "s3SmokeRoot", { 217.65, 237.94, 0, 0 } },
    { "s3Sparks", { 215.29, 201.84, 74.25, 54.51 } },
    { "s3SparksCentre", { 252.35, 229.03, 0, 0 } },
    { "gripDrive", { 35.25, 218.05, 32.41, 61.88 } },
    { "gripFilters", { 35.84, 305.27, 29.47, 64.83 } },
    { "gripGate", { 32.6, 383.06, 27.11, 63.65 } },
    { "gripEq", { 32.9, 462.62, 27.11, 123.76 } },
    { "gripComp", { 28.18, 609.94, 35.36, 63.06 } },
    { "loBellHit", { 167.85, 462.62, 33, 63.65 } },
    { "hiBellHit", { 534.41, 462.62, 31.23, 63.65 } },
    { "loBellDown", { 167, 493, 34, 35 } },
    { "hiBellDown", { 534, 493, 32, 35 } },
    { "lcdFrame", { 396, 734, 112, 32 } },
    { "lcdFrameDim", { 396, 734, 112, 32 } },
    { "lcd", { 396, 734, 112, 32 } },
    { "lcdText", { 417.15, 742.49, 78.33, 13.39 } },
    { "logo", { 584, 790, 44, 44 } },
};

using Json = nlohmann::ordered_json;

// The resource's bytes as a string, or an empty string when the name is not found.
std::string document (const char* name)
{
    int size = 0;
    auto* data = lookupResource (name, size);
    return data != nullptr ? std::string (data, (size_t) size) : std::string();
}

// Because Json is ordered_json, members keep the order of the file, which the layout order test
// relies on.
Json parse (const char* name)
{
    // Passing false turns off exceptions. A failed parse gives a discarded value, which is not an
    // object, so tests fail on is_object rather than throwing.
    return Json::parse (document (name), nullptr, false);
}

// An ASSERT here returns only from this helper, so a missing or malformed _comment stops these
// checks while the calling test goes on.
void expectComment (const Json& doc)
{
    ASSERT_TRUE (doc.contains ("_comment"));
    ASSERT_TRUE (doc["_comment"].is_array());
    EXPECT_FALSE (doc["_comment"].empty());

    for (auto& line : doc["_comment"])
        EXPECT_TRUE (line.is_string());
}
} // namespace

TEST (Documents, ParseAsJsonObjectsWithCrlfLineEnds)
{
    for (auto* name : { "art_json", "common_json", "charset_json" })
    {
        SCOPED_TRACE (name);
        auto text = document (name);
        ASSERT_FALSE (text.empty());

        auto doc = Json::parse (text, nullptr, false);
        ASSERT_FALSE (doc.is_discarded());
        EXPECT_TRUE (doc.is_object());
        expectComment (doc);

        int lines = 0;

        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == '\n')
            {
                // Every LF must follow a CR, and every CR must come just before an LF, so CRLF is
                // the only line end allowed.
                EXPECT_TRUE (i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
                ++lines;
            }
            else if (text[i] == '\r')
            {
                EXPECT_TRUE (i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
            }
        }

        // More than five line ends are required, and the text must end with one.
        EXPECT_GT (lines, 5);
        EXPECT_EQ (text.substr (text.size() - 2), "\r\n");
    }
}

TEST (Documents, ArtJsonHasTheDesignSizeAndEveryLayoutEntryInOrder)
{
    auto doc = parse ("art_json");
    ASSERT_TRUE (doc.is_object());
    EXPECT_EQ (doc["design"]["width"], 634);
    EXPECT_EQ (doc["design"]["height"], 840);

    std::set<std::string> members;

    for (auto& [key, value] : doc.items())
        members.insert (key);

    // The top level must hold exactly these three members and nothing else.
    EXPECT_EQ (members, (std::set<std::string> { "_comment", "design", "layout" }));

    auto& layout = doc["layout"];
    ASSERT_TRUE (layout.is_object());
    // 148 is the number of entries in expectedLayout. Asserting the size first keeps the walk
    // below from indexing past that table.
    ASSERT_EQ (layout.size(), 148u);

    size_t i = 0;

    for (auto& [key, value] : layout.items())
    {
        auto& expected = expectedLayout[i++];
        ASSERT_EQ (key, expected.name) << "entry " << i - 1;
        ASSERT_TRUE (value.is_array()) << key;
        ASSERT_EQ (value.size(), 4u) << key;

        for (size_t k = 0; k < 4; ++k)
        {
            ASSERT_TRUE (value[k].is_number()) << key;
            // Exact comparison holds because the parser and the compiler round the same decimal
            // text to the same nearest double.
            EXPECT_EQ (value[k].get<double>(), expected.value[k]) << key << "[" << k << "]";
        }
    }
}

// Every piece is placed by an entry of its own name, of about its 1x size; only the panel, which
// covers the face, and the toll arm's unused patch have none.
TEST (Documents, EveryPlacedPieceHasARectangleOfItsSize)
{
    auto layout = parse ("art_json")["layout"];
    int placed = 0;

    for (auto& p : pieceSizes)
    {
        const std::string name = p.name;

        if (name == "panel" || name == "logoTollArmUnder")
        {
            EXPECT_FALSE (layout.contains (name)) << name;
            continue;
        }

        ASSERT_TRUE (layout.contains (name)) << name;
        ++placed;
        // The rectangle must be within one pixel of the 1x size; for example, knobDrive is 84.86
        // wide in the layout against 85 pixels.
        EXPECT_LT (std::abs (layout[name][2].get<double>() - p.width), 1.0) << name;
        EXPECT_LT (std::abs (layout[name][3].get<double>() - p.height), 1.0) << name;
    }

    // 78 is the 80 entries of pieceSizes minus the two that have no rectangle.
    EXPECT_EQ (placed, 78);
}

TEST (Documents, CommonJsonHoldsTheKitDefaults)
{
    auto doc = parse ("common_json");
    ASSERT_TRUE (doc.is_object());

    const Json frames = { { "toggle", 2 }, { "button", 2 }, { "lamp", 3 }, { "selector", 3 } };
    EXPECT_EQ (doc["frames"], frames);
    EXPECT_EQ (doc["glyphs"]["order"], "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // 41 characters: ten digits, the four signs . - + %, a space and 26 letters. The glyph sheet's
    // frame count in charset_json must match.
    EXPECT_EQ (doc["glyphs"]["order"].get<std::string>().size(), 41u);
    EXPECT_EQ (doc["knob"]["startDegrees"], -150);
    EXPECT_EQ (doc["knob"]["endDegrees"], 150);

    // Each key of frames must not start with knob, since rfind from position 0 returns 0 only for
    // that prefix.
    for (auto& [key, value] : doc["frames"].items())
        EXPECT_NE (key.rfind ("knob", 0), 0u) << "a knob is never a filmstrip";

    // The knob angles and frame counts belong only to common_json and must not appear in art_json.
    EXPECT_FALSE (parse ("art_json").contains ("knob"));
    EXPECT_FALSE (parse ("art_json").contains ("frames"));
}

TEST (Documents, CharsetJsonDescribesTheGlyphSheet)
{
    auto doc = parse ("charset_json");
    ASSERT_TRUE (doc.is_object());
    auto& sheet = doc["sheet"];
    ASSERT_TRUE (sheet.is_object());
    EXPECT_TRUE (sheet["title"].is_string());

    ASSERT_TRUE (sheet["pieces"].is_array());
    ASSERT_EQ (sheet["pieces"].size(), 1u);
    auto& glyphs = sheet["pieces"][0];
    EXPECT_EQ (glyphs["name"], "glyphs");
    EXPECT_EQ (glyphs["frames"], 41);
    // The sheet must use the same glyph order as common_json, tying its 41 frames to the same
    // characters.
    EXPECT_EQ (glyphs["order"], parse ("common_json")["glyphs"]["order"]);
    EXPECT_EQ (glyphs["cellAspect"], 0.62);
    EXPECT_EQ (glyphs["cellSizeMm"], 18);
    EXPECT_TRUE (glyphs["note"].is_string());
}
