#pragma once

#include <array>

// One entry of the face's layout in design pixels: a rectangle, or a point, angles or end
// points kept in the same four numbers.
struct LayoutDefault
{
    const char* name;
    float x, y, w, h;
};

constexpr int numLayoutDefaults = 146;

// Every "layout" entry of the art document but "content" and "logo", in the document's order.
extern const std::array<LayoutDefault, numLayoutDefaults> layoutDefaults;
