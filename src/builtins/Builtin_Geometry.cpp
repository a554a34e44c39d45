// The Game family's geometry tests: points in rectangles, triangles and circles, and how a
// rectangle lies against a rectangle, a triangle or a circle. Every argument is read as a
// float and every intermediate result is rounded to float. The rectangle tests answer 0 (no
// contact), 1 (entirely inside) or 2 (partly inside, overlapping or touching).
#include "builtins/Builtin_Float_Args.h"
#include "builtins/Builtin_Math.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "gfx/Math_Geometry.h"

#include <algorithm>
#include <cmath>

namespace {
float GeometryFloat(double x) {
    return static_cast<float>(x);
}

// The squared distance of (x, y) from (cx, cy), rounded to float.
float SquaredDistance(float x, float y, float cx, float cy) {
    const float dx = GeometryFloat(static_cast<double>(x) - cx);
    const float dy = GeometryFloat(static_cast<double>(y) - cy);
    return GeometryFloat(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
}

struct Box {
    float left, top, right, bottom;
};

// Corners in any order.
Box Normalised(float x1, float y1, float x2, float y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

bool Contains(const Box& outer, const Box& inner) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// The closed areas share a point (touching edges included).
bool Intersect(const Box& a, const Box& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

template <int Count, double (*Test)(const float*)>
BUILTIN_ROUTINE(F_Geometry) {
    RValue_SetReal(result, 0.0);
    float v[Count];
    if (ReadFloatArgs(argc, args, Count, v)) result.real = Test(v);
}

// The rectangle is taken as given: with x1 > x2 (or y1 > y2) no point is inside.
double PointInRectangle(const float* v) {
    return v[2] <= v[0] && v[0] <= v[4] && v[3] <= v[1] && v[1] <= v[5] ? 1 : 0;
}

double PointInTriangleTest(const float* v) {
    return PointInTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) ? 1 : 0;
}

double PointInCircle(const float* v) {
    return GeometryFloat(std::sqrt(SquaredDistance(v[0], v[1], v[2], v[3]))) <= v[4] ? 1 : 0;
}

double RectangleInRectangle(const float* v) {
    const Box source = Normalised(v[0], v[1], v[2], v[3]);
    const Box destination = Normalised(v[4], v[5], v[6], v[7]);
    if (Contains(destination, source)) return 1;
    return Intersect(source, destination) ? 2 : 0;
}

// Only the four corners of the rectangle (as given) count.
double RectangleInTriangle(const float* v) {
    const float xs[4] = {v[0], v[2], v[2], v[0]};
    const float ys[4] = {v[1], v[1], v[3], v[3]};
    int inside = 0;
    for (int i = 0; i < 4; ++i) inside += PointInTriangle(xs[i], ys[i], v[4], v[5], v[6], v[7], v[8], v[9]) ? 1 : 0;
    return inside == 4 ? 1 : (inside > 0 ? 2 : 0);
}

// The rectangle is expected in order (x1 <= x2, y1 <= y2): its point nearest the centre
// decides contact, its four corners containment.
double RectangleInCircle(const float* v) {
    const float x1 = v[0], y1 = v[1], x2 = v[2], y2 = v[3], cx = v[4], cy = v[5];
    const float r2 = GeometryFloat(static_cast<double>(v[6]) * v[6]);
    const float nearX = std::min(std::max(x1, cx), x2);
    const float nearY = std::min(std::max(y1, cy), y2);
    if (SquaredDistance(nearX, nearY, cx, cy) > r2) return 0;
    const bool allCorners = SquaredDistance(x1, y1, cx, cy) <= r2 && SquaredDistance(x2, y1, cx, cy) <= r2 &&
                            SquaredDistance(x2, y2, cx, cy) <= r2 && SquaredDistance(x1, y2, cx, cy) <= r2;
    return allCorners ? 1 : 2;
}

const BuiltinImpl kGeometryBuiltins[] = {
    {"point_in_rectangle", F_Geometry<6, PointInRectangle>},
    {"point_in_triangle", F_Geometry<8, PointInTriangleTest>},
    {"point_in_circle", F_Geometry<5, PointInCircle>},
    {"rectangle_in_rectangle", F_Geometry<8, RectangleInRectangle>},
    {"rectangle_in_triangle", F_Geometry<10, RectangleInTriangle>},
    {"rectangle_in_circle", F_Geometry<7, RectangleInCircle>},
};
} // namespace

BuiltinImplList Geometry_Builtins() {
    return MakeBuiltinImplList(kGeometryBuiltins);
}
