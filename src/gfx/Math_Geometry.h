// Pure geometry tests in single precision, shared by the geometry built-ins and the
// collision code of vector sprites.
#pragma once

// True when (px, py) lies in the triangle by the barycentric rule: v >= 0, u >= 0 and
// u + v < 1, each intermediate rounded to float. A point on the edge between the second and
// third vertices is outside, one on either edge at the first vertex inside; a triangle of
// zero area contains no point.
bool PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3);
