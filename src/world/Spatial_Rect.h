// Rectangles of the spatial index and the geometric tests the tree makes on them.
//
// A rectangle is inclusive on all four sides in integer coordinates; its area is measured in
// float as (max x - min x) x (max y - min y), without the +1 of a pixel count, so that a point
// box has area 0. Every choice the tree makes (branch, seeds, partition) compares these areas,
// so they are computed the same way everywhere.
#pragma once

#include <cstdint>

struct Spatial_Rect {
    int32_t min_x = 0;
    int32_t min_y = 0;
    int32_t max_x = 0;
    int32_t max_y = 0;

    bool operator==(const Spatial_Rect&) const = default;
};

// The rectangle with min and max sorted per axis.
Spatial_Rect Spatial_RectNormalised(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The smallest rectangle holding both.
Spatial_Rect Spatial_RectCombine(const Spatial_Rect& a, const Spatial_Rect& b);

// Inclusive overlap: rectangles that share only an edge or a corner overlap.
bool Spatial_RectOverlap(const Spatial_Rect& a, const Spatial_Rect& b);

float Spatial_RectArea(const Spatial_Rect& r);

// Whether the segment from (x1, y1) to (x2, y2) can cross the rectangle taken as the cells
// [min x, max x + 1) x [min y, max y + 1). The segment is first turned so that x grows, then
// clipped to the rectangle's columns by linear interpolation (in float).
bool Spatial_SegmentCrosses(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const Spatial_Rect& r);
