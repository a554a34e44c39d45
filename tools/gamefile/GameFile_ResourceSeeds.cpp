// Writes the seed corpora of the background and font chunk fuzz targets. Those targets take their
// input as both the game file image and the chunk body, so each seed is a chunk body laid out at
// offset 0 with every offset pointing inside it (the background seeds start with the byte that
// chooses version-2 mode).
//
//     resource_fuzz_seeds <corpus folder>
// writes <folder>/font_chunk and <folder>/background_chunk.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A chunk body under construction with its words patched once the layout is known.
struct Body {
    std::vector<uint8_t> bytes;
    size_t Size() const { return bytes.size(); }
    void U16(uint16_t value) {
        bytes.push_back(uint8_t(value));
        bytes.push_back(uint8_t(value >> 8));
    }
    void U32(uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
    }
    void F32(float value) {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        U32(word);
    }
    void Text(const std::string& text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    void Align(size_t alignment) {
        while (bytes.size() % alignment) bytes.push_back(0);
    }
    void Set(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    }
    // A 22-byte page entry of a w x h image at (x, y) of page 0.
    void PageEntry(int16_t x, int16_t y, int16_t w, int16_t h) {
        for (int16_t field : {x, y, w, h, int16_t(0), int16_t(0), w, h, w, h, int16_t(0)}) U16(uint16_t(field));
    }
};

struct Glyph {
    uint16_t character;
    int16_t x, y, width, height, shift, offset;
};

// A font chunk: `fonts` records of the same glyphs, an empty slot, and the character table.
std::vector<uint8_t> FontChunk(int fonts, const std::vector<Glyph>& glyphs, float scale) {
    Body body;
    body.U32(uint32_t(fonts + 1));
    const size_t slots = body.Size();
    for (int i = 0; i <= fonts; ++i) body.U32(0);
    body.Align(2);
    const size_t entry = body.Size();
    body.PageEntry(0, 0, 64, 32);
    const size_t name = body.Size();
    body.Text("fnt_seed");
    const size_t face = body.Size();
    body.Text("Seed Face");
    body.Align(4);
    for (int f = 0; f < fonts; ++f) {
        body.Set(slots + 4 * size_t(f), uint32_t(body.Size()));
        const size_t record = body.Size();
        body.U32(uint32_t(name));
        body.U32(uint32_t(face));
        for (uint32_t word : {12u, uint32_t(f & 1), 0u, 32u | (1u << 16) | (3u << 24), 127u}) body.U32(word);
        body.U32(uint32_t(entry));
        body.F32(scale);
        body.F32(scale);
        body.U32(uint32_t(glyphs.size()));
        const size_t offsets = body.Size();
        for (size_t g = 0; g < glyphs.size(); ++g) body.U32(0);
        for (size_t g = 0; g < glyphs.size(); ++g) {
            body.Set(offsets + 4 * g, uint32_t(body.Size()));
            const Glyph& glyph = glyphs[g];
            body.U16(glyph.character);
            for (int16_t field : {glyph.x, glyph.y, glyph.width, glyph.height, glyph.shift, glyph.offset, int16_t(0)})
                body.U16(uint16_t(field));
        }
        (void)record;
    }
    for (uint32_t c = 0; c < 256; ++c) body.U16(uint16_t(c < 128 ? c : '?'));
    return body.bytes;
}

// A background chunk behind its mode byte: two records and an empty slot; in version-2 mode the
// first carries a tile set.
std::vector<uint8_t> BackgroundChunk(bool version2) {
    Body body;
    body.U32(3);
    const size_t slots = body.Size();
    for (int i = 0; i < 3; ++i) body.U32(0);
    const size_t entry = body.Size();
    body.PageEntry(2, 2, 16, 8);
    const size_t name = body.Size();
    body.Text("bg_seed");
    body.Align(4);
    for (int b = 0; b < 2; ++b) {
        body.Set(slots + 4 * size_t(b), uint32_t(body.Size()));
        body.U32(uint32_t(name));
        body.U32(uint32_t(b));
        body.U32(0);
        body.U32(1);
        body.U32(b == 0 ? uint32_t(entry) : 0u);
        if (!version2) continue;
        body.U32(b == 0 ? 2u : 1u); // tile-set data version
        if (b != 0) continue;
        for (uint32_t word : {8u, 4u, 1u, 1u, 2u, 2u, 3u, 0u}) body.U32(word); // sizes, 2 frames, 3 tiles
        body.U32(16000);
        body.U32(0); // frame length, 64 bits
        for (uint32_t frame : {0u, 1u, 2u, 3u, 4u, 5u}) body.U32(frame);
    }
    std::vector<uint8_t> seed{uint8_t(version2 ? 1 : 0)};
    seed.insert(seed.end(), body.bytes.begin(), body.bytes.end());
    return seed;
}

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::error_code error;
    std::filesystem::create_directories(root / "font_chunk", error);
    std::filesystem::create_directories(root / "background_chunk", error);
    const std::vector<Glyph> ascii = {{' ', 0, 0, 1, 1, 4, 0},
                                      {'A', 1, 0, 7, 9, 8, 0},
                                      {'B', 9, 0, 7, 9, 8, 1},
                                      {'g', 17, 0, 6, 11, 7, 0},
                                      {0x25AF, 24, 0, 6, 9, 7, 1}};
    bool ok = Write(root / "font_chunk" / "one_font", FontChunk(1, ascii, 1.0f));
    ok = Write(root / "font_chunk" / "two_fonts_scaled", FontChunk(2, ascii, 2.0f)) && ok;
    ok = Write(root / "font_chunk" / "no_glyphs", FontChunk(1, {}, 1.0f)) && ok;
    ok = Write(root / "background_chunk" / "version1", BackgroundChunk(false)) && ok;
    ok = Write(root / "background_chunk" / "version2_tiles", BackgroundChunk(true)) && ok;
    return ok ? 0 : 1;
}
