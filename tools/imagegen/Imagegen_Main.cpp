// imagegen <output.cpp>: draws the compiled-in images and writes the image table as C++ data.
//
// Table layout (little-endian): u32 image count; per image {u32 size, u32 offset from the
// table's start}; the images themselves from offset 0x100, back to back. Image 0 is a spare
// opaque square, images 1 to 14 the particle shapes in pt_shape_ order, image 15 the debug
// font; every one is a DXT5 DDS file. The debug font's glyph table is written beside it.
#include "Imagegen_Dxt5.h"
#include "Imagegen_Font.h"
#include "Imagegen_Shapes.h"

#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t kImagesStart = 0x100;

void Put32(std::vector<uint8_t>* out, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*out)[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> BuildTable(const std::vector<std::vector<uint8_t>>& images) {
    std::vector<uint8_t> table(kImagesStart, 0);
    Put32(&table, 0, static_cast<uint32_t>(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        Put32(&table, 4 + i * 8, static_cast<uint32_t>(images[i].size()));
        Put32(&table, 8 + i * 8, static_cast<uint32_t>(table.size()));
        table.insert(table.end(), images[i].begin(), images[i].end());
    }
    return table;
}

bool WriteSource(const char* path, const std::vector<uint8_t>& table, const FontGlyphTable& glyphs) {
    FILE* file = std::fopen(path, "w");
    if (!file) {
        std::fprintf(stderr, "imagegen: cannot write %s\n", path);
        return false;
    }
    std::fprintf(file, "// Written by tools/imagegen at build time; edit the generator, not this file.\n");
    std::fprintf(file, "#include \"gfx/Image_Table.h\"\n\n");
    std::fprintf(file, "alignas(16) const uint8_t GR_BuiltinImages_Table[%zu] = {\n", table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        std::fprintf(file, "0x%02x,%s", table[i], (i % 24 == 23) ? "\n" : "");
    }
    std::fprintf(file, "\n};\n\nconst uint32_t GR_BuiltinImages_TableSize = %zu;\n\n", table.size());
    std::fprintf(file, "const uint8_t GR_BuiltinImages_DebugFontGlyphs[%d][4] = {\n", kFontGlyphCount);
    for (const auto& g : glyphs) std::fprintf(file, "{%u, %u, %u, %u},\n", g[0], g[1], g[2], g[3]);
    std::fprintf(file, "};\n");
    const bool ok = std::ferror(file) == 0;
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: imagegen <output.cpp>\n");
        return 1;
    }
    std::vector<std::vector<uint8_t>> images;
    images.push_back(EncodeDdsDxt5(DrawSpareImage()));
    for (int shape = 0; shape < kShapeCount; ++shape) images.push_back(EncodeDdsDxt5(DrawParticleShape(shape)));
    FontGlyphTable glyphs{};
    images.push_back(EncodeDdsDxt5(DrawDebugFont(&glyphs)));
    return WriteSource(argv[1], BuildTable(images), glyphs) ? 0 : 1;
}
