// The debug font: a 256 x 128 white image with the glyphs in the alpha channel, and the glyph
// table that tells where each character sits.
#pragma once

#include "Imagegen_Image.h"

#include <array>
#include <cstdint>

constexpr int kFontFirstChar = 32;
constexpr int kFontLastChar = 136;
constexpr int kFontGlyphCount = kFontLastChar - kFontFirstChar + 1;
constexpr int kFontGlyphHeight = 13;

// {u (left column), v (top row), width (the advance in pixels), height}, one per character.
using FontGlyphTable = std::array<std::array<uint8_t, 4>, kFontGlyphCount>;

AlphaImage DrawDebugFont(FontGlyphTable* glyphs);
