// The compiled-in images: a read-only table of image files that travel inside the program.
//
// Layout (little-endian): u32 image count; per image {u32 size in bytes, u32 offset from the
// table's start}; the images from offset 0x100 on, back to back. Every image is a DDS file in
// DXT5 compression, white with its shape in the alpha channel:
//   0        a spare 64 x 64 image (an opaque square), used by nothing;
//   1 .. 14  the particle shapes in pt_shape_ order (pixel, disk, square, line, star, circle,
//            ring, sphere, flare, spark, explosion, cloud, smoke, snow), 64 x 64, 4224 bytes;
//   15       the debug font, 256 x 128, 32896 bytes, laid out by GR_BuiltinImages_DebugFontGlyphs.
// The data are drawn at build time by tools/imagegen.
//
// Texture code asks GR_BuiltinImages_Contains before freeing image data: data inside the
// registered table belong to the program and are never freed.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t GR_BUILTIN_IMAGE_COUNT = 16;
constexpr uint32_t GR_BUILTIN_IMAGE_FIRST_SHAPE = 1;
constexpr uint32_t GR_BUILTIN_IMAGE_DEBUG_FONT = 15;
constexpr int GR_DEBUG_FONT_FIRST_CHAR = 32;
constexpr int GR_DEBUG_FONT_LAST_CHAR = 136;

extern const uint8_t GR_BuiltinImages_Table[];
extern const uint32_t GR_BuiltinImages_TableSize;

// Glyphs of the debug font for characters 32 to 136: {u (left column), v (top row),
// width (the advance in pixels), height}; texture coordinates are u/256 and v/128.
extern const uint8_t GR_BuiltinImages_DebugFontGlyphs[GR_DEBUG_FONT_LAST_CHAR - GR_DEBUG_FONT_FIRST_CHAR + 1][4];

// Registers a table (normally GR_BuiltinImages_Table). The header and every entry are
// checked against table_size; a table that does not fit is refused (false) and leaves
// nothing registered. The registered extent runs from the table's start to the end of its
// furthest image, so it covers every byte of every image.
bool GR_BuiltinImages_Set(const uint8_t* table, size_t table_size);

// Image count of the registered table (0 when none is registered).
uint32_t GR_BuiltinImages_Count();

// Data and size of image n of the registered table; false (outputs null and 0) when n is not
// below the count. The texture code creates its textures from these.
bool GR_BuiltinImages_Get(uint32_t n, const uint8_t** data, uint32_t* size);

// True when start <= pointer < start + extent of the registered table.
bool GR_BuiltinImages_Contains(const void* pointer);
