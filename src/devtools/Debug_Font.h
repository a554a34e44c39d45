// The debug font and rectangles of the debug overlay and the audio displays: text drawn with
// the compiled-in debug-font image (image 15, 256 x 128, glyphs for characters 32 to 136) and
// solid rectangles, queued in the vertex batch in window pixels (between
// DebugOverlay_BeginDraw and DebugOverlay_EndDraw).
//
// Colours of the text routines are 0xAABBGGRR (red in the low byte) and reach the device with
// red and blue exchanged; the rectangle takes a device colour as it is. A tab moves to the next
// multiple of 64 pixels; characters without a glyph (below 32, above 136) draw nothing and do
// not advance.
#pragma once

#include <cstdint>

constexpr int32_t DEBUG_FONT_TAB = 64;

// A vertex of the overlay's text and rectangles in the batch's coloured, textured layout.
struct DebugVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(DebugVertex) == 24);
// A 0xAABBGGRR colour as the device takes it (red and blue exchanged).
uint32_t Debug_DeviceColour(uint32_t abgr);
constexpr int32_t DEBUG_FONT_FORMAT_MAX = 2047;

// A solid rectangle: a strip of four vertices at depth 0, untextured.
void Debug_DrawRect(float x, float y, float width, float height, uint32_t deviceColour);
// Up to `maximum` characters of the text from (x, y) (truncated to whole pixels), glyphs scaled;
// the advance (end x less start x).
float DebugFont_DrawText(float x, float y, float xScale, float yScale, uint32_t colour, const char* text,
                         int32_t maximum);
// The formatted text (at most 2047 characters) with a one-pixel outline on four sides; the
// advance plus 2; 0 (and nothing drawn) for a null format.
float DebugFont_Printf(float x, float y, uint32_t outlineColour, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void DebugFont_PrintPlain(float x, float y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Centred on a span of `spanWidth` pixels from x = 0.
void DebugFont_PrintCentred(float y, int32_t spanWidth, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The sum of the glyph advances of the first `maximum` characters.
int32_t DebugFont_TextWidth(const char* text, int32_t maximum);
// The glyph height of '@' plus 2 (15 with the built-in font).
float DebugFont_LineHeight();
