// The text state (font, alignments), the built-in font, and placing the lines of a text.
#include "gfx/GR_Text.h"

#include "gfx/GR_Primitive.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/Gfx_Hooks.h"
#include "gfx/Image_Table.h"

#include <algorithm>
#include <cmath>

namespace {

// -1 selects the built-in font.
int32_t g_Font = -1;
// 0 is left or top, 1 centre or middle, 2 right or bottom; the setters keep both in that range.
int32_t g_HAlign = 0, g_VAlign = 0;
// Owned here and created on first need; Text_Shutdown deletes it.
GR_TextFont* g_DefaultFont = nullptr;
int32_t g_DefaultTexture = -1;

// Its height stands for the line height of a font.
const char16_t kM[] = u"M";

// The pointer is into the string's own buffer, so it is good only while the line lives unchanged.
const uint16_t* Units(const std::u16string& line) {
    return reinterpret_cast<const uint16_t*>(line.c_str());
}

// The image of the built-in font: a texture made from the compiled-in debug-font image, wrapped
// as a texture id. -1 when it cannot be made.
int32_t DebugFontTexture() {
    // The id is checked rather than just compared with -1, so a texture freed elsewhere is made
    // again.
    if (GR_Texture_Exists(g_DefaultTexture)) return g_DefaultTexture;
    if (GR_BuiltinImages_Count() == 0) GR_BuiltinImages_Set(GR_BuiltinImages_Table, GR_BuiltinImages_TableSize);
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!GR_BuiltinImages_Get(GR_BUILTIN_IMAGE_DEBUG_FONT, &data, &size)) return -1;
    // The table is read-only and outlives the texture, which may keep it as its source.
    STexture* texture = GR_Tex_CreateFromMemory(const_cast<uint8_t*>(data), size, nullptr, kTexKindARGB32);
    if (!texture) return -1;
    g_DefaultTexture = GR_Texture_Wrap(texture, texture->width, texture->height);
    return g_DefaultTexture;
}

// A negative separation means the height of "M" in the font; 0 is kept and puts all lines on top
// of each other.
int32_t Separation(GR_TextFont* font, int32_t separation) {
    return separation < 0 && font ? font->TextHeight(reinterpret_cast<const uint16_t*>(kM)) : separation;
}

// The horizontal shift alignment gives a line; a left-aligned line is not measured.
int32_t AlignShift(GR_TextFont* font, const uint16_t* line) {
    if (g_HAlign == 0) return 0;
    const int32_t width = font->TextWidth(line);
    return g_HAlign == 1 ? -(width / 2) : -width;
}

// Places the lines of a text top to bottom, calling `draw` for each non-empty one.
template <typename Draw>
void PlaceLines(float x, float y, const char* text, int32_t separation, int32_t widthLimit, Draw draw) {
    GR_TextFont* font = Text_LineFont();
    if (!font) return;
    TStringList list;
    Text_SplitLines(text, widthLimit, &list);
    separation = Separation(font, separation);
    // Three lines at separation 20 make 60: the first line starts 30 higher for middle and 60
    // higher for bottom alignment.
    const int32_t total = separation * list.Count();
    if (g_VAlign == 1) y -= float(total / 2);
    if (g_VAlign == 2) y -= float(total);
    for (const std::u16string& line : list.lines) {
        // An empty line draws nothing but still takes up its height.
        if (!line.empty()) draw(font, x + float(AlignShift(font, Units(line))), y, Units(line));
        y += float(separation);
    }
}

// Places the lines of a text along a turned and scaled column.
template <typename Draw>
void PlaceTransformedLines(float x, float y, const char* text, int32_t separation, int32_t widthLimit, float xscale,
                           float yscale, float angle, Draw draw) {
    GR_TextFont* font = Text_LineFont();
    if (!font) return;
    TStringList list;
    Text_SplitLines(text, widthLimit, &list);
    const float radians = float(double(angle) * 0.01745329238474369);
    const float s = std::sin(radians), c = std::cos(radians);
    separation = Separation(font, separation);
    // The step from one line to the next, turned with the text. At angle 0 and scale 1 a
    // separation of 20 steps (0, 20); at 90 degrees it steps about (20, 0), so the column runs to
    // the right.
    const float stepX = s * yscale * float(separation), stepY = c * yscale * float(separation);
    const float lines = float(list.Count());
    // Moves the start back along the column by half or all of its length. The halves stay
    // fractional here, unlike in PlaceLines.
    if (g_VAlign == 1) {
        x -= lines * stepX / 2.0f;
        y -= lines * stepY / 2.0f;
    } else if (g_VAlign == 2) {
        x -= lines * stepX;
        y -= lines * stepY;
    }
    for (const std::u16string& line : list.lines) {
        if (!line.empty()) {
            const float width = g_HAlign == 0 ? 0.0f : float(font->TextWidth(Units(line))) * xscale;
            const float shift = g_HAlign == 1 ? -width / 2.0f : g_HAlign == 2 ? -width : 0.0f;
            // The shift runs along the turned baseline: at 90 degrees a shift of -50 leaves x
            // almost alone and adds 50 to y.
            draw(font, x + shift * c, y - shift * s, Units(line));
        }
        x += stepX;
        y += stepY;
    }
}

} // namespace

GR_TextFont* Text_LineFont() {
    // The font is looked up on every call, so an id that no longer resolves falls back to the
    // built-in font while g_Font keeps its value.
    if (g_Font >= 0 && Gfx_Hooks().textFonts.fontData)
        if (GR_TextFont* font = Gfx_Hooks().textFonts.fontData(g_Font)) return font;
    return Text_CreateDefaultFont();
}

void Text_SetFont(int32_t font) {
    // An id that does not resolve selects the built-in font instead of keeping the previous one.
    if (font >= 0 && Gfx_Hooks().textFonts.fontData && Gfx_Hooks().textFonts.fontData(font)) {
        g_Font = font;
        return;
    }
    Text_CreateDefaultFont();
    g_Font = -1;
}

int32_t Text_GetFont() {
    return g_Font;
}

void Text_SetHAlign(int32_t align) {
    g_HAlign = align >= 0 && align <= 2 ? align : 0;
}

void Text_SetVAlign(int32_t align) {
    g_VAlign = align >= 0 && align <= 2 ? align : 0;
}

int32_t Text_GetHAlign() {
    return g_HAlign;
}

int32_t Text_GetVAlign() {
    return g_VAlign;
}

// Returns the existing font, or null when it cannot be made. A failure is not remembered, so a
// later call tries again.
GR_TextFont* Text_CreateDefaultFont() {
    if (g_DefaultFont || !Gfx_Hooks().textFonts.createDefault) return g_DefaultFont;
    const int32_t texture = DebugFontTexture();
    if (texture < 0) return nullptr;
    g_DefaultFont = Gfx_Hooks().textFonts.createDefault(GR_BuiltinImages_DebugFontGlyphs, GR_DEBUG_FONT_FIRST_CHAR,
                                                        GR_DEBUG_FONT_LAST_CHAR, texture);
    return g_DefaultFont;
}

// Reports the id without creating anything, so it is -1 until the texture has been made;
// Text_DebugFontTexture makes it on demand.
int32_t Text_DefaultFontTexture() {
    return g_DefaultTexture;
}

int32_t Text_DebugFontTexture() {
    return DebugFontTexture();
}

int32_t Text_Width(const char* text, int32_t widthLimit) {
    GR_TextFont* font = Text_LineFont();
    if (!font) return 0;
    TStringList list;
    Text_SplitLines(text, widthLimit, &list);
    int32_t widest = 0;
    // The width of a text is that of its widest line; no lines give 0.
    for (const std::u16string& line : list.lines) widest = std::max(widest, font->TextWidth(Units(line)));
    return widest;
}

int32_t Text_Height(const char* text, int32_t separation, int32_t widthLimit) {
    GR_TextFont* font = Text_LineFont();
    if (!font) return 0;
    TStringList list;
    Text_SplitLines(text, widthLimit, &list);
    // Without this, the count minus one below would be negative.
    if (list.Count() == 0) return 0;
    // Separation counts only between lines: an "M" 16 high with separation 20 gives 16 + 20 * 2 =
    // 56 for three lines, and 16 for one whatever the separation.
    return font->TextHeight(reinterpret_cast<const uint16_t*>(kM)) + Separation(font, separation) * (list.Count() - 1);
}

void Text_Draw(float x, float y, const char* text, int32_t separation, int32_t widthLimit) {
    // Alpha travels separately as a float, so the top byte is cleared from the colour.
    const uint32_t colour = GR_Draw_GetColour() & 0x00FFFFFFu;
    const float alpha = GR_Draw_GetAlpha();
    PlaceLines(x, y, text, separation, widthLimit, [&](GR_TextFont* font, float lx, float ly, const uint16_t* line) {
        font->DrawText(lx, ly, line, colour, alpha);
    });
}

void Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t widthLimit, float xscale,
                          float yscale, float angle) {
    const uint32_t colour = GR_Draw_GetColour() & 0x00FFFFFFu;
    const float alpha = GR_Draw_GetAlpha();
    PlaceTransformedLines(x, y, text, separation, widthLimit, xscale, yscale, angle,
                          [&](GR_TextFont* font, float lx, float ly, const uint16_t* line) {
                              // The placement has turned and scaled only the line's start; the
                              // font needs the same scales and angle to turn the glyphs to match.
                              font->DrawTextTransformed(lx, ly, line, xscale, yscale, angle, colour, alpha);
                          });
}

// Colours and alpha come from the caller and are handed to the font unmasked; the current draw
// colour and alpha play no part.
void Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t widthLimit, uint32_t colour1,
                     uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha) {
    PlaceLines(x, y, text, separation, widthLimit, [&](GR_TextFont* font, float lx, float ly, const uint16_t* line) {
        font->DrawTextColour(lx, ly, line, colour1, colour2, colour3, colour4, alpha);
    });
}

void Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t widthLimit,
                                float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                                uint32_t colour3, uint32_t colour4, float alpha) {
    PlaceTransformedLines(x, y, text, separation, widthLimit, xscale, yscale, angle,
                          [&](GR_TextFont* font, float lx, float ly, const uint16_t* line) {
                              font->DrawTextTransformedColour(lx, ly, line, xscale, yscale, angle, colour1, colour2,
                                                              colour3, colour4, alpha);
                          });
}

// Goes back to the built-in font without creating it, unlike Text_SetFont(-1), so it can also run
// during shutdown.
void Text_ResetDrawState() {
    g_Font = -1;
    g_HAlign = g_VAlign = 0;
    GR_Draw_ResetColour();
}

void Text_Shutdown() {
    // The font was built on the texture, so it goes first. Clearing both variables lets a later
    // Text_CreateDefaultFont build them afresh; font pointers taken from Text_LineFont before this
    // must not be used again.
    delete g_DefaultFont;
    g_DefaultFont = nullptr;
    GR_Texture_Free(g_DefaultTexture);
    g_DefaultTexture = -1;
    Text_ResetDrawState();
}
