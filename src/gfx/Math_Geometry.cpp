/*
 * Writes the point as first vertex + u * e + v * f, where e and f are the edges to the second and
 * third vertices, and solves for u and v from dot products. The order of the vertices round the
 * triangle does not matter.
 */
#include "gfx/Math_Geometry.h"

namespace {
float TriangleFloat(double x) {
    return static_cast<float>(x);
}
} // namespace

bool PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3) {
    auto sub = [](float a, float b) { return TriangleFloat(static_cast<double>(a) - b); };
    auto dot = [](float ax, float ay, float bx, float by) {
        return TriangleFloat(static_cast<double>(ax) * bx + static_cast<double>(ay) * by);
    };
    const float ex = sub(x2, x1), ey = sub(y2, y1);
    const float fx = sub(x3, x1), fy = sub(y3, y1);
    const float qx = sub(px, x1), qy = sub(py, y1);
    // Zero area (the edges parallel, compared exactly): no point is inside, also where the
    // rounded dot products below would leave a tiny non-zero determinant.
    if (static_cast<double>(ex) * fy == static_cast<double>(ey) * fx) return false;
    const float ee = dot(ex, ey, ex, ey), ff = dot(fx, fy, fx, fy), ef = dot(ex, ey, fx, fy);
    const float eq = dot(ex, ey, qx, qy), fq = dot(fx, fy, qx, qy);
    const float inverse = TriangleFloat(1.0 / (static_cast<double>(ee) * ff - static_cast<double>(ef) * ef));
    // For (0,0), (4,0), (0,4) and the point (1,2): ee = ff = 16, ef = 0, eq = 4, fq = 8, so v =
    // 0.5, u = 0.25 and the point is inside.
    const float v = TriangleFloat((static_cast<double>(ee) * fq - static_cast<double>(eq) * ef) * inverse);
    const float u = TriangleFloat((static_cast<double>(eq) * ff - static_cast<double>(fq) * ef) * inverse);
    return v >= 0 && u >= 0 && TriangleFloat(static_cast<double>(u) + v) < 1;
}
