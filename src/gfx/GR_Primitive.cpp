// The draw colour and the straight-edged shapes: points, lines, thick lines, triangles,
// rectangles, arrows, buttons and health bars, and the clear.
#include "gfx/GR_Primitive.h"

#include "gfx/Colour_Convert.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_Target.h"
#include "gfx/GR_Transform.h"

#include <algorithm>
#include <cmath>

namespace {

// Both values persist between draws. g_DrawColour is already in device order with the draw alpha
// in its top byte, so shapes without colour arguments use it unconverted. Code that changes one
// value must keep the other in step, as the setters and GR_Draw_ResetColour do.
uint32_t g_DrawColour = 0xFF000000u;
uint8_t g_DrawAlpha = 255;

constexpr int32_t kPointList = 1, kLineList = 2, kLineStrip = 3, kPrimitiveTriangleList = 4, kPrimitiveTriangleFan = 6;

float OffsetX() {
    return g_GRTransform.drawOffsetX;
}
float OffsetY() {
    return g_GRTransform.drawOffsetY;
}

// Converts per-call script colours with the current draw alpha, so a shape with its own colours
// still fades with GR_Draw_SetAlpha while the stored draw colour stays untouched.
uint32_t Device(uint32_t scriptColour) {
    return GR_Colour_ToARGB(scriptColour, g_DrawAlpha);
}

// Reserves count vertices in the batch, or returns null, in which case the caller must draw
// nothing. The stride of 16 has to match GR_ColourVertex, and the caller fills every reserved
// vertex.
GR_ColourVertex* Colour16(int32_t kind, int32_t count) {
    return static_cast<GR_ColourVertex*>(GR_Batch_Alloc(kind, GR_WhiteTexture(), 16, count));
}
// Same contract as Colour16, but with the 24-byte layout shared with textured quads. The white
// texture leaves the vertex colour unchanged.
GR_QuadVertex* Colour24(int32_t kind, int32_t count) {
    return static_cast<GR_QuadVertex*>(GR_Batch_Alloc(kind, GR_WhiteTexture(), 24, count));
}

GR_ColourVertex V16(float x, float y, uint32_t colour) {
    return GR_ColourVertex{x, y, g_GRTransform.depth, colour};
}
// The untextured 24-byte vertex: u and v do not matter on the white texture and are written 0.
GR_QuadVertex V24(float x, float y, uint32_t colour) {
    return GR_QuadVertex{x, y, g_GRTransform.depth, colour, 0.0f, 0.0f};
}

// Sorts a pair of edges in place, so callers may give opposite corners of a rectangle in either
// order.
void Order(float* low, float* high) {
    if (*low > *high) std::swap(*low, *high);
}

// A far edge on a whole number is moved out a little, so that it does not fall on a pixel edge.
float NudgeWhole(float value) {
    return std::floor(value) == value ? value + 0.01f : value;
}

// Builds a quad around the line by moving both ends half the width along the perpendicular (-dy,
// dx). For (0,0) to (10,0) with width 4, t is 0 and s is 2, so the long sides lie 2 above and 2
// below the line, before the offset shifts everything. Each end keeps its own colour, giving a
// gradient along the length.
void ThickLine(float x1, float y1, float x2, float y2, float width, uint32_t start, uint32_t end) {
    x1 += OffsetX();
    y1 += OffsetY();
    x2 += OffsetX();
    y2 += OffsetY();
    float dx = x2 - x1, dy = y2 - y1;
    float length = std::sqrt(dx * dx + dy * dy);
    // A zero-length line has no direction and would divide by zero below. Leaving before the
    // allocation also keeps unwritten vertices out of the batch.
    if (length == 0.0f) return;
    float t = dy * width / 2.0f / length;
    float s = dx * width / 2.0f / length;
    GR_ColourVertex* out = Colour16(kPrimitiveTriangleFan, 4);
    if (!out) return;
    out[0] = V16(x1 - t, y1 + s, start);
    out[1] = V16(x2 - t, y2 + s, end);
    out[2] = V16(x2 + t, y2 - s, end);
    out[3] = V16(x1 + t, y1 - s, start);
}

void Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2, uint32_t c3,
              uint8_t outline) {
    const float ox = OffsetX(), oy = OffsetY();
    const GR_QuadVertex corners[3] = {V24(x1 + ox, y1 + oy, c1), V24(x2 + ox, y2 + oy, c2), V24(x3 + ox, y3 + oy, c3)};
    if (outline == 1) {
        GR_QuadVertex* out = Colour24(kLineStrip, 4);
        if (!out) return;
        std::copy(corners, corners + 3, out);
        // A line strip does not close itself, so the first corner is repeated to draw the third
        // side.
        out[3] = corners[0];
        return;
    }
    GR_QuadVertex* out = Colour24(kPrimitiveTriangleList, 3);
    if (out) std::copy(corners, corners + 3, out);
}

} // namespace

// --- draw colour and alpha ------------------------------------------------------------------------

void GR_Draw_SetColour(uint32_t colour) {
    g_DrawColour = Device(colour);
}

void GR_Draw_SetAlpha(float alpha) {
    // NaN clamps to 0 (fmax prefers the number).
    alpha = std::fmin(1.0f, std::fmax(0.0f, alpha));
    // The cast truncates, so 0.5 gives 127 and GR_Draw_GetAlpha then reports about 0.498. The
    // clamp above keeps the product within the byte's range.
    g_DrawAlpha = uint8_t(alpha * 255.0f);
    // Patches the alpha of the stored colour too, so the order in which colour and alpha are set
    // does not matter.
    g_DrawColour = GR_Colour_SetAlpha(g_DrawColour, g_DrawAlpha);
}

uint32_t GR_Draw_GetColour() {
    // Swaps the red and blue bytes and leaves alpha and green in place: device 0x80FF0000 becomes
    // 0x800000FF.
    return (g_DrawColour & 0xFF00FF00u) | (g_DrawColour & 0xFFu) << 16 | ((g_DrawColour >> 16) & 0xFFu);
}

float GR_Draw_GetAlpha() {
    return float(g_DrawAlpha) / 255.0f;
}

uint8_t GR_Draw_GetAlphaByte() {
    return g_DrawAlpha;
}

uint32_t GR_Draw_GetDeviceColour() {
    return g_DrawColour;
}

void GR_Draw_ResetColour() {
    g_DrawColour = 0xFF000000u;
    g_DrawAlpha = 255;
}

void GR_Draw_Clear(uint32_t colour) {
    // Shapes queued earlier must reach the target before the clear; left in the batch, they would
    // appear on top of the cleared picture.
    GR_Batch_Flush();
    GR_Clear(colour, 1.0f, 7);
}

void GR_Draw_ClearAlpha(uint32_t colour, float alpha) {
    // Any alpha already in the colour's top byte is masked off first, otherwise the two values
    // would be mixed by the OR.
    GR_Draw_Clear((colour & 0x00FFFFFFu) | uint32_t(GR_Alpha_ToByte(alpha)) << 24);
}

// --- points and lines ---------------------------------------------------------------------------------

void GR_Draw_Point(float x, float y) {
    if (GR_ColourVertex* out = Colour16(kPointList, 1)) out[0] = V16(x + OffsetX(), y + OffsetY(), g_DrawColour);
}

void GR_Draw_PointColour(float x, float y, uint32_t colour) {
    if (GR_ColourVertex* out = Colour16(kPointList, 1)) out[0] = V16(x + OffsetX(), y + OffsetY(), Device(colour));
}

void GR_Draw_Line(float x1, float y1, float x2, float y2) {
    GR_ColourVertex* out = Colour16(kLineList, 2);
    if (!out) return;
    out[0] = V16(x1 + OffsetX(), y1 + OffsetY(), g_DrawColour);
    out[1] = V16(x2 + OffsetX(), y2 + OffsetY(), g_DrawColour);
}

void GR_Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2) {
    GR_ColourVertex* out = Colour16(kLineList, 2);
    if (!out) return;
    out[0] = V16(x1 + OffsetX(), y1 + OffsetY(), Device(colour1));
    out[1] = V16(x2 + OffsetX(), y2 + OffsetY(), Device(colour2));
}

void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width) {
    ThickLine(x1, y1, x2, y2, width, g_DrawColour, g_DrawColour);
}

void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2) {
    ThickLine(x1, y1, x2, y2, width, Device(colour1), Device(colour2));
}

// --- triangles and rectangles ---------------------------------------------------------------------------

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint8_t outline) {
    Triangle(x1, y1, x2, y2, x3, y3, g_DrawColour, g_DrawColour, g_DrawColour, outline);
}

void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1,
                            uint32_t colour2, uint32_t colour3, uint8_t outline) {
    Triangle(x1, y1, x2, y2, x3, y3, Device(colour1), Device(colour2), Device(colour3), outline);
}

void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, uint8_t outline) {
    Order(&x1, &x2);
    Order(&y1, &y2);
    const float ox = OffsetX(), oy = OffsetY();
    const uint32_t c = g_DrawColour;
    if (outline == 1) {
        // The strip can miss the corner pixels; the points fill them.
        const GR_QuadVertex corners[4] = {V24(x1 + ox, y1 + oy, c), V24(x2 + ox, y1 + oy, c), V24(x2 + ox, y2 + oy, c),
                                          V24(x1 + ox, y2 + oy, c)};
        // Five vertices close the loop of four sides. Strip and points are separate allocations,
        // each checked on its own.
        if (GR_QuadVertex* strip = Colour24(kLineStrip, 5)) {
            std::copy(corners, corners + 4, strip);
            strip[4] = corners[0];
        }
        if (GR_QuadVertex* points = Colour24(kPointList, 4)) std::copy(corners, corners + 4, points);
        return;
    }
    // The far edges take the offset and the near ones do not: the rectangle covers x1..x2.
    const float far_x = x2 + ox, far_y = y2 + oy;
    // With the offset at 1, x1 = 10 and x2 = 20 give edges at 10 and 21, so the fill is 11 wide
    // and includes column 20.
    GR_QuadVertex* out = Colour24(kPrimitiveTriangleList, 6);
    if (!out) return;
    out[0] = V24(x1, y1, c);
    out[1] = V24(far_x, y1, c);
    out[2] = V24(far_x, far_y, c);
    out[3] = V24(far_x, far_y, c);
    out[4] = V24(x1, far_y, c);
    out[5] = V24(x1, y1, c);
}

void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2,
                             uint32_t colour3, uint32_t colour4, uint8_t outline) {
    x2 += OffsetX();
    y2 += OffsetY();
    Order(&x1, &x2);
    Order(&y1, &y2);
    x2 = NudgeWhole(x2);
    y2 = NudgeWhole(y2);
    // One vertex list serves both kinds. The strip needs the fifth vertex to close the outline; in
    // the fan it only adds a triangle of zero area.
    GR_QuadVertex* out = Colour24(outline == 1 ? kLineStrip : kPrimitiveTriangleFan, 5);
    if (!out) return;
    out[0] = V24(x1, y1, Device(colour1));
    out[1] = V24(x2, y1, Device(colour2));
    out[2] = V24(x2, y2, Device(colour3));
    out[3] = V24(x1, y2, Device(colour4));
    out[4] = out[0];
}

// --- arrows, buttons and health bars ---------------------------------------------------------------------

void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
    float dx = x2 - x1, dy = y2 - y1;
    float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f) return;
    // Capping the head at the line's length keeps its base from falling behind the start point.
    size = std::fmin(size, length);
    const float ox = OffsetX(), oy = OffsetY();
    const uint32_t c = g_DrawColour;
    if (GR_ColourVertex* shaft = Colour16(kLineList, 2)) {
        shaft[0] = V16(x1 + ox, y1 + oy, c);
        shaft[1] = V16(x2 + ox, y2 + oy, c);
    }
    // (hx, hy) points along the line with length size. For (0,0) to (10,0) and size 6 the base
    // corners are (4, 2) and (4, -2) with the tip at (10, 0), before the offset; the base is two
    // thirds of size wide.
    float hx = size * dx / length, hy = size * dy / length;
    GR_QuadVertex* head = Colour24(kPrimitiveTriangleList, 3);
    if (!head) return;
    head[0] = V24(x2 - hx - hy / 3.0f + ox, y2 - hy + hx / 3.0f + oy, c);
    head[1] = V24(x2 + ox, y2 + oy, c);
    head[2] = V24(x2 - hx + hy / 3.0f + ox, y2 - hy - hx / 3.0f + oy, c);
}

void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up) {
    const uint32_t light = up ? 0xFFFFFFu : 0x808080u;
    const uint32_t dark = up ? 0x808080u : 0xFFFFFFu;
    // The two triangles split the button along a diagonal into a light and a dark half. The face
    // is drawn last, in the draw colour, and covers all but a thin rim; swapping the shades makes
    // the button look pressed.
    GR_Draw_TriangleColour(x1, y1, x2, y1, x1, y2, light, light, light, 0);
    GR_Draw_TriangleColour(x1, y2, x2, y1, x2, y2, dark, dark, dark, 0);
    GR_Draw_Rectangle(x1 + 2.0f, y1 + 2.0f, x2 - 2.0f, y2 - 2.0f, 0);
}

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back, uint32_t minimum,
                       uint32_t middle, uint32_t maximum, int32_t direction, bool showBack, bool showBorder) {
    if (showBack) {
        GR_Draw_RectangleColour(x1, y1, x2, y2, back, back, back, back, 0);
        if (showBorder) GR_Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, 1);
    }
    // A NaN amount becomes 0 here and ends at the next test, leaving just the background if one
    // was asked for.
    amount = std::fmin(100.0f, std::fmax(0.0f, amount));
    if (!(amount > 0.0f)) return;
    // Moves only the edge opposite the anchored side. For x1 = 0, x2 = 200 and amount 25,
    // direction 1 sets x1 to 150, while the default sets x2 to 50.
    switch (direction) {
    case 1:
        x1 = x2 - (x2 - x1) * amount / 100.0f;
        break;
    case 2:
        y2 = y1 + (y2 - y1) * amount / 100.0f;
        break;
    case 3:
        y1 = y2 - (y2 - y1) * amount / 100.0f;
        break;
    default:
        x2 = x1 + (x2 - x1) * amount / 100.0f;
        break;
    }
    // Each half of the range has its own blend running from 0 to 1: amount 25 is halfway from
    // minimum to middle, 75 halfway from middle to maximum.
    const uint32_t colour = amount <= 50.0f ? GR_Colour_Merge(minimum, middle, amount / 50.0f)
                                            : GR_Colour_Merge(middle, maximum, (amount - 50.0f) / 50.0f);
    GR_Draw_RectangleColour(x1, y1, x2, y2, colour, colour, colour, colour, 0);
    // This border surrounds the filled part only; the one around the whole bar is drawn with the
    // background.
    if (showBorder) GR_Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, 1);
}

// Rounds towards minus infinity, unlike a cast to an integer: -1.5 gives -2.
float GR_FloorF(float value) {
    return std::floor(value);
}

float GR_FloorF2(float value) {
    return std::floor(value);
}
