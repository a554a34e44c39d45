// Bounding boxes and shape tests on collision bodies.
#include "world/Collision_Shape.h"

#include "world/Instance_Skeleton.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

// Casting a double outside the int32 range, or NaN, to int32_t is undefined in C++, so those
// values are settled before the cast. Both callers pass a value that is already whole, so the cast
// itself drops nothing.
int32_t Saturate(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Guards the frame-based tests: a null sprite and a sprite with no frames both count as having
// nothing to test.
bool HasFrames(const CSprite* sprite) {
    return sprite != nullptr && sprite->frame_count > 0;
}

// Drops the fraction of an animation position, so 2.9 gives frame 2 and -0.5 gives frame 0. The
// result is not wrapped to the sprite's frame count here.
int32_t Frame(const Collision_Body& body) {
    return Collision_Truncate(body.image_index);
}

// The box test shared by the rectangle, ellipse and line: the normalised shape must reach
// into the box's cells.
bool BoxMeets(const Sprite_Rect& box, double min_x, double min_y, double max_x, double max_y) {
    // The box is inclusive, so its last column r covers r up to, but not including, r + 1. With
    // right = 9, a shape starting at 9.5 meets the box and one starting at 10.0 does not, while a
    // shape ending exactly on left does. Adding 1 in double keeps right = INT32_MAX from
    // overflowing.
    return static_cast<double>(box.right) + 1.0 > min_x && static_cast<double>(box.left) <= max_x &&
           static_cast<double>(box.bottom) + 1.0 > min_y && static_cast<double>(box.top) <= max_y;
}

Sprite_Rect RoundedRect(float x1, float y1, float x2, float y2) {
    int32_t ax = Collision_Round(x1), bx = Collision_Round(x2);
    int32_t ay = Collision_Round(y1), by = Collision_Round(y2);
    return Sprite_Rect{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

} // namespace

int32_t Collision_Round(double value) {
    // nearbyint follows the current floating-point rounding mode; the default one gives ties to
    // even, so 2.5 becomes 2 and 3.5 becomes 4. std::round would give 3 and 4.
    return Saturate(std::nearbyint(value));
}

bool Collision_BoxMeetsShape(const Sprite_Rect& box, float x1, float y1, float x2, float y2) {
    return BoxMeets(box, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

int32_t Collision_Truncate(double value) {
    return Saturate(std::trunc(value));
}

int32_t Collision_ToInt(double value, Collision_Rounding rounding) {
    return rounding == COLLISION_ROUND_TRUNCATE ? Collision_Truncate(value) : Collision_Round(value);
}

Sprite_Rect Collision_ComputeBox(const CSprite* mask, float x, float y, float xscale, float yscale, float angle,
                                 Collision_Rounding rounding, bool* precise) {
    if (mask == nullptr) {
        if (precise != nullptr) *precise = false;
        // This case ignores `rounding`: x = -3.7 gives column -3 in either mode.
        int32_t px = Collision_Truncate(x), py = Collision_Truncate(y);
        return Sprite_Rect{px, py, px, py};
    }
    const Sprite_Rect& s = mask->bbox;
    Sprite_Rect box;
    if (angle == 0.0f) {
        // Single precision throughout, as the instance fields are.
        box.left = Collision_ToInt(static_cast<float>(s.left - mask->origin_x) * xscale + x, rounding);
        // The right edge is measured from the already rounded left, so a fractional x does not
        // change the width. Columns 0 to 15 with origin 0 and scale 1 at x = 10.3 give left 10 and
        // right 26, which is still one past the last column.
        box.right =
            Collision_ToInt(static_cast<float>(s.right - s.left + 1) * xscale + static_cast<float>(box.left), rounding);
        // A negative scale puts the far edge on the other side. The same columns at scale -1 and x
        // = 100 give 100 and 84, swapped here to 84 and 100.
        if (box.right < box.left) std::swap(box.left, box.right);
        box.top = Collision_ToInt(static_cast<float>(s.top - mask->origin_y) * yscale + y, rounding);
        box.bottom =
            Collision_ToInt(static_cast<float>(s.bottom - s.top + 1) * yscale + static_cast<float>(box.top), rounding);
        if (box.bottom < box.top) std::swap(box.top, box.bottom);
        // Turns the exclusive edges into inclusive ones. This must follow the swaps, or a mirrored
        // box would lose its pixel on the wrong side.
        box.right -= 1;
        box.bottom -= 1;
    } else {
        // Edge offsets from the origin, with the far edge one past the last pixel. A negative
        // scale may leave x0 above x1; the min and max below sort that out.
        double x0 = static_cast<double>(std::min(s.left, s.right) - mask->origin_x) * xscale;
        double x1 = static_cast<double>(std::max(s.left, s.right) - mask->origin_x + 1) * xscale;
        double y0 = static_cast<double>(std::min(s.top, s.bottom) - mask->origin_y) * yscale;
        double y1 = static_cast<double>(std::max(s.top, s.bottom) - mask->origin_y + 1) * yscale;
        double a = static_cast<double>(angle) * kDegreesToRadians;
        double c = std::cos(a), sn = std::sin(a);
        // The x and y terms vary independently, so adding their separate extremes gives the
        // extreme over all four rotated corners. A 16 by 8 mask with origin 0 at (100, 100) and
        // angle 90 gets columns 100 to 107 and rows 84 to 99.
        box.left = Collision_ToInt(x + std::min(c * x0, c * x1) + std::min(sn * y0, sn * y1), rounding);
        box.right = Collision_ToInt(x + std::max(c * x0, c * x1) + std::max(sn * y0, sn * y1), rounding) - 1;
        // With y growing downward the sine term is subtracted, so the smallest top takes the
        // largest sn * x and the largest bottom the smallest.
        box.top = Collision_ToInt(y + std::min(c * y0, c * y1) - std::max(sn * x0, sn * x1), rounding);
        box.bottom = Collision_ToInt(y + std::max(c * y0, c * y1) - std::min(sn * x0, sn * x1), rounding) - 1;
    }
    if (precise != nullptr) *precise = mask->precise;
    return box;
}

bool Collision_PointInEllipse(const Sprite_Rect& e, double px, double py) {
    // The sums and differences are 64-bit because two int32 edges can overflow. Columns 0 to 9
    // give centre 4 and radius 4, so on the centre row 8 is the last column inside.
    int32_t cx = static_cast<int32_t>((static_cast<int64_t>(e.left) + e.right) / 2);
    int32_t cy = static_cast<int32_t>((static_cast<int64_t>(e.top) + e.bottom) / 2);
    int32_t rx = static_cast<int32_t>((static_cast<int64_t>(e.right) - e.left) / 2);
    int32_t ry = static_cast<int32_t>((static_cast<int64_t>(e.bottom) - e.top) / 2);
    double dx = (px - cx) / static_cast<double>(rx);
    double dy = (py - cy) / static_cast<double>(ry);
    return dx * dx + dy * dy <= 1.0;
}

bool Collision_BodyPoint(const Collision_Body& body, float px, float py, bool precise) {
    if (body.marked) return false;
    const Sprite_Rect& b = body.box;
    if (px >= static_cast<double>(b.right) + 1.0 || px < static_cast<double>(b.left) ||
        py >= static_cast<double>(b.bottom) + 1.0 || py < static_cast<double>(b.top))
        return false;
    // A mask without frames holds no point even when the test is not precise. The rectangle,
    // ellipse and line tests differ: they look at frames only after the box answer has proved
    // insufficient.
    if (!HasFrames(body.mask)) return false;
    if (!precise || !body.mask->precise) return true;
    // A skeleton replaces the pixel test and gets the unrounded point. Without an installed hook
    // the answer is false, not a fall back to pixels.
    if (body.skeleton != nullptr)
        return World_Hooks().instances.skeletons.point != nullptr &&
               World_Hooks().instances.skeletons.point(body.skeleton, px, py);
    return body.mask->CollidePoint(Frame(body), &body.box, Collision_Round(body.x), Collision_Round(body.y),
                                   body.xscale, body.yscale, body.angle, Collision_Round(px), Collision_Round(py));
}

bool Collision_BodyRectangle(const Collision_Body& body, float x1, float y1, float x2, float y2, bool precise) {
    if (body.marked) return false;
    if (!Collision_BoxMeetsShape(body.box, x1, y1, x2, y2)) return false;
    if (!precise || !body.precise_mask) return true;
    if (!HasFrames(body.mask)) return false;
    if (body.skeleton != nullptr) {
        // The skeleton gets the same rounded, ordered corners as the pixel test, converted back to
        // float.
        const Sprite_Rect r = RoundedRect(x1, y1, x2, y2);
        return World_Hooks().instances.skeletons.rectangle != nullptr &&
               World_Hooks().instances.skeletons.rectangle(body.skeleton, float(r.left), float(r.top), float(r.right),
                                                           float(r.bottom));
    }
    return body.mask->CollideRectangle(Frame(body), body.box, Collision_Round(body.x), Collision_Round(body.y),
                                       body.xscale, body.yscale, body.angle, RoundedRect(x1, y1, x2, y2));
}

bool Collision_BodyEllipse(const Collision_Body& body, float x1, float y1, float x2, float y2, bool precise) {
    if (body.marked) return false;
    if (!Collision_BoxMeetsShape(body.box, x1, y1, x2, y2)) return false;
    // Corners that round to one column or row, such as x from 3.8 to 4.2, leave a segment or a
    // point, which the rectangle test handles.
    if (Collision_Round(x1) == Collision_Round(x2) || Collision_Round(y1) == Collision_Round(y2))
        return Collision_BodyRectangle(body, x1, y1, x2, y2, precise);
    Sprite_Rect e = RoundedRect(x1, y1, x2, y2);
    const Sprite_Rect& b = body.box;
    // When this centre lies over the box's columns or rows, the box test above already settles the
    // matter, and only the diagonal positions need the corner check.
    double cx = (static_cast<double>(x1) + x2) / 2.0, cy = (static_cast<double>(y1) + y2) / 2.0;
    // Beside a corner of the box (outside its columns and its rows) the ellipse meets the
    // box only when it holds one of the box's corners.
    if ((cx < b.left || cx > b.right) && (cy < b.top || cy > b.bottom)) {
        if (!Collision_PointInEllipse(e, b.left, b.top) && !Collision_PointInEllipse(e, b.left, b.bottom) &&
            !Collision_PointInEllipse(e, b.right, b.top) && !Collision_PointInEllipse(e, b.right, b.bottom))
            return false;
    }
    if (!precise || !body.precise_mask) return true;
    if (!HasFrames(body.mask)) return false;
    if (body.skeleton != nullptr)
        return World_Hooks().instances.skeletons.ellipse != nullptr &&
               World_Hooks().instances.skeletons.ellipse(body.skeleton, e);
    return body.mask->CollideEllipse(Frame(body), body.box, Collision_Round(body.x), Collision_Round(body.y),
                                     body.xscale, body.yscale, body.angle, e);
}

bool Collision_BodyLine(const Collision_Body& body, float fx1, float fy1, float fx2, float fy2, bool precise) {
    if (body.marked) return false;
    if (!Collision_BoxMeetsShape(body.box, fx1, fy1, fx2, fy2)) return false;
    double x1 = fx1, y1 = fy1, x2 = fx2, y2 = fy2;
    // Orders the ends left to right for the clipping below; y is swapped along with x so that each
    // end stays a pair.
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const Sprite_Rect& b = body.box;
    // The box test guarantees x1 < x2 whenever a clip happens, so neither divides by zero.
    double left = b.left, right_edge = static_cast<double>(b.right) + 1.0;
    // Moves the left end along the segment to the box's edge. For columns 10 to 19, a segment from
    // (0, 0) to (40, 40) now starts at (10, 10). y1 must be computed before x1 is replaced.
    if (left > x1) {
        y1 += (left - x1) * (y2 - y1) / (x2 - x1);
        x1 = left;
    }
    // Works from the possibly moved left end, which is still on the same line, so the slope holds:
    // the example now ends at (20, 20).
    if (right_edge < x2) {
        y2 = y1 + (right_edge - x1) * (y2 - y1) / (x2 - x1);
        x2 = right_edge;
    }
    double top = b.top, bottom_edge = static_cast<double>(b.bottom) + 1.0;
    // Catches segments that pass a corner diagonally. For a box covering 0 to 9 both ways, (8,
    // -10) to (30, 12) passes the box test, but clipped at x = 10 it ends at y = -8, wholly above
    // the box.
    if ((y1 < top && y2 < top) || (y1 >= bottom_edge && y2 >= bottom_edge)) return false;
    if (!precise || !body.precise_mask) return true;
    if (!HasFrames(body.mask)) return false;
    if (body.skeleton != nullptr)
        return World_Hooks().instances.skeletons.line != nullptr &&
               World_Hooks().instances.skeletons.line(body.skeleton, float(x1), float(y1), float(x2), float(y2));
    // The clipped ends are passed on, so after a right clip x2 is one past the box's last column.
    return body.mask->CollideLine(Frame(body), body.box, Collision_Round(body.x), Collision_Round(body.y), body.xscale,
                                  body.yscale, body.angle, Collision_Round(x1), Collision_Round(y1),
                                  Collision_Round(x2), Collision_Round(y2));
}

bool Collision_BoxesTouch(const Sprite_Rect& p, const Sprite_Rect& q) {
    // 64-bit sums keep an edge at INT32_MAX from overflowing. Columns 0 to 9 touch 9 to 20 but not
    // 10 to 20.
    return static_cast<int64_t>(q.left) < static_cast<int64_t>(p.right) + 1 &&
           static_cast<int64_t>(p.left) < static_cast<int64_t>(q.right) + 1 &&
           static_cast<int64_t>(q.top) < static_cast<int64_t>(p.bottom) + 1 &&
           static_cast<int64_t>(p.top) < static_cast<int64_t>(q.bottom) + 1;
}

bool Collision_BodyPair(const Collision_Body& a, const Collision_Body& b, bool precise, bool truncate_positions) {
    // The same body is recognised by address only, so two separate copies filled from one instance
    // would be tested against each other.
    if (&a == &b || a.marked || b.marked) return false;
    if (!Collision_BoxesTouch(a.box, b.box)) return false;
    if (!HasFrames(a.mask) || !HasFrames(b.mask)) return false;
    // One precise mask is enough to require the sprite test; the box answer stands only when
    // neither is precise.
    if (!precise || (!a.mask->precise && !b.mask->precise)) return true;
    // At x = 5.7 truncation hands over 5 and rounding 6. The single-body tests above round in
    // either mode.
    Collision_Rounding r = truncate_positions ? COLLISION_ROUND_TRUNCATE : COLLISION_ROUND_NEAREST;
    return a.mask->CollideSprites(Frame(a), a.box, Collision_ToInt(a.x, r), Collision_ToInt(a.y, r), a.xscale, a.yscale,
                                  a.angle, b.mask, Frame(b), b.box, Collision_ToInt(b.x, r), Collision_ToInt(b.y, r),
                                  b.xscale, b.yscale, b.angle);
}
