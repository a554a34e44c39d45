// Writes the seed corpus of the vector data fuzz target (fuzz/vector_data.cpp): vector data of
// the format versions 4 to 8 with every fill kind, bitmap items in the embedded formats, clipping
// placements, several frames and masks, each as a vector sprite file (first byte 0) and as the
// kind data of a kind-1 "SPRT" record (first byte 1 and 3: version-1 and version-2 mode).
//
//     vector_fuzz_seeds <folder>
#include "gamefile/GameFile_Vector.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

gamefile::VectorFillDef Gradient(int32_t kind, int32_t page_entry) {
    return gamefile::VectorGradientFill(kind, {{0, 0xFF000000u}, {128, 0x80FF0000u}, {255, 0xFFFFFFFFu}},
                                        {54.6f, 0, -8192, 0, 54.6f, -8192, 0, 0, 1}, page_entry);
}

gamefile::VectorDef Seed(int32_t version) {
    gamefile::VectorDef vector;
    vector.version = version;
    // 0: a bitmap (embedded raw pixels, or a page entry from version 8 on).
    gamefile::VectorItemDef bitmap;
    bitmap.type = 2;
    bitmap.id = 1;
    bitmap.format = 6;
    bitmap.width = bitmap.height = 2;
    bitmap.data = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    bitmap.page_entry = 0;
    vector.items.push_back(bitmap);
    // 1: a palette bitmap.
    gamefile::VectorItemDef palette = bitmap;
    palette.id = 2;
    palette.format = 5;
    palette.data = {0, 1, 0, 0, 1, 0, 0, 0};
    palette.palette = {255, 255, 0, 255, 0, 0, 0, 0};
    vector.items.push_back(palette);
    // 2: a square with solid, gradient and bitmap fills in three meshes and a stroke.
    gamefile::VectorItemDef shape = gamefile::VectorShapeItem(10, gamefile::VectorSolidFill(0xFFFF8000u),
                                                              gamefile::VectorRectangleMesh(0, 0, 200, 200));
    gamefile::VectorSubshapeDef& subshape = shape.subshapes[0];
    subshape.fills.push_back(Gradient(0, -1));
    subshape.fills.push_back(Gradient(1, 0));
    gamefile::VectorFillDef pattern;
    pattern.kind = 3;
    pattern.bitmap_kind = 0;
    pattern.bitmap_id = 1;
    pattern.matrix = {0.1f, 0, 0, 0, 0.1f, 0, 0, 0, 1};
    subshape.fills.push_back(pattern);
    subshape.line_colours = {0xFF000000u};
    for (int32_t fill = 1; fill <= 3; ++fill) {
        gamefile::VectorMeshDef mesh = gamefile::VectorRectangleMesh(float(fill) * 40, 0, float(fill) * 40 + 30, 30);
        mesh.fill = fill;
        subshape.meshes.push_back(mesh);
    }
    gamefile::VectorMeshDef& stroked = subshape.meshes[0];
    stroked.line = 0;
    stroked.stroke_points = {{0, 0}, {200, 0}, {200, 4}, {0, 4}};
    stroked.stroke_triangles = {{0, 1, 2}, {0, 2, 3}};
    stroked.stroke_edges = {{0, 1}, {2, 3}};
    stroked.stroke_offsets = {{0, -1}, {0, -1}, {0, 1}, {0, 1}};
    vector.items.push_back(shape);
    // 3: a disc used as a clip; 4: an unknown item type.
    vector.items.push_back(gamefile::VectorShapeItem(11, gamefile::VectorSolidFill(0xFFFFFFFFu),
                                                     gamefile::VectorPolygonMesh(100, 100, 80, 12)));
    gamefile::VectorItemDef unknown;
    unknown.type = 9;
    unknown.id = 12;
    vector.items.push_back(unknown);

    vector.bounds = {0, 400, 0, 300};
    gamefile::VectorPlacementDef clip;
    clip.item = 3;
    clip.depth = 1;
    clip.clip_depth = 3;
    gamefile::VectorPlacementDef inside;
    inside.item = 2;
    inside.depth = 2;
    inside.multiply = {200, 256, 300, 256};
    inside.add = {10, 0, -10, 0};
    inside.matrix = gamefile::VectorTranslation(20, 40);
    gamefile::VectorPlacementDef after = inside;
    after.depth = 4;
    vector.frames.push_back({{0, 400, 0, 300}, {clip, inside, after}});
    vector.frames.push_back({{0, 200, 0, 200}, {inside}});
    vector.mask_width = 8;
    vector.mask_height = 4;
    std::vector<uint8_t> solid(32, 0);
    for (int32_t i = 8; i < 24; ++i) solid[size_t(i)] = 1;
    vector.masks = {gamefile::VectorRunLengthMask(solid), gamefile::VectorRunLengthMask(std::vector<uint8_t>(32, 1))};
    return vector;
}

// The kind data of a kind-1 record: the version word, from version 8 on one page entry (at offset
// 8 of the record chunk the fuzz target makes), then the vector data.
std::vector<uint8_t> RecordKindData(const gamefile::VectorDef& vector) {
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t word) {
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(word >> shift));
    };
    put(static_cast<uint32_t>(vector.version));
    if (vector.version >= 8) {
        put(1);
        put(8);
    }
    const std::vector<uint8_t> data = gamefile::EncodeVectorData(vector);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

bool Save(const std::string& folder, const std::string& name, uint8_t form, const std::vector<uint8_t>& bytes) {
    const std::string path = folder + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fputc(form, file) != EOF && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vector_fuzz_seeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    for (int32_t version : {4, 5, 6, 8}) {
        const gamefile::VectorDef vector = Seed(version);
        const std::string v = std::to_string(version);
        ok = Save(folder, "zos_v" + v, 0, gamefile::EncodeVectorData(vector)) && ok;
        ok = Save(folder, "sprt_v" + v, 1, RecordKindData(vector)) && ok;
        ok = Save(folder, "sprt2_v" + v, 3, RecordKindData(vector)) && ok;
    }
    // Shared JPEG tables in the long header.
    gamefile::VectorDef tables = Seed(6);
    tables.jpeg_tables = {0xFF, 0xD8, 0xFF, 0xD9};
    ok = Save(folder, "zos_tables", 0, gamefile::EncodeVectorData(tables)) && ok;
    if (!ok) std::fprintf(stderr, "vector_fuzz_seeds: could not write every seed into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
