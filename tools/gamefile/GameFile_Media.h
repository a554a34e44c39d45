// Definitions of the writer's image and sound resources: backgrounds ("BGND"), fonts ("FONT"),
// sounds ("SOND"), audio groups ("AGRP") and audio data ("AUDO", also the only chunk of an audio
// group file). Every field is written exactly where the readers expect it; the records of this
// game format are version-1 records (a background record is 20 bytes, a sound record 36).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gamefile {

// A background: flags and the TPAG entry (index, -1 none) that holds its image. In version-2
// mode the record goes on with a tile-set data version (2 with a tile set, else 0) and the tile
// set: tile size, borders, columns, frames per tile, tile count, an unread word, the frame length
// in microseconds (64 bits) and the tile-frame table (tile count x frames per tile words).
struct BackgroundDef {
    std::string name{};
    bool transparent = false, smooth = false, preload = true;
    int entry = -1;
    bool tileset = false;
    int32_t tile_width = 0, tile_height = 0, border_x = 0, border_y = 0, columns = 0;
    int32_t frames_per_tile = 0, tile_count = 0;
    int64_t frame_length = 0;
    std::vector<uint32_t> frames{};
};

// One glyph of a bitmap font (16 bytes in the file): its rectangle inside the font's image (the
// font's TPAG entry), its advance (shift) and the distance from the pen to its left edge (offset).
struct GlyphDef {
    uint16_t character = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t shift = 0, offset = 0;
    int16_t kerning = 0;
};

// A bitmap font. The range word packs the first character (bits 0-15), the character set (bits
// 16-23) and the anti-alias level plus one (bits 24-31).
struct FontDef {
    std::string name{};
    std::string face{}; // the font family name
    int32_t size = 12;
    bool bold = false, italic = false;
    uint16_t first = 32;
    uint8_t charset = 1;
    uint8_t antialias = 2;
    uint32_t last = 127;
    int entry = -1; // TPAG entry of the font's image
    float scale_x = 1.0f, scale_y = 1.0f;
    std::vector<GlyphDef> glyphs{}; // in ascending character order
};

// The 256-entry character table at the end of the FONT chunk: the identity for 0-127 and '?' for
// 128-255 unless a game says otherwise.
std::array<uint16_t, 256> DefaultCharacterTable();

} // namespace gamefile
