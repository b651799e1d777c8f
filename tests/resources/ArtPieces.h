/*
 * Lists every art piece of the face with its 1x width and height. It also builds the two names a
 * piece goes by at a given scale: the resource name used with lookupResource, and the file name
 * shown in test traces. The image tests walk this table to fetch and check each file at every
 * scale. The layout tests match each entry to a rectangle in art_json.
 */
#pragma once

// The face's art pieces and their sizes at 1x, as the face expects them, for the resource tests.

#include <string>

// A piece's name, shared with its resource and layout keys, and its pixel size at 1x; larger
// scales are checked to within one pixel of scale times this.
struct PieceSize
{
    const char* name;
    int width;
    int height;
};

// The 80 entries here are the pieces the tests walk. DocumentTest expects all but panel and
// logoTollArmUnder to have a layout rectangle, and ArtImageTest expects 22 of the names to start
// with knob.
inline const PieceSize pieceSizes[] = {
    { "alienBlink1", 264, 78 },
    { "alienBlink2", 264, 78 },
    { "alienBlink3", 264, 78 },
    { "alienBlink4", 264, 78 },
    { "alienGlanceLeft", 264, 78 },
    { "alienGlanceRight", 264, 78 },
    { "alienRest", 264, 78 },
    { "autoLit", 33, 36 },
    { "compInLit", 31, 36 },
    { "driveInLit", 32, 34 },
    { "eqInLit", 31, 29 },
    { "faderCap", 55, 73 },
    { "feelerL", 59, 24 },
    { "feelerR", 54, 23 },
    { "filtersInLit", 30, 36 },
    { "gateInLit", 36, 35 },
    { "gateLedLit", 34, 35 },
    { "hiBellDown", 32, 35 },
    { "hiBellOn", 34, 34 },
    { "knobCompAttack", 51, 51 },
    { "knobCompMakeup", 51, 51 },
    { "knobCompRatio", 51, 51 },
    { "knobCompRelease", 51, 51 },
    { "knobCompThresh", 51, 51 },
    { "knobDrive", 85, 85 },
    { "knobEqHiMidFreq", 44, 44 },
    { "knobEqHiMidGain", 61, 61 },
    { "knobEqHighFreq", 42, 42 },
    { "knobEqHighGain", 62, 62 },
    { "knobEqLoMidFreq", 45, 45 },
    { "knobEqLoMidGain", 62, 62 },
    { "knobEqLowFreq", 44, 44 },
    { "knobEqLowGain", 61, 61 },
    { "knobGateAttack", 48, 48 },
    { "knobGateHold", 48, 48 },
    { "knobGateRange", 55, 55 },
    { "knobGateRelease", 48, 48 },
    { "knobGateThresh", 55, 55 },
    { "knobHpf", 60, 60 },
    { "knobInput", 34, 34 },
    { "knobLpf", 61, 61 },
    { "lcdFrame", 112, 32 },
    { "lcdFrameDim", 112, 32 },
    { "loBellDown", 34, 35 },
    { "loBellOn", 34, 34 },
    { "logoHotpotLid", 44, 15 },
    { "logoHotpotLidUnder", 44, 15 },
    { "logoSieve", 71, 35 },
    { "logoSieveUnder", 71, 35 },
    { "logoTiltFigure", 38, 44 },
    { "logoTiltFigureUnder", 38, 44 },
    { "logoTiltPoseB", 12, 10 },
    { "logoTiltPoseC", 11, 8 },
    { "logoTiltPoseD", 5, 14 },
    { "logoTiltPoseE", 11, 12 },
    { "logoTiltPoseF", 9, 12 },
    { "logoTollArm", 53, 31 },
    { "logoTollArmBase", 52, 31 },
    { "logoTollArmUnder", 52, 31 },
    { "logoViceBody", 90, 44 },
    { "logoViceBodyUnder", 90, 44 },
    { "logoViceHandle", 16, 22 },
    { "logoViceHandleUnder", 46, 55 },
    { "logoViceHub", 18, 19 },
    { "logoViceKnob", 19, 19 },
    { "logoViceKnobUnder", 46, 55 },
    { "panel", 634, 840 },
    { "plateComp", 597, 92 },
    { "plateDrive", 595, 98 },
    { "plateEq", 594, 140 },
    { "plateFilters", 597, 77 },
    { "plateGate", 595, 80 },
    { "s3Lamp", 50, 57 },
    { "s3Scorch", 139, 97 },
    { "s3Smoke", 76, 148 },
    { "s3Sparks", 74, 55 },
    { "stage1Lit", 31, 30 },
    { "stage2Lit", 32, 30 },
    { "stage3Lit", 31, 30 },
    { "logo", 44, 44 },
};

// The element count, 80, is taken from the array's byte size at compile time.
constexpr int numPieces = (int) (sizeof (pieceSizes) / sizeof (pieceSizes[0]));

// "knobDrive", 2 -> "knobDrive2x_png"
inline std::string artName (const char* piece, int scale)
{
    return std::string (piece) + std::to_string (scale) + "x_png";
}

inline std::string artFileName (const char* piece, int scale)
{
    return std::string (piece) + "@" + std::to_string (scale) + "x.png";
}
