/*
 * Serialises a vector sprite definition and offers small builders for such definitions.
 * EncodeVectorData walks the tree depth first: items with their subshapes, fills and meshes, then
 * frames with their placements, then masks. The helpers append to one shared Blob, so the order of
 * the calls is the file layout. The format version is handed down to the helpers whose fields
 * depend on it. Counts are taken from the vectors' sizes, while indices and ids are written as
 * given, without a range check.
 */
#include "gamefile/GameFile_Vector.h"

#include "gamefile/GameFile_Blob.h"

#include <cmath>
#include <utility>

namespace gamefile {

namespace {

// Shares the first word with the JPEG table length, which therefore has to stay below 2^31.
constexpr uint32_t kLongHeaderBit = 0x80000000u;

// Alpha moves from the top byte to the end: 0x80FF4020 is written as FF 40 20 80.
void Colour(Blob& out, uint32_t argb) {
    out.U8(static_cast<uint8_t>(argb >> 16));
    out.U8(static_cast<uint8_t>(argb >> 8));
    out.U8(static_cast<uint8_t>(argb));
    out.U8(static_cast<uint8_t>(argb >> 24));
}

void Matrix(Blob& out, const VectorMatrix& matrix) {
    for (float value : matrix) out.F32(value);
}

// Writes no count of its own; Mesh has already put it among its leading words.
void Points(Blob& out, const std::vector<VectorPoint>& points) {
    for (const VectorPoint& point : points) {
        out.F32(point.x);
        out.F32(point.y);
    }
}

template <size_t N>
void Indices(Blob& out, const std::vector<std::array<int32_t, N>>& groups) {
    for (const auto& group : groups)
        for (int32_t index : group) out.I32(index);
}

// The version matters only for gradients, which gain a page entry word from 8 on. A kind outside 1
// to 3 ends after its kind word.
void Fill(Blob& out, const VectorFillDef& fill, int32_t version) {
    out.I32(fill.kind);
    if (fill.kind == 1) {
        Colour(out, fill.colour);
    } else if (fill.kind == 2) {
        out.I32(fill.gradient_kind);
        if (version >= 8) out.I32(fill.page_entry);
        Matrix(out, fill.matrix);
        out.I32(static_cast<int32_t>(fill.stops.size()));
        for (const VectorStopDef& stop : fill.stops) {
            out.I32(stop.ratio);
            Colour(out, stop.colour);
        }
    } else if (fill.kind == 3) {
        out.I32(fill.bitmap_kind);
        out.I32(fill.bitmap_id);
        Matrix(out, fill.matrix);
    }
}

// All counts precede all arrays: 8 words before version 5, 10 at version 5 and 12 from version 6.
// The arrays must then follow in the same order as their counts.
void Mesh(Blob& out, const VectorMeshDef& mesh, int32_t version) {
    auto count = [](size_t n) { return static_cast<int32_t>(n); };
    for (int32_t word :
         {mesh.header, mesh.fill, mesh.line, count(mesh.fill_points.size()), count(mesh.index_pairs.size()),
          count(mesh.fill_triangles.size()), count(mesh.stroke_points.size()), count(mesh.stroke_triangles.size())})
        out.I32(word);
    // Each flag guards both the counts and the matching arrays further down; testing them
    // differently would shift everything after the mesh.
    const bool fill_edges = version >= 5, stroke_edges = version >= 6;
    if (fill_edges) {
        out.I32(count(mesh.fill_edges.size()));
        out.I32(count(mesh.fill_offsets.size()));
    }
    if (stroke_edges) {
        out.I32(count(mesh.stroke_edges.size()));
        out.I32(count(mesh.stroke_offsets.size()));
    }
    Points(out, mesh.fill_points);
    Indices(out, mesh.index_pairs);
    Indices(out, mesh.fill_triangles);
    Points(out, mesh.stroke_points);
    Indices(out, mesh.stroke_triangles);
    if (fill_edges) {
        Indices(out, mesh.fill_edges);
        Points(out, mesh.fill_offsets);
    }
    if (stroke_edges) {
        Indices(out, mesh.stroke_edges);
        Points(out, mesh.stroke_offsets);
    }
}

// Types other than 1 and 2 consist of just the type and id words.
void Item(Blob& out, const VectorItemDef& item, int32_t version) {
    out.I32(item.type);
    out.I32(item.id);
    if (item.type == 1) {
        for (float bound : item.bounds) out.F32(bound);
        out.I32(static_cast<int32_t>(item.subshapes.size()));
        for (const VectorSubshapeDef& subshape : item.subshapes) {
            // The three counts come together, ahead of the fills, colours and meshes they
            // describe.
            out.I32(static_cast<int32_t>(subshape.fills.size()));
            out.I32(static_cast<int32_t>(subshape.line_colours.size()));
            out.I32(static_cast<int32_t>(subshape.meshes.size()));
            for (const VectorFillDef& fill : subshape.fills) Fill(out, fill, version);
            for (uint32_t colour : subshape.line_colours) Colour(out, colour);
            for (const VectorMeshDef& mesh : subshape.meshes) Mesh(out, mesh, version);
        }
    } else if (item.type == 2) {
        out.I32(item.format);
        out.I32(item.width);
        out.I32(item.height);
        // From version 8 on the page entry stands in for the pixel blocks, so data, alpha and
        // palette are dropped even when filled. The record already ends on a whole word here, so
        // the padding below is not needed.
        if (version >= 8) {
            out.I32(item.page_entry);
            return;
        }
        out.I32(static_cast<int32_t>(item.data.size()));
        out.I32(static_cast<int32_t>(item.alpha.size()));
        out.I32(static_cast<int32_t>(item.palette.size()));
        // The blocks lie back to back with padding only after the last: lengths 5, 2 and 0 give 7
        // bytes, then one of padding if the first began on a multiple of 4.
        out.Raw(item.data);
        out.Raw(item.alpha);
        out.Raw(item.palette);
        out.Align(4);
    }
}

// Has the same size in every version: 4 + 4 + 4 + 4 + 9 = 25 words, or 100 bytes.
void Placement(Blob& out, const VectorPlacementDef& placement) {
    for (int32_t word : {placement.draw, placement.item, placement.depth, placement.clip_depth}) out.I32(word);
    for (int32_t value : placement.multiply) out.I32(value);
    for (int32_t value : placement.add) out.I32(value);
    for (float bound : placement.bounds) out.F32(bound);
    Matrix(out, placement.matrix);
}

} // namespace

std::vector<uint8_t> EncodeVectorData(const VectorDef& vector) {
    Blob out;
    const uint32_t tables = static_cast<uint32_t>(vector.jpeg_tables.size());
    // Version 4 is implied by a clear top bit and is not written; any other version follows in a
    // word of its own.
    if (vector.version == 4) {
        out.U32(tables);
    } else {
        out.U32(tables | kLongHeaderBit);
        out.I32(vector.version);
    }
    out.Raw(vector.jpeg_tables);
    out.Align(4);
    out.I32(static_cast<int32_t>(vector.items.size()));
    for (const VectorItemDef& item : vector.items) Item(out, item, vector.version);

    out.I32(vector.frames_header);
    out.I32(static_cast<int32_t>(vector.frames.size()));
    for (float bound : vector.bounds) out.F32(bound);
    // The mask count and size stand before the frames, although the masks themselves come after
    // them.
    out.I32(static_cast<int32_t>(vector.masks.size()));
    out.I32(vector.mask_width);
    out.I32(vector.mask_height);
    for (const VectorFrameDef& frame : vector.frames) {
        out.I32(static_cast<int32_t>(frame.placements.size()));
        for (float bound : frame.bounds) out.F32(bound);
        for (const VectorPlacementDef& placement : frame.placements) Placement(out, placement);
    }
    for (const std::vector<uint8_t>& mask : vector.masks) {
        // The length is that of the run bytes without the padding, so a 5-byte mask is stored as
        // 5, its bytes and then the padding.
        out.I32(static_cast<int32_t>(mask.size()));
        out.Raw(mask);
        out.Align(4);
    }
    return out.Bytes();
}

// Runs stop at 128 because 7 bits hold length - 1. For example, 130 solid pixels give 0xFF (128)
// and 0x81 (2). Rows are not told apart, so a run may cross from one into the next. No pixels give
// no bytes.
std::vector<uint8_t> VectorRunLengthMask(const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> runs;
    size_t at = 0;
    while (at < pixels.size()) {
        const bool solid = pixels[at] != 0;
        size_t length = 1;
        while (length < 128 && at + length < pixels.size() && (pixels[at + length] != 0) == solid) ++length;
        runs.push_back(static_cast<uint8_t>((solid ? 0x80u : 0u) | (length - 1)));
        at += length;
    }
    return runs;
}

VectorMeshDef VectorRectangleMesh(float left, float top, float right, float bottom) {
    VectorMeshDef mesh;
    // The triangles and edges index these corners, and fill_offsets has one entry per corner in
    // the same order, so all four lists depend on this sequence.
    mesh.fill_points = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    mesh.fill_triangles = {{0, 1, 2}, {0, 2, 3}};
    mesh.fill_edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    // Mitred corners: each edge's fringe is one unit wide along its whole length.
    mesh.fill_offsets = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    return mesh;
}

// The outline points take indices 0 to sides - 1 and the centre is added last, so its index is
// `sides`. With 4 sides the final triangle is {4, 3, 0} and the final edge {3, 0}, the modulo
// closing the outline.
VectorMeshDef VectorPolygonMesh(float cx, float cy, float radius, int32_t sides) {
    VectorMeshDef mesh;
    for (int32_t i = 0; i < sides; ++i) {
        const double angle = 2.0 * 3.14159265358979323846 * i / sides;
        const auto c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
        mesh.fill_points.push_back({cx + radius * c, cy + radius * s});
        mesh.fill_offsets.push_back({c, s});
        mesh.fill_triangles.push_back({sides, i, (i + 1) % sides});
        mesh.fill_edges.push_back({i, (i + 1) % sides});
    }
    mesh.fill_points.push_back({cx, cy});
    // Keeps one offset per point; no edge refers to the centre, so it gets a zero offset.
    mesh.fill_offsets.push_back({0, 0});
    return mesh;
}

// The subshape's only fill has index 0, the default of VectorMeshDef::fill; a mesh with another
// fill index would not match it.
VectorItemDef VectorShapeItem(int32_t id, const VectorFillDef& fill, const VectorMeshDef& mesh) {
    VectorItemDef item;
    item.type = 1;
    item.id = id;
    VectorSubshapeDef subshape;
    subshape.fills = {fill};
    subshape.meshes = {mesh};
    item.subshapes = {subshape};
    return item;
}

VectorFillDef VectorSolidFill(uint32_t colour) {
    VectorFillDef fill;
    fill.kind = 1;
    fill.colour = colour;
    return fill;
}

VectorFillDef VectorGradientFill(int32_t kind, std::vector<VectorStopDef> stops, const VectorMatrix& matrix,
                                 int32_t page_entry) {
    VectorFillDef fill;
    fill.kind = 2;
    fill.gradient_kind = kind;
    fill.stops = std::move(stops);
    fill.matrix = matrix;
    fill.page_entry = page_entry;
    return fill;
}

// The shifts sit in m2 and m5, the constant terms of the two rows: with (10, 20) the point (3, 4)
// maps to (13, 24).
VectorMatrix VectorTranslation(float x, float y) {
    return {1, 0, x, 0, 1, y, 0, 0, 1};
}

} // namespace gamefile
