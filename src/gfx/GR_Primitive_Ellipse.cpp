// Round shapes: the circle precision with its cosine and sine tables, ellipses and circles, and
// rounded rectangles. Every round shape walks the same tables, so the table entries at a quarter,
// a half and three quarters of the precision are the 90, 180 and 270 degree points of all of them.
#include "gfx/GR_Primitive.h"

#include "gfx/GR_Batch.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Both limits are multiples of four, so clamping first and cutting to a multiple of four
// afterwards cannot leave the range. The upper limit also sizes the tables.
constexpr int32_t kMinPrecision = 4, kMaxPrecision = 64, kStartPrecision = 24;
constexpr int32_t kEllipseLineStrip = 3, kEllipseTriangleList = 4, kEllipseTriangleFan = 6;

// Zero means the tables are not filled yet. GR_Draw_SetCirclePrecision stores at least 4, so a
// filled table cannot be mistaken for an empty one.
int32_t g_Precision = 0;
// One entry more than the largest precision: the last one repeats angle 0, so a walk can read i +
// 1 without wrapping.
float g_Cos[kMaxPrecision + 1] = {};
float g_Sin[kMaxPrecision + 1] = {};

// The tables exist from the first use even when start-up has not set them yet.
int32_t Precision() {
    if (g_Precision == 0) GR_Draw_SetCirclePrecision(kStartPrecision);
    return g_Precision;
}

void EllipseOrder(float* low, float* high) {
    if (*low > *high) std::swap(*low, *high);
}

// Lengthens a whole coordinate slightly: 20 becomes 20.01, while 20.5 stays as it is.
float EllipseNudgeWhole(float value) {
    return std::floor(value) == value ? value + 0.01f : value;
}

// A bounding box moved by the primitive offset: its centre and its absolute width and height.
struct Box {
    float cx, cy, width, height;
};
// The corners may come in either order: x1 = 30 and x2 = 10 give centre 20 and width 20. The
// offset moves the centre and cancels out of the size.
Box OffsetBox(float x1, float y1, float x2, float y2) {
    x1 += g_GRTransform.drawOffsetX;
    x2 += g_GRTransform.drawOffsetX;
    y1 += g_GRTransform.drawOffsetY;
    y2 += g_GRTransform.drawOffsetY;
    return Box{(x1 + x2) / 2.0f, (y1 + y2) / 2.0f, std::fabs(x2 - x1), std::fabs(y2 - y1)};
}

} // namespace

void GR_Draw_SetCirclePrecision(int32_t count) {
    // The integer division drops the remainder: 30 becomes 28, 3 becomes 4 and 100 becomes 64. The
    // rounded rectangle needs the multiple of four to find its quarter turns at exact indices.
    count = std::clamp(count, kMinPrecision, kMaxPrecision) / 4 * 4;
    g_Precision = count;
    // Runs up to and including count, the full turn. A lower precision leaves old entries above
    // the new count, which readers must not reach.
    for (int32_t i = 0; i <= count; ++i) {
        const double angle = 2.0 * std::numbers::pi * double(i) / double(count);
        g_Cos[i] = float(std::cos(angle));
        g_Sin[i] = float(std::sin(angle));
    }
}

void GR_Draw_InitCirclePrecision() {
    GR_Draw_SetCirclePrecision(kStartPrecision);
}

int32_t GR_Draw_GetCirclePrecision() {
    return Precision();
}

float GR_Draw_CircleCos(int32_t i) {
    // Precision() in the test fills the tables before the entry is read. An index outside the
    // precision gives 0 and does not wrap.
    return i >= 0 && i <= Precision() ? g_Cos[i] : 0.0f;
}

float GR_Draw_CircleSin(int32_t i) {
    return i >= 0 && i <= Precision() ? g_Sin[i] : 0.0f;
}

// The colours must already be device ARGB values. Only an outline of exactly 1 draws the rim, and
// then the centre colour goes unused.
void GR_Draw_EllipseARGB(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, uint8_t outline) {
    // Must come before the first use of point, which reads the tables directly.
    const int32_t precision = Precision();
    const Box box = OffsetBox(x1, y1, x2, y2);
    const float cx = box.cx, cy = box.cy, rx = box.width / 2.0f, ry = box.height / 2.0f;
    const float z = g_GRTransform.depth;
    auto point = [&](int32_t i) { return GR_ColourVertex{cx + g_Cos[i] * rx, cy + g_Sin[i] * ry, z, edge}; };
    if (outline == 1) {
        // From angle 0 round (clockwise on screen, y pointing down) back to angle 0.
        auto* out =
            static_cast<GR_ColourVertex*>(GR_Batch_Alloc(kEllipseLineStrip, GR_WhiteTexture(), 16, precision + 1));
        if (!out) return;
        for (int32_t i = 0; i <= precision; ++i) out[i] = point(i);
        return;
    }
    auto* out =
        static_cast<GR_ColourVertex*>(GR_Batch_Alloc(kEllipseTriangleList, GR_WhiteTexture(), 16, precision * 3));
    if (!out) return;
    const GR_ColourVertex middle{cx, cy, z, centre};
    // Each step makes one triangle from the centre to two neighbouring rim points, so a precision
    // of 24 writes 72 vertices. The last triangle reads the entry at precision, which closes the
    // shape.
    for (int32_t i = 0; i < precision; ++i) {
        out[i * 3 + 0] = middle;
        out[i * 3 + 1] = point(i);
        out[i * 3 + 2] = point(i + 1);
    }
}

void GR_Draw_Circle(float x, float y, float radius, uint8_t outline) {
    const uint32_t colour = GR_Draw_GetDeviceColour();
    // A negative radius only swaps the corners, so it draws the same circle as the positive one.
    GR_Draw_EllipseARGB(x - radius, y - radius, x + radius, y + radius, colour, colour, outline);
}

void GR_Draw_CircleColour(float x, float y, float radius, uint32_t centre, uint32_t edge, uint8_t outline) {
    const uint8_t alpha = GR_Draw_GetAlphaByte();
    GR_Draw_EllipseARGB(x - radius, y - radius, x + radius, y + radius, GR_Colour_ToARGB(centre, alpha),
                        GR_Colour_ToARGB(edge, alpha), outline);
}

void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, uint8_t outline) {
    const uint32_t colour = GR_Draw_GetDeviceColour();
    GR_Draw_EllipseARGB(x1, y1, x2, y2, colour, colour, outline);
}

void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, uint8_t outline) {
    const uint8_t alpha = GR_Draw_GetAlphaByte();
    GR_Draw_EllipseARGB(x1, y1, x2, y2, GR_Colour_ToARGB(centre, alpha), GR_Colour_ToARGB(edge, alpha), outline);
}

void GR_Draw_RoundRectARGB(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                           uint32_t centre, uint32_t edge, uint8_t outline) {
    const int32_t precision = Precision();
    const Box box = OffsetBox(x1, y1, x2, y2);
    const float cx = box.cx, cy = box.cy, width = box.width, height = box.height;
    // The corner sizes are full widths and heights, cut to the box and halved into radii. In a box
    // 100 wide, a corner of 20 gives a = 10 and arc centres 40 either side of cx; a corner of 200
    // gives a = 50 and both centres meet at cx.
    const float a = std::fmin(cornerWidth, width) / 2.0f, b = std::fmin(cornerHeight, height) / 2.0f;
    const float right = cx + (width / 2.0f - a), left = cx - (width / 2.0f - a);
    const float bottom = cy + (height / 2.0f - b), top = cy - (height / 2.0f - b);
    const float z = g_GRTransform.depth;

    // Four arcs of a quarter plus one points make precision + 4, and the first and closing
    // vertices add two: 30 vertices for a precision of 24.
    const int32_t count = precision + 6;
    auto* out = static_cast<GR_QuadVertex*>(
        GR_Batch_Alloc(outline == 1 ? kEllipseLineStrip : kEllipseTriangleFan, GR_WhiteTexture(), 24, count));
    if (!out) return;
    out[0] = GR_QuadVertex{cx, cy, z, centre, 0.0f, 0.0f};
    // Four quarter arcs, each visiting its joint angles, so every joint appears twice.
    struct Arc {
        float x, y;
        int32_t first, last;
    };
    const int32_t quarter = precision / 4;
    // Each arc starts at the table entry where the one before ended, but round another corner
    // centre. Joining the two copies of that joint draws the straight side between the corners.
    const Arc arcs[4] = {{right, bottom, 0, quarter},
                         {left, bottom, quarter, quarter * 2},
                         {left, top, quarter * 2, quarter * 3},
                         {right, top, quarter * 3, precision}};
    // Slot 0 is kept for the centre, so the rim starts at 1 and the loops leave n at the last
    // slot.
    int32_t n = 1;
    for (const Arc& arc : arcs)
        for (int32_t i = arc.first; i <= arc.last; ++i)
            out[n++] = GR_QuadVertex{arc.x + g_Cos[i] * a, arc.y + g_Sin[i] * b, z, edge, 0.0f, 0.0f};
    out[n] = out[1];
    // An outline has no centre point: a strip starting there would draw a line from the middle to
    // the rim.
    if (outline == 1) out[0] = out[1];
}

void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, uint8_t outline) {
    // Ordering has to come before the nudge, so that the larger edge is the one moved outwards: 20
    // to 10 becomes 10 to 20.01.
    EllipseOrder(&x1, &x2);
    EllipseOrder(&y1, &y2);
    const uint32_t colour = GR_Draw_GetDeviceColour();
    GR_Draw_RoundRectARGB(x1, y1, EllipseNudgeWhole(x2), EllipseNudgeWhole(y2), cornerWidth, cornerHeight, colour,
                          colour, outline);
}

void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                             uint32_t centre, uint32_t edge, uint8_t outline) {
    EllipseOrder(&x1, &x2);
    EllipseOrder(&y1, &y2);
    const uint8_t alpha = GR_Draw_GetAlphaByte();
    GR_Draw_RoundRectARGB(x1, y1, EllipseNudgeWhole(x2), EllipseNudgeWhole(y2), cornerWidth, cornerHeight,
                          GR_Colour_ToARGB(centre, alpha), GR_Colour_ToARGB(edge, alpha), outline);
}
