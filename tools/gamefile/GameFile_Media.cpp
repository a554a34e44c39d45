/*
 * Lays out the background and font chunks and registers them as sections of the writer.
 * Writer::Backgrounds and Writer::Fonts give AddSection a chunk name and a lambda that runs the
 * matching builder on a body and context. Each builder starts an offset list, then points a slot
 * at the body's end just before writing that record. Names are pointers obtained from the writer,
 * and images are references to page entries.
 */
#include "gamefile/GameFile_Media.h"
#include "gamefile/GameFile_Chunks.h"

namespace gamefile {

std::array<uint16_t, 256> DefaultCharacterTable() {
    std::array<uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint16_t>(i < 128 ? i : '?');
    return table;
}

void BuildBackgrounds(Blob& body, ChunkContext& context, const std::vector<BackgroundDef>& backgrounds) {
    Writer& writer = context.writer;
    size_t slots = BeginList(body, backgrounds.size());
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        const BackgroundDef& background = backgrounds[i];
        PointListSlot(body, context, slots, i);
        body.Pointer(writer.Text(background.name));
        body.U32(background.transparent ? 1 : 0);
        body.U32(background.smooth ? 1 : 0);
        body.U32(background.preload ? 1 : 0);
        body.Pointer(background.entry < 0 ? Ref::Null() : Ref::PageEntry(background.entry));
        // Outside version-2 mode the record ends here, after five words. In that mode the version
        // word follows even without a tile set, and only a tile set adds more.
        if (!writer.Version2Mode()) continue;
        body.U32(background.tileset ? 2 : 0);
        if (!background.tileset) continue;
        for (int32_t word : {background.tile_width, background.tile_height, background.border_x, background.border_y,
                             background.columns, background.frames_per_tile, background.tile_count, 0}) {
            body.I32(word);
        }
        body.U64(static_cast<uint64_t>(background.frame_length));
        // No separate length precedes the table, so it must hold tile_count x frames_per_tile
        // words: 3 tiles of 2 frames need 6.
        for (uint32_t frame : background.frames) body.U32(frame);
    }
}

void BuildFonts(Blob& body, ChunkContext& context, const std::vector<FontDef>& fonts,
                const std::array<uint16_t, 256>& characters) {
    Writer& writer = context.writer;
    size_t slots = BeginList(body, fonts.size());
    for (size_t i = 0; i < fonts.size(); ++i) {
        const FontDef& font = fonts[i];
        PointListSlot(body, context, slots, i);
        body.Pointer(writer.Text(font.name));
        body.Pointer(writer.Text(font.face));
        body.I32(font.size);
        body.U32(font.bold ? 1 : 0);
        body.U32(font.italic ? 1 : 0);
        // With the defaults, first 32, charset 1 and antialias 2 give 32 | 1 << 16 | 3 << 24 =
        // 0x03010020.
        body.U32(static_cast<uint32_t>(font.first) | static_cast<uint32_t>(font.charset) << 16 |
                 static_cast<uint32_t>(font.antialias + 1) << 24);
        body.U32(font.last);
        body.Pointer(font.entry < 0 ? Ref::Null() : Ref::PageEntry(font.entry));
        body.F32(font.scale_x);
        body.F32(font.scale_y);
        // The glyph records follow the record's own offset list.
        size_t glyphs = BeginList(body, font.glyphs.size());
        for (size_t g = 0; g < font.glyphs.size(); ++g) {
            PointListSlot(body, context, glyphs, g);
            const GlyphDef& glyph = font.glyphs[g];
            body.U16(glyph.character);
            for (int16_t field :
                 {glyph.x, glyph.y, glyph.width, glyph.height, glyph.shift, glyph.offset, glyph.kerning}) {
                // The cast keeps the bit pattern, so a negative offset such as -1 is stored as
                // 0xFFFF.
                body.U16(static_cast<uint16_t>(field));
            }
        }
    }
    // The character table is the chunk's last 512 bytes.
    for (uint16_t character : characters) body.U16(character);
}

int Writer::Backgrounds(const std::vector<BackgroundDef>& backgrounds) {
    // The lambda captures the list by value, so building the chunk does not depend on the caller's
    // vector staying alive or unchanged.
    return AddSection("BGND", [backgrounds](Blob& body, ChunkContext& c) { BuildBackgrounds(body, c, backgrounds); });
}

int Writer::Fonts(const std::vector<FontDef>& fonts, const std::array<uint16_t, 256>& characters) {
    return AddSection("FONT",
                      [fonts, characters](Blob& body, ChunkContext& c) { BuildFonts(body, c, fonts, characters); });
}

} // namespace gamefile
