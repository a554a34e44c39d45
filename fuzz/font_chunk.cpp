// cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_font_chunk && build/fuzz/fuzz/fuzz_font_chunk
// -max_total_time=300
//
// Feeds arbitrary bytes to the "FONT" chunk reader: the input is both the game file image and the
// chunk body. Every font that loads is then measured and asked for its glyphs, its fallback glyph
// and its character table entries, so that a record whose counts were not checked shows up as a
// read past the input.
#include "resources/Font_Main.h"
#include "support/Chunk_Input_Fixture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that any read past the input is a read past the allocation.
    std::vector<uint8_t> file(data, data + size);
    const ChunkInput input = Chunk_InputOver(file, "FONT", 0, file.size());
    std::string error;
    if (Font_LoadChunk(input, &error)) {
        static const uint16_t text[] = {'A', 'g', ' ', 0x25AF, 0xFFFF, 0x100, 0};
        for (int32_t i = 0; i < Font_Count(); ++i) {
            CFontVT* font = Font_Data(i);
            if (!font) continue;
            (void)Font_GetName(i);
            (void)font->TextWidth(text);
            (void)font->TextHeight(text);
            for (uint16_t c : {uint16_t(0), uint16_t(32), uint16_t('M'), uint16_t(0x25AF), uint16_t(0xFFFF)})
                (void)font->GlyphShift(c);
            (void)font->GetTexture();
            (void)Font_Find(font->GetName());
        }
        for (int32_t index : {-1, 0, 65, 255, 256}) (void)Font_TableCharacter(index);
    }
    Font_DeleteAll();
    return 0;
}
