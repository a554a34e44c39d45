// The data of a vector sprite: a library of items (shapes already cut into triangles, and
// bitmaps) and per frame a display list that places items with a matrix, a colour transform, a
// depth and an optional clipping depth.
//
// Coordinates of shapes and the translations of placement matrices are in twentieths of a pixel
// (kVectorUnit converts them); a gradient fill's matrix maps shape coordinates into the gradient
// square -16384..16384, a bitmap fill's matrix into the bitmap's pixels. Frame and placement
// bounds are in pixels. Every index the data holds was checked when it was read: triangles and
// edges name points that exist, meshes name fills and line colours that exist, placements name
// items that exist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Pixels per shape unit.
constexpr float kVectorUnit = 0.05f;
// The most points one mesh may transform at once (the drawing's point tables hold this many).
constexpr int32_t kVectorMaxPoints = 65536;

// The 2 x 3 part of a row-vector matrix: x' = a x + c y + e, y' = b x + d y + f. A stored 3 x 3
// matrix m0..m8 (rows) maps (x, y) to (m0 x + m1 y + m2, m3 x + m4 y + m5): a = m0, b = m3,
// c = m1, d = m4, e = m2, f = m5 (m6..m8 are read and ignored).
struct Vector_Matrix {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, e = 0.0f, f = 0.0f;

    static Vector_Matrix Translation(float x, float y) { return {1.0f, 0.0f, 0.0f, 1.0f, x, y}; }
    static Vector_Matrix Scaling(float x, float y) { return {x, 0.0f, 0.0f, y, 0.0f, 0.0f}; }
    // Counter-clockwise on screen, as the back end's rotation about z turns it.
    static Vector_Matrix RotationZ(float degrees);
    // `first`, then `then` (row vectors: first x then).
    static Vector_Matrix Multiply(const Vector_Matrix& first, const Vector_Matrix& then);
    float X(float x, float y) const { return a * x + c * y + e; }
    float Y(float x, float y) const { return b * x + d * y + f; }
};

struct Vector_Point {
    float x = 0.0f, y = 0.0f;
};

enum Vector_FillKind : int32_t {
    VECTOR_FILL_MISSING = 0, // an unknown kind in the data: draws nothing
    VECTOR_FILL_SOLID = 1,
    VECTOR_FILL_GRADIENT = 2,
    VECTOR_FILL_BITMAP = 3,
};
enum Vector_GradientKind : int32_t { VECTOR_GRADIENT_LINEAR = 0, VECTOR_GRADIENT_RADIAL = 1 };

struct Vector_GradientStop {
    int32_t ratio = 0;   // 0..255
    uint32_t colour = 0; // 0xAARRGGBB
};

struct Vector_Fill {
    int32_t kind = VECTOR_FILL_MISSING;
    uint32_t colour = 0; // solid: 0xAARRGGBB
    // Gradient.
    int32_t gradient_kind = VECTOR_GRADIENT_LINEAR;
    int32_t page_entry = -1; // the sprite's page entry holding the gradient, or -1
    std::vector<Vector_GradientStop> stops;
    int32_t texture = -1; // the lookup texture made at load
    // Bitmap: kinds 0 and 2 repeat the bitmap, others clamp it.
    int32_t bitmap_kind = 0;
    int32_t bitmap_id = 0;
    int32_t bitmap_item = -1; // index of the first earlier item with that id, or -1
    // Gradient and bitmap: shape coordinates to fill space.
    Vector_Matrix matrix;
};

struct Vector_Mesh {
    int32_t header = 0;      // kept, not used
    int32_t fill_index = -1; // into the subshape's fills; -1 no fill
    int32_t line_index = -1; // into the subshape's line colours; -1 no stroke
    std::vector<Vector_Point> fill_points;
    std::vector<uint16_t> index_pairs;    // kept, not used
    std::vector<uint16_t> fill_triangles; // three indices into fill_points each
    std::vector<Vector_Point> stroke_points;
    std::vector<uint16_t> stroke_triangles; // three indices into stroke_points each
    std::vector<uint16_t> fill_edges;       // two indices into fill_points and fill_offsets each
    std::vector<Vector_Point> fill_offsets; // per fill point, the outward direction of the fringe
    std::vector<uint16_t> stroke_edges;
    std::vector<Vector_Point> stroke_offsets;
};

struct Vector_Subshape {
    std::vector<Vector_Fill> fills;
    std::vector<uint32_t> line_colours; // 0xAARRGGBB
    std::vector<Vector_Mesh> meshes;
};

enum Vector_ItemType : int32_t { VECTOR_ITEM_EMPTY = 0, VECTOR_ITEM_SHAPE = 1, VECTOR_ITEM_BITMAP = 2 };

struct Vector_Item {
    int32_t type = VECTOR_ITEM_EMPTY; // any type the data names other than 1 and 2 is empty
    int32_t id = 0;
    // Shape.
    float bounds[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // kept as read, not used
    std::vector<Vector_Subshape> subshapes;
    // Bitmap.
    int32_t format = -1;
    int32_t texture = -1;    // made at load from embedded pixels, -1 when none
    int32_t page_entry = -1; // the sprite's page entry holding the pixels, or -1
    int32_t width = 0, height = 0;
};

// Colour channels in the order blue, green, red, alpha.
enum Vector_Channel : int32_t { VECTOR_BLUE = 0, VECTOR_GREEN = 1, VECTOR_RED = 2, VECTOR_ALPHA = 3 };

struct Vector_Placement {
    int32_t draw = 0; // non-zero: drawn
    int32_t item = 0;
    int32_t depth = 0;
    int32_t clip_depth = 0;                     // >= 1: a clipping shape for placements up to this depth
    int32_t multiply[4] = {256, 256, 256, 256}; // 256 leaves a channel unchanged
    int32_t add[4] = {0, 0, 0, 0};              // 0..255 scale, added after multiplying
    int32_t outer_add[4] = {0, 0, 0, 0};        // the add of the fringes' outer edge
    float bounds[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // left, right, top, bottom in pixels
    Vector_Matrix matrix;
};

struct Vector_Frame {
    std::vector<Vector_Placement> placements;
    float bounds[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // left, right, top, bottom in pixels
};

struct Vector_Frames {
    int32_t header = 0;                                         // kept
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f; // in pixels
    std::vector<Vector_Frame> frames;
};

// A bitmap item's embedded pixels as the data holds them (views into the data being read).
struct Vector_BitmapSource {
    int32_t format = -1;
    int32_t width = 0, height = 0;
    std::span<const uint8_t> data, alpha, palette;
};

// Everything the vector data holds, read and checked but with no texture made yet.
struct Vector_Parsed {
    int32_t version = 4;
    std::span<const uint8_t> jpeg_tables;
    std::vector<Vector_Item> items;
    std::vector<Vector_BitmapSource> bitmaps; // per item; format -1 for items without embedded pixels
    Vector_Frames frames;
    int32_t mask_width = 0, mask_height = 0;
    std::vector<std::span<const uint8_t>> masks; // run-length data
};

// Reads vector data. False, with what is wrong in `error`, for data that runs short, holds a
// count or length beyond what is left, an index that names nothing, or masks too large to make.
bool Vector_Parse(std::span<const uint8_t> data, Vector_Parsed* out, std::string* error);

// Truncation toward zero of a float from the data, kept inside the i32 range (NaN gives 0).
int32_t Vector_Truncate(float value);

// The gradient's colour at a ratio (clamped to 0..255); 0 without stops.
uint32_t Vector_GradientColour(const Vector_Fill& fill, int32_t ratio);
// The lookup texture's pixels: linear 256 x 1, radial 64 x 64; empty for another kind.
std::vector<uint32_t> Vector_GradientPixels(const Vector_Fill& fill, int32_t* width, int32_t* height);

// Decodes a bitmap item's pixels (0xAARRGGBB words, rows top-down) from its format: 0-2 JPEG
// (0 joined after the shared JPEG tables, 2 with a zlib-packed alpha plane), 3 PNG, 4 GIF, 5 and 8
// palette indices, 6, 7 and 9 raw red, green, blue, alpha. Empty (and nothing over-read) when the
// format is unknown or the pixels cannot be decoded: an alpha plane of the wrong size, a palette
// index past the palette, raw data shorter than the image.
std::vector<uint32_t> Vector_DecodeBitmap(const Vector_BitmapSource& source, std::span<const uint8_t> jpeg_tables,
                                          int32_t* width, int32_t* height);
