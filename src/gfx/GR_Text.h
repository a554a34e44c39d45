// Text layout for the draw_text family: the draw font and the two alignments, breaking a text into
// lines (at line breaks, and at spaces to fit a width limit), measuring, and placing each line.
// The glyphs of one line are measured and drawn by the font itself, through GR_TextFont; the font
// table lives with the resources, which install the lookups below. When no valid font is set, the
// built-in "debug" font drawn from the compiled-in debug-font image is used.
//
// Texts come in as UTF-8 and are laid out as UTF-16 code units. In version-1 games '#' is a line
// break and "\#" a hash sign.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One line of UTF-16 text, zero-terminated, as a font measures and draws it. Angles are degrees;
// colours script colours 0x00BBGGRR; alpha 0..1. Gradients run colour 1 (top-left), colour 2
// (top-right), colour 3 (bottom-right), colour 4 (bottom-left) over the whole line.
class GR_TextFont {
public:
    virtual ~GR_TextFont() = default;
    // The advance of a character in font units; 0 when the font has no glyph for it.
    virtual int32_t GlyphShift(uint16_t character) = 0;
    // The sum of the advances of a line, in font units (the font's scale is not applied).
    virtual int32_t TextWidth(const uint16_t* text) = 0;
    // The height of the tallest glyph.
    virtual int32_t TextHeight(const uint16_t* text) = 0;
    virtual void DrawText(float x, float y, const uint16_t* text, uint32_t colour, float alpha) = 0;
    virtual void DrawTextTransformed(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                                     uint32_t colour, float alpha) = 0;
    virtual void DrawTextColour(float x, float y, const uint16_t* text, uint32_t colour1, uint32_t colour2,
                                uint32_t colour3, uint32_t colour4, float alpha) = 0;
    virtual void DrawTextTransformedColour(float x, float y, const uint16_t* text, float xscale, float yscale,
                                           float angle, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                                           uint32_t colour4, float alpha) = 0;
};

// How text finds fonts: the font of a resource index (null when there is none), and the maker of
// the built-in font over a texture id (glyph table of {x, y, width, height} bytes for the
// characters first..last). Installed by the font table.
struct STextFontHooks {
    GR_TextFont* (*fontData)(int32_t index) = nullptr;
    GR_TextFont* (*createDefault)(const uint8_t (*glyphs)[4], int32_t first, int32_t last, int32_t texture) = nullptr;
};

// The lines of one text: each a zero-terminated run of UTF-16 code units.
struct TStringList {
    std::vector<std::u16string> lines;
    int32_t Count() const { return int32_t(lines.size()); }
    void Clear() { lines.clear(); }
};

void Text_SetFont(int32_t font);
int32_t Text_GetFont();
// 0, 1 or 2; anything else stores 0.
void Text_SetHAlign(int32_t align);
void Text_SetVAlign(int32_t align);
int32_t Text_GetHAlign();
int32_t Text_GetVAlign();
// The font measuring and drawing use: the draw font when it is valid, else the built-in font.
GR_TextFont* Text_LineFont();
// Makes the built-in font when it does not exist yet; null when it cannot be made.
GR_TextFont* Text_CreateDefaultFont();
// The texture id of the built-in font's image, -1 before it is made.
int32_t Text_DefaultFontTexture();
// The texture id of the compiled-in debug-font image (image 15), made on first use and shared by
// the built-in font and the debug overlay; -1 when it cannot be made.
int32_t Text_DebugFontTexture();

// Breaks a text into lines; a negative width limit means none. A null text gives no lines.
void Text_SplitLines(const char* text, int32_t widthLimit, TStringList* list);
int32_t Text_Width(const char* text, int32_t widthLimit);
int32_t Text_Height(const char* text, int32_t separation, int32_t widthLimit);
// A negative separation is the height of "M".
void Text_Draw(float x, float y, const char* text, int32_t separation, int32_t widthLimit);
void Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t widthLimit, float xscale,
                          float yscale, float angle);
void Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t widthLimit, uint32_t colour1,
                     uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha);
void Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t widthLimit,
                                float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                                uint32_t colour3, uint32_t colour4, float alpha);

// Game end: font -1, both alignments 0, draw colour opaque black.
void Text_ResetDrawState();
// Program end: the built-in font and its image go, and the state is reset.
void Text_Shutdown();
