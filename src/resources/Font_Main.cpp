// The font table, the FONT chunk reader and the ways fonts are added at run time.
#include "resources/Font_Main.h"

#include "core/Asset_Table.h"
#include "core/Support_Utf8.h"
#include "gamefile/Chunk_Input.h"
#include "gfx/GR_TPage.h"
#include "gfx/Gfx_Hooks.h"
#include "resources/Font_FreeType.h"
#include "resources/Sprite_Main.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kNewFont[] = "__newfont%d";
// Eleven 32-bit words. The last is the glyph count, so the glyph list begins at byte 40 and its
// offsets follow the record.
constexpr size_t kRecordBytes = 44;
// 256 characters of two bytes each.
constexpr size_t kCharacterTableBytes = 512;

// A name shared by several fonts answers the first of them.
AssetTable<CFontVT> g_Fonts(AssetNameOrder::First);

// Until a FONT chunk gives one, each index stands for itself.
struct CharacterTable {
    uint16_t characters[256];
    CharacterTable() { Reset(); }
    void Reset() {
        for (int i = 0; i < 256; ++i) characters[i] = uint16_t(i);
    }
};
CharacterTable g_CharacterTable;

// A negative index marks an error of the chunk as a whole and leaves out the font's number.
std::string FontChunkError(int32_t index, const std::string& what) {
    return index < 0 ? what : "font " + std::to_string(index) + ": " + what;
}

// Reads and checks one record at an image offset.
bool ReadRecord(const GameImage& chunk, uint32_t offset, SFontRecord* record, const char** name, std::string* error) {
    // All eleven words are read before any is used, so a record cut short fails here.
    uint32_t words[11];
    for (size_t i = 0; i < 11; ++i) {
        if (!chunk.U32(uint64_t(offset) + i * 4, &words[i])) {
            *error = "record at " + std::to_string(offset) + " runs past the chunk";
            return false;
        }
    }
    if (!chunk.Text(words[0], name) || !chunk.Text(words[1], &record->fontName)) {
        *error = "a name offset does not name a text in the game file";
        return false;
    }
    record->size = int32_t(words[2]);
    record->bold = words[3] != 0;
    record->italic = words[4] != 0;
    record->range = words[5];
    record->last = words[6];
    // Offset 0 means the font has no page entry, which is allowed; any other offset must lead to
    // an entry or the record is refused.
    record->entry = words[7] != 0 ? GR_PageEntry_InImage(chunk.Data(), chunk.Size(), words[7]) : nullptr;
    if (words[7] != 0 && !record->entry) {
        *error = "page entry offset " + std::to_string(words[7]) + " does not hold an entry";
        return false;
    }
    // Bytes 32 to 39 are words 8 and 9, which were read above, so the results of these two reads
    // need no test.
    chunk.F32(uint64_t(offset) + 32, &record->scaleX);
    chunk.F32(uint64_t(offset) + 36, &record->scaleY);
    // The glyph list: the count (word 10), then the glyph offsets.
    std::vector<uint32_t> glyphs;
    if (!chunk.List(uint64_t(offset) + kRecordBytes - 4, &glyphs, error)) {
        *error = "glyphs: " + *error;
        return false;
    }
    record->glyphs.clear();
    record->glyphs.reserve(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i] == 0) continue; // no glyph: it takes no place in the table
        const uint8_t* bytes = nullptr;
        if (!chunk.Block(glyphs[i], sizeof(SGlyph), &bytes)) {
            *error = "glyph " + std::to_string(i) + " runs past the chunk";
            return false;
        }
        SGlyph glyph;
        // Copied out byte by byte, so the glyph's offset need not be aligned.
        std::memcpy(&glyph, bytes, sizeof glyph);
        record->glyphs.push_back(glyph);
    }
    return true;
}

// A new font from sprite frames and a UTF-8 text.
std::unique_ptr<CFontVT> SpriteFont(int32_t sprite, const char* text, bool proportional, int32_t separation) {
    auto font = std::make_unique<CFontVT>();
    font->CreateFromSprite(sprite, text, proportional, separation);
    return font;
}

// UTF-8 text of one character per frame of a sprite, character i from `character(i)`. Characters
// are 16-bit, so no font can use more frames than there are characters.
template <typename Character>
std::string FrameCharacters(int32_t sprite, Character character) {
    const CSprite* data = Sprite_Data(sprite);
    // A missing sprite counts as no frames and gives an empty text.
    const int32_t frames = data ? std::min(data->frame_count, 0x10000) : 0;
    // A 16-bit character takes at most three bytes in UTF-8, so ten frames get a buffer of 31
    // bytes. The text is cut to the bytes really written once the loop is done.
    std::string text(size_t(std::max(frames, 0)) * 3 + 1, '\0');
    char* cursor = text.data();
    for (int32_t i = 0; i < frames; ++i) UTF8_Encode(&cursor, character(i));
    text.resize(size_t(cursor - text.data()));
    return text;
}

GR_TextFont* TextFontData(int32_t index) {
    return Font_Data(index);
}

// The new font is handed over as a plain pointer and is not entered in g_Fonts, so clearing the
// table does not delete it.
GR_TextFont* TextDefaultFont(const uint8_t (*glyphs)[4], int32_t first, int32_t last, int32_t texture) {
    auto* font = new CFontVT;
    font->CreateDefault(glyphs, first, last, texture);
    return font;
}

} // namespace

// Starts from the hooks already set and replaces only the text font part, so the other graphics
// hooks survive. Calling it again does no harm.
void Font_InstallTextHooks() {
    STextFontHooks hooks;
    hooks.fontData = TextFontData;
    hooks.createDefault = TextDefaultFont;
    GfxHooks gfx = Gfx_Hooks();
    gfx.textFonts = hooks;
    Gfx_SetHooks(gfx);
}

void Font_Init() {
    // The fonts go before the library that made their faces.
    g_Fonts.Clear();
    // Drops a table that an earlier chunk left behind.
    g_CharacterTable.Reset();
    FontFreeType_Start();
    Font_InstallTextHooks();
}

// Replaces the whole font table. The old fonts go before anything is read, so after any failure
// the table is empty, and `error` says why if the caller gave one.
bool Font_LoadChunk(const ChunkInput& input, std::string* error) {
    std::string ignored;
    // A caller without interest in the text gets a local one, so the code below can write to
    // `error` without testing it.
    if (!error) error = &ignored;
    g_Fonts.Clear();
    GameImage chunk;
    std::vector<uint32_t> offsets;
    if (!Chunk_Body(input, &chunk, error) || !chunk.List(&offsets, error)) return false;
    // The character table takes the chunk's last 512 bytes, after the offsets.
    if (input.chunk.length < 4 + offsets.size() * 4 + kCharacterTableBytes) {
        *error = FontChunkError(-1, "too short for its character table");
        return false;
    }
    // The test above leaves room for this table: three fonts need at least 4 + 12 + 512 = 528
    // bytes for the count, the offsets and the table.
    const uint8_t* table = nullptr;
    chunk.Block(chunk.End() - kCharacterTableBytes, kCharacterTableBytes, &table);
    // Low byte first: the bytes 0xAC, 0x20 give 0x20AC.
    for (size_t i = 0; i < 256; ++i) g_CharacterTable.characters[i] = uint16_t(table[i * 2] | table[i * 2 + 1] << 8);
    // Sized before the fonts are placed, so that each font's index is its position in the chunk.
    // An offset of 0 leaves a gap and does not renumber the fonts after it.
    g_Fonts.Resize(int32_t(offsets.size()));
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (offsets[i] == 0) continue;
        SFontRecord record;
        const char* name = nullptr;
        if (!ReadRecord(chunk, offsets[i], &record, &name, error)) {
            *error = FontChunkError(int32_t(i), *error);
            // A chunk is taken whole or not at all: fonts placed before the bad record are dropped
            // again.
            g_Fonts.Clear();
            return false;
        }
        auto font = std::make_unique<CFontVT>();
        font->LoadFromChunk(record);
        g_Fonts.Place(int32_t(i), std::move(font), name);
    }
    return true;
}

void Font_InitTextures() {
    Font_InstallTextHooks();
    g_Fonts.ForEach([](int32_t, CFontVT& font) { font.CreateTexture(); });
}

void Font_FreeAllTextures() {
    g_Fonts.ForEach([](int32_t, CFontVT& font) { font.FreeTexture(); });
}

// The order matters: FontFreeType_ReleaseFace frees a face only while the library is running.
void Font_DeleteAll() {
    g_Fonts.Clear();
    FontFreeType_End();
}

// Textures are freed through the fonts, so this has to happen while the table still holds them.
void Font_Shutdown() {
    Font_FreeAllTextures();
    Font_DeleteAll();
}

int32_t Font_Count() {
    return g_Fonts.Count();
}

bool Font_Exists(int32_t index) {
    return g_Fonts.Exists(index);
}

CFontVT* Font_Data(int32_t index) {
    return g_Fonts.Data(index);
}

const char* Font_GetName(int32_t index) {
    return g_Fonts.Name(index);
}

int32_t Font_Find(const char* name) {
    return g_Fonts.Find(name);
}

// A negative index is cast like a large one: -1 gives 65535.
uint16_t Font_TableCharacter(int32_t index) {
    // Past the table's 256 entries the frame's number stands for itself.
    return index >= 0 && index < 256 ? g_CharacterTable.characters[index] : uint16_t(index);
}

// Starts the library if it is not running. The font is appended and its index returned even when
// the file cannot be opened, so the index is no sign that the file was loaded.
int32_t Font_Add(const char* file, int32_t size, bool bold, bool italic, int32_t first, int32_t last) {
    if (!FontFreeType_Library()) FontFreeType_Start();
    auto font = std::make_unique<CFontVT>();
    font->CreateFreeType(file, size, bold, italic, first, last);
    return g_Fonts.AppendNumbered(std::move(font), kNewFont);
}

// `first` is an index into the character table, not a character: with first 32, frame 0 gets the
// character in entry 32 and frame 1 the one in entry 33.
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    const std::string text = FrameCharacters(sprite, [first](int32_t i) { return Font_TableCharacter(first + i); });
    return g_Fonts.AppendNumbered(SpriteFont(sprite, text.c_str(), proportional, separation), kNewFont);
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* text, bool proportional, int32_t separation) {
    return g_Fonts.AppendNumbered(SpriteFont(sprite, text, proportional, separation), kNewFont);
}

// Unlike Font_AddSprite this does not go through the character table: frame i stands for the
// character first + i itself.
bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    const std::string text = FrameCharacters(sprite, [first](int32_t i) { return uint32_t(first + i); });
    return Font_ReplaceSpriteExt(index, sprite, text.c_str(), proportional, separation);
}

// The index is checked before the new font is built, so a bad one costs nothing and changes
// nothing.
bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* text, bool proportional, int32_t separation) {
    if (!g_Fonts.InRange(index)) return false;
    g_Fonts.Replace(index, SpriteFont(sprite, text, proportional, separation));
    return true;
}

bool Font_Delete(int32_t index) {
    return g_Fonts.Delete(index);
}

// Counts 16-bit units up to the terminating zero, so a surrogate pair counts as two. Null text has
// length 0.
int32_t String_LengthW(const uint16_t* text) {
    int32_t length = 0;
    while (text && text[length] != 0) ++length;
    return length;
}
