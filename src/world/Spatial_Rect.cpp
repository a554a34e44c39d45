#include "world/Spatial_Rect.h"

#include <algorithm>

Spatial_Rect Spatial_RectNormalised(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return Spatial_Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

Spatial_Rect Spatial_RectCombine(const Spatial_Rect& a, const Spatial_Rect& b) {
    return Spatial_Rect{std::min(a.min_x, b.min_x), std::min(a.min_y, b.min_y), std::max(a.max_x, b.max_x),
                        std::max(a.max_y, b.max_y)};
}

bool Spatial_RectOverlap(const Spatial_Rect& a, const Spatial_Rect& b) {
    if (a.min_x > b.max_x || b.min_x > a.max_x) return false;
    if (a.min_y > b.max_y || b.min_y > a.max_y) return false;
    return true;
}

float Spatial_RectArea(const Spatial_Rect& r) {
    // The differences are taken in 64 bits so that boxes spanning most of the int range do
    // not overflow; for ordinary boxes this is the plain integer difference.
    const float width = static_cast<float>(static_cast<int64_t>(r.max_x) - r.min_x);
    const float height = static_cast<float>(static_cast<int64_t>(r.max_y) - r.min_y);
    return width * height;
}

bool Spatial_SegmentCrosses(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const Spatial_Rect& r) {
    // Origin at the end with the smaller x; the differences lead to the other end.
    int64_t ox = x1, oy = y1, dx = static_cast<int64_t>(x2) - x1, dy = static_cast<int64_t>(y2) - y1;
    if (dx < 0) {
        ox = x2;
        oy = y2;
        dx = -dx;
        dy = -dy;
    }
    const int64_t min_x = r.min_x, min_y = r.min_y, max_x = r.max_x, max_y = r.max_y;

    // The segment's x range must meet the rectangle's columns.
    if (!(ox < max_x + 1 && ox + dx >= min_x)) return false;
    // Its y range must meet the rectangle's rows.
    const int64_t low_y = dy < 0 ? oy + dy : oy;
    const int64_t high_y = dy < 0 ? oy : oy + dy;
    if (!(high_y >= min_y && low_y < max_y + 1)) return false;

    // Clip to the columns. When the start lies left of min x, or the end right of max x, dx
    // is positive: a vertical segment passed the column test only inside the columns.
    float start_y = static_cast<float>(oy);
    float end_y = static_cast<float>(oy + dy);
    if (ox < min_x)
        start_y =
            static_cast<float>(oy) + static_cast<float>(dy) * static_cast<float>(min_x - ox) / static_cast<float>(dx);
    if (ox + dx > max_x)
        end_y =
            static_cast<float>(oy) + static_cast<float>(dy) * static_cast<float>(max_x - ox) / static_cast<float>(dx);

    const float top = static_cast<float>(min_y);
    const float bottom = static_cast<float>(max_y + 1);
    if (start_y < top && end_y < top) return false;
    if (start_y >= bottom && end_y >= bottom) return false;
    return true;
}
