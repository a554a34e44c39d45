// The vector data encoder: the whole content of a vector sprite file (".zos") and the data of a
// kind-1 "SPRT" record after its version word and page-entry list.
//
// Layout (32-bit little-endian words, IEEE floats): a header word (the JPEG table length, with the
// top bit set and the format version following when the version is not 4), the tables padded to
// 4, the items, the frames header and frames, then the masks. Shapes hold triangles already cut;
// coordinates are in twentieths of a pixel; colours are written red, green, blue, alpha.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace gamefile {

struct VectorPoint {
    float x = 0.0f, y = 0.0f;
};

// 3 x 3 rows m0..m8: (x, y) -> (m0 x + m1 y + m2, m3 x + m4 y + m5).
using VectorMatrix = std::array<float, 9>;
constexpr VectorMatrix kVectorIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct VectorStopDef {
    int32_t ratio = 0;
    uint32_t colour = 0; // 0xAARRGGBB
};

struct VectorFillDef {
    int32_t kind = 1;              // 1 solid, 2 gradient, 3 bitmap; others are written as a bare kind
    uint32_t colour = 0xFFFFFFFFu; // solid, 0xAARRGGBB
    int32_t gradient_kind = 0;     // 0 linear, 1 radial
    int32_t page_entry = -1;       // written from version 8 on
    std::vector<VectorStopDef> stops;
    int32_t bitmap_kind = 0;
    int32_t bitmap_id = 0;
    VectorMatrix matrix = kVectorIdentity;
};

struct VectorMeshDef {
    int32_t header = 0;
    int32_t fill = 0;  // fill index, -1 none
    int32_t line = -1; // line colour index, -1 none
    std::vector<VectorPoint> fill_points;
    std::vector<std::array<int32_t, 2>> index_pairs;
    std::vector<std::array<int32_t, 3>> fill_triangles;
    std::vector<VectorPoint> stroke_points;
    std::vector<std::array<int32_t, 3>> stroke_triangles;
    // Written from version 5 (fill) and 6 (stroke) on.
    std::vector<std::array<int32_t, 2>> fill_edges;
    std::vector<VectorPoint> fill_offsets;
    std::vector<std::array<int32_t, 2>> stroke_edges;
    std::vector<VectorPoint> stroke_offsets;
};

struct VectorSubshapeDef {
    std::vector<VectorFillDef> fills;
    std::vector<uint32_t> line_colours; // 0xAARRGGBB
    std::vector<VectorMeshDef> meshes;
};

struct VectorItemDef {
    int32_t type = 1; // 1 shape, 2 bitmap, others empty
    int32_t id = 0;
    // Shape.
    std::array<float, 4> bounds = {0, 0, 0, 0};
    std::vector<VectorSubshapeDef> subshapes;
    // Bitmap: format 0..9, size; a page entry from version 8 on, else the three blocks.
    int32_t format = 6;
    int32_t width = 0, height = 0;
    int32_t page_entry = -1;
    std::vector<uint8_t> data, alpha, palette;
};

struct VectorPlacementDef {
    int32_t draw = 1;
    int32_t item = 0;
    int32_t depth = 1;
    int32_t clip_depth = 0;
    std::array<int32_t, 4> multiply = {256, 256, 256, 256}; // red, green, blue, alpha
    std::array<int32_t, 4> add = {0, 0, 0, 0};              // red, green, blue, alpha
    std::array<float, 4> bounds = {0, 0, 0, 0};             // left, right, top, bottom in twentieths
    VectorMatrix matrix = kVectorIdentity;
};

struct VectorFrameDef {
    std::array<float, 4> bounds = {0, 0, 0, 0}; // left, right, top, bottom in twentieths
    std::vector<VectorPlacementDef> placements;
};

struct VectorDef {
    int32_t version = 6;
    std::vector<uint8_t> jpeg_tables;
    std::vector<VectorItemDef> items;
    int32_t frames_header = 0;
    std::array<float, 4> bounds = {0, 0, 0, 0}; // left, right, top, bottom in twentieths
    std::vector<VectorFrameDef> frames;
    int32_t mask_width = 0, mask_height = 0;
    std::vector<std::vector<uint8_t>> masks; // run-length bytes each (VectorRunLengthMask)
};

std::vector<uint8_t> EncodeVectorData(const VectorDef& vector);

// A mask of width x height bytes (non-zero solid) as runs: per byte, bit 7 the value and the low
// 7 bits the run length minus 1.
std::vector<uint8_t> VectorRunLengthMask(const std::vector<uint8_t>& pixels);

// Shapes for tests, seeds and benchmarks, in twentieths of a pixel, filled by fill 0, with fringe
// edges and outward offsets (unit length) along their outlines.
// A rectangle: 4 points, 2 triangles, 4 edges.
VectorMeshDef VectorRectangleMesh(float left, float top, float right, float bottom);
// A regular polygon of `sides` points about (cx, cy) with its centre as an extra point: `sides`
// triangles and edges.
VectorMeshDef VectorPolygonMesh(float cx, float cy, float radius, int32_t sides);
// A shape item of one subshape with one fill and one mesh.
VectorItemDef VectorShapeItem(int32_t id, const VectorFillDef& fill, const VectorMeshDef& mesh);
// A solid fill of 0xAARRGGBB.
VectorFillDef VectorSolidFill(uint32_t colour);
// A gradient fill (kind 0 linear, 1 radial) of the stops; `matrix` maps shape units into the
// gradient square -16384..16384; a page entry is written from version 8 on.
VectorFillDef VectorGradientFill(int32_t kind, std::vector<VectorStopDef> stops,
                                 const VectorMatrix& matrix = kVectorIdentity, int32_t page_entry = -1);
// A matrix translating by (x, y) twentieths.
VectorMatrix VectorTranslation(float x, float y);

} // namespace gamefile
