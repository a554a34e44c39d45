/*
 * Turns text into textured quads and rectangles into flat strips, and queues both as DebugVertex
 * records in the vertex batch. The printing routines format into a string first and hand it to
 * DebugFont_DrawText, which finds glyphs, moves the pen and reserves vertices. DebugFont_TextWidth
 * reads the same glyph table without drawing, so centring can be worked out beforehand. Nothing is
 * kept here between calls.
 */
#include "devtools/Debug_Font.h"

#include "gfx/GR_Batch.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Text.h"
#include "gfx/Image_Table.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Glyph positions are in image pixels; dividing by these gives texture coordinates, so a glyph at
// x 64 gets u 0.25.
constexpr float kFontWidth = 256.0f;
constexpr float kFontHeight = 128.0f;
constexpr float kTextDepth = 0.7f;

// A table entry is read as x, y, width, height. The parameter is unsigned so that characters above
// 127 do not become negative indices.
const uint8_t* Glyph(unsigned char c) {
    if (c < GR_DEBUG_FONT_FIRST_CHAR || c > GR_DEBUG_FONT_LAST_CHAR) return nullptr;
    return GR_BuiltinImages_DebugFontGlyphs[c - GR_DEBUG_FONT_FIRST_CHAR];
}

std::string Format(const char* format, va_list args) {
    char text[DEBUG_FONT_FORMAT_MAX + 1];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

} // namespace

void Debug_DrawRect(float x, float y, float width, float height, uint32_t deviceColour) {
    auto* v = static_cast<DebugVertex*>(
        GR_Batch_Alloc(static_cast<int32_t>(gfx::PrimitiveKind::TriangleStrip), nullptr, sizeof(DebugVertex), 4));
    if (v == nullptr) return;
    // Strip order is bottom left, top left, bottom right, top right, so the two triangles share
    // the diagonal.
    v[0] = {x, y + height, 0.0f, deviceColour, 0.0f, 0.0f};
    v[1] = {x, y, 0.0f, deviceColour, 0.0f, 0.0f};
    v[2] = {x + width, y + height, 0.0f, deviceColour, 0.0f, 0.0f};
    v[3] = {x + width, y, 0.0f, deviceColour, 0.0f, 0.0f};
}

float DebugFont_DrawText(float x, float y, float xScale, float yScale, uint32_t colour, const char* text,
                         int32_t maximum) {
    if (text == nullptr || maximum <= 0) return 0.0f;
    const size_t length = strnlen(text, static_cast<size_t>(maximum));
    const float startX = std::trunc(x);
    float penX = startX;
    const float penY = std::trunc(y);
    if (length == 0) return 0.0f;
    STexture* texture = GR_Texture_Get(Text_DebugFontTexture());
    // Room for six vertices per character is taken before it is known which ones draw; the surplus
    // goes back after the loop.
    const auto reserved = static_cast<int32_t>(6 * length);
    auto* v = static_cast<DebugVertex*>(
        GR_Batch_Alloc(static_cast<int32_t>(gfx::PrimitiveKind::TriangleList), texture, sizeof(DebugVertex), reserved));
    const uint32_t device = Debug_DeviceColour(colour);
    int32_t used = 0;
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\t') {
            // Tab stops count from the window's left edge, not from the start of the text: a pen
            // at 70 moves to 128, and one already at 128 stays.
            const auto column = static_cast<int64_t>(penX);
            if (column % DEBUG_FONT_TAB != 0) penX = static_cast<float>((column / DEBUG_FONT_TAB + 1) * DEBUG_FONT_TAB);
            continue;
        }
        const uint8_t* glyph = Glyph(c);
        if (glyph == nullptr) continue;
        const float advance = glyph[2] * xScale;
        // A space only advances. Without vertices the loop still runs, so the returned advance
        // stays right.
        if (c != ' ' && v != nullptr) {
            const float x1 = penX + advance;
            const float y1 = penY + glyph[3] * yScale;
            const float u0 = glyph[0] / kFontWidth, v0 = glyph[1] / kFontHeight;
            const float u1 = (glyph[0] + glyph[2]) / kFontWidth, v1 = (glyph[1] + glyph[3]) / kFontHeight;
            // Indexed by quads drawn, not by character, which leaves the unused vertices together
            // at the end: "a b" reserves 18, fills 12 and returns 6.
            DebugVertex* q = v + 6 * used;
            q[0] = {penX, penY, kTextDepth, device, u0, v0};
            q[1] = {x1, penY, kTextDepth, device, u1, v0};
            q[2] = {x1, y1, kTextDepth, device, u1, v1};
            q[3] = {x1, y1, kTextDepth, device, u1, v1};
            q[4] = {penX, y1, kTextDepth, device, u0, v1};
            q[5] = {penX, penY, kTextDepth, device, u0, v0};
            ++used;
        }
        penX += advance;
    }
    if (v != nullptr && used < static_cast<int32_t>(length))
        GR_Batch_Unreserve(6 * (static_cast<int32_t>(length) - used));
    return penX - startX;
}

float DebugFont_Printf(float x, float y, uint32_t outlineColour, uint32_t colour, const char* format, ...) {
    if (format == nullptr) return 0.0f;
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args);
    va_end(args);
    const auto n = static_cast<int32_t>(text.size());
    DebugFont_DrawText(x - 1, y - 1, 1.0f, 1.0f, outlineColour, text.c_str(), n);
    DebugFont_DrawText(x + 1, y - 1, 1.0f, 1.0f, outlineColour, text.c_str(), n);
    DebugFont_DrawText(x - 1, y + 1, 1.0f, 1.0f, outlineColour, text.c_str(), n);
    DebugFont_DrawText(x + 1, y + 1, 1.0f, 1.0f, outlineColour, text.c_str(), n);
    // The added 2 covers the outline's extra pixel at either side.
    return DebugFont_DrawText(x, y, 1.0f, 1.0f, colour, text.c_str(), n) + 2.0f;
}

void DebugFont_PrintPlain(float x, float y, uint32_t colour, const char* format, ...) {
    if (format == nullptr) return;
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args);
    va_end(args);
    DebugFont_DrawText(x, y, 1.0f, 1.0f, colour, text.c_str(), static_cast<int32_t>(text.size()));
}

void DebugFont_PrintCentred(float y, int32_t spanWidth, uint32_t colour, const char* format, ...) {
    if (format == nullptr) return;
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args);
    va_end(args);
    const auto n = static_cast<int32_t>(text.size());
    // The + 1 rounds an odd remainder up once DrawText truncates: span 640 and width 101 give 270,
    // not 269.
    const float x = static_cast<float>(spanWidth + 1 - DebugFont_TextWidth(text.c_str(), n)) * 0.5f;
    DebugFont_DrawText(x, y, 1.0f, 1.0f, colour, text.c_str(), n);
}

// Widths are unscaled, and tabs count as nothing, so tabbed text draws wider than it measures.
int32_t DebugFont_TextWidth(const char* text, int32_t maximum) {
    if (text == nullptr) return 0;
    int32_t width = 0;
    for (int32_t i = 0; i < maximum && text[i] != '\0'; ++i) {
        const uint8_t* glyph = Glyph(static_cast<unsigned char>(text[i]));
        if (glyph != nullptr) width += glyph[2];
    }
    return width;
}

float DebugFont_LineHeight() {
    return static_cast<float>(Glyph('@')[3]) + 2.0f;
}

uint32_t Debug_DeviceColour(uint32_t abgr) {
    // Alpha and green stay in place: 0x80112233 becomes 0x80332211. Applying it twice gives the
    // first colour back.
    return (abgr & 0xFF00FF00u) | ((abgr & 0xFFu) << 16) | ((abgr >> 16) & 0xFFu);
}
