#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

// What a host test reads back from a plug-in's window, and the checks that it shows the face.
// Plain Xlib and the standard library: the CLAP host links no JUCE.
namespace facecheck
{
// JUCE asks for these window-manager atoms only if they exist, then sets properties with them;
// a bare Xvfb has no window manager to create them, a desktop always has.
inline void internWindowManagerAtoms (Display* display)
{
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, name, False);
}

struct Picture
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    const std::uint8_t* at (int x, int y) const
    {
        return rgb.data() + 3 * ((std::size_t) y * (std::size_t) width + (std::size_t) x);
    }
};

// A binary PPM as the face's reference program writes it; empty when unreadable.
inline Picture readPpm (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, depth = 0;
    file >> magic >> width >> height >> depth;
    file.get();
    Picture picture;
    if (! file || magic != "P6" || depth != 255 || width <= 0 || height <= 0)
        return picture;

    picture.rgb.resize (3 * (std::size_t) width * (std::size_t) height);
    if (! file.read (reinterpret_cast<char*> (picture.rgb.data()), (std::streamsize) picture.rgb.size()))
        return {};
    picture.width = width;
    picture.height = height;
    return picture;
}

inline int shiftOf (unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The window's contents as they are drawn, whether or not it is covered: the window (or one
// of its ancestors) must be composite-redirected.
inline Picture readWindow (Display* display, Window window, int width, int height)
{
    Picture picture;
    XImage* image = XGetImage (display, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;

    picture.width = width;
    picture.height = height;
    picture.rgb.resize (3 * (std::size_t) width * (std::size_t) height);
    const unsigned long masks[] = { image->red_mask, image->green_mask, image->blue_mask };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            auto* out = picture.rgb.data() + 3 * ((std::size_t) y * (std::size_t) width + (std::size_t) x);
            for (int c = 0; c < 3; ++c)
                out[c] = (std::uint8_t) ((pixel & masks[c]) >> shiftOf (masks[c]));
        }
    XDestroyImage (image);
    return picture;
}

// Parts of the face that nothing animates: the name plate, the EQ's four big knobs, the
// compressor's row of knobs and the maker's name on the bottom panel (design pixels).
struct Landmark
{
    const char* name;
    int x, y, width, height;
};

inline constexpr Landmark landmarks[] = {
    { "name plate", 30, 100, 175, 45 },
    { "EQ gain knobs", 225, 470, 290, 65 },
    { "compressor knobs", 245, 620, 310, 60 },
    { "maker's name", 125, 745, 180, 55 },
};

// How far apart the two pictures are over a rectangle of the design, as the mean difference
// of a colour channel (0..255). The shown picture may be a whole multiple of the design's size:
// each design pixel is then the mean of its block.
inline double meanDifference (const Picture& shown, const Picture& design, const Landmark& area)
{
    const int scale = shown.width / design.width;
    double sum = 0.0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                int block = 0;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        block += shown.at (x * scale + dx, y * scale + dy)[c];
                sum += std::abs ((double) block / (scale * scale) - design.at (x, y)[c]);
            }
    return sum / (3.0 * area.width * area.height);
}

// Whether the picture is the face: painted almost everywhere, in many colours, and where
// nothing moves, the reference picture's colours to within a few levels. (The face at twice
// its size draws finer art, so a block's mean strays a little further from the design's pixel.)
inline testing::AssertionResult showsTheFace (const Picture& shown, const Picture& design)
{
    if (design.width == 0 || shown.width == 0)
        return testing::AssertionFailure() << "no picture";
    const int scale = shown.width / design.width;
    if (scale < 1 || shown.width != scale * design.width || shown.height != scale * design.height)
        return testing::AssertionFailure() << "shown at " << shown.width << " x " << shown.height;

    int points = 0, black = 0;
    std::set<std::uint32_t> colours;
    for (int y = 0; y < shown.height; y += 8)
        for (int x = 0; x < shown.width; x += 8)
        {
            const auto* p = shown.at (x, y);
            const auto colour = (std::uint32_t) p[0] << 16 | (std::uint32_t) p[1] << 8 | p[2];
            ++points;
            black += colour == 0 ? 1 : 0;
            colours.insert (colour);
        }
    if (black * 10 > points)
        return testing::AssertionFailure() << black << " of " << points << " points black";
    if (colours.size() < 1000)
        return testing::AssertionFailure() << "only " << colours.size() << " colours";

    const double tolerance = scale == 1 ? 2.0 : 8.0;
    for (const auto& landmark : landmarks)
        if (const double difference = meanDifference (shown, design, landmark); difference > tolerance)
            return testing::AssertionFailure() << landmark.name << " differs by " << difference << " levels";
    return testing::AssertionSuccess();
}
} // namespace facecheck
