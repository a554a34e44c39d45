// Background ("BGND") and font ("FONT") records of the writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamefile {

struct BackgroundDef {
    std::string name = "bg_fixture";
    int32_t transparent = 0, smooth = 0, preload = 0;
    int entry = -1; // TPAG entry index, -1 none
    bool present = true;
    // Version-2 mode only: the tile-set continuation (data version 2 or more carries the set).
    int32_t tile_data_version = 2;
    int32_t tile_width = 0, tile_height = 0, border_x = 0, border_y = 0, tile_columns = 0;
    int32_t frames_per_tile = 0, tile_count = 0;
    int64_t frame_length = 0;
    std::vector<uint32_t> tile_frames{}; // tile_count x frames_per_tile
};

struct GlyphDef {
    uint16_t character = 'A';
    int16_t x = 0, y = 0, width = 8, height = 8, shift = 8, offset = 0, kerning = 0;
};

struct FontDef {
    std::string name = "fnt_fixture";
    std::string font_name = "Arial";
    int32_t size = 12;
    int32_t bold = 0, italic = 0;
    uint32_t range = 32 | (1u << 16) | (3u << 24); // first 32, character set 1, anti-alias 2
    uint32_t last = 127;
    int entry = -1; // TPAG entry index, -1 none
    float scale_x = 1.0f, scale_y = 1.0f;
    std::vector<GlyphDef> glyphs{};
    bool present = true;
};

}  // namespace gamefile
