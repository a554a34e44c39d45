// The font table and the reader of the "FONT" chunk.
//
// The chunk body is a count, that many record offsets measured from the start of the game file
// image (0 for an empty slot), the records, and at the chunk's end a 512-byte character table
// (256 u16 characters that font_add_sprite maps frame numbers through). A record is
// {name, font name, size, bold, italic, range word, last character, page entry, scale x,
// scale y, glyph count, glyph record offsets}; glyph records are 16 bytes. Every offset, count
// and size is checked before use: records and glyphs must lie inside the chunk, texts and page
// entries inside the image. A bad chunk leaves the table empty and says what is wrong.
#pragma once

#include "resources/Font_Class.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct ChunkInput;

// Empties the table and (re)starts FreeType; run before the chunks are read.
void Font_Init();
// The records' page entries are used in place in the image.
bool Font_LoadChunk(const ChunkInput& input, std::string* error);
// Makes the textures of every font, and lets text find fonts (graphics start-up).
void Font_InitTextures();
void Font_FreeAllTextures();
// Deletes every font and name and ends FreeType.
void Font_DeleteAll();
// Program end: textures freed, then every font deleted.
void Font_Shutdown();
// Lets text drawing find the fonts of this table and make the built-in font.
void Font_InstallTextHooks();

int32_t Font_Count();
bool Font_Exists(int32_t index);
CFontVT* Font_Data(int32_t index);
const char* Font_GetName(int32_t index);
int32_t Font_Find(const char* name);
// The character the table gives an index, or the index itself outside 0..255.
uint16_t Font_TableCharacter(int32_t index);

// A dynamic font from a font file; the slot is made even when the file cannot be opened.
int32_t Font_Add(const char* file, int32_t size, bool bold, bool italic, int32_t first, int32_t last);
// A sprite font whose frame i shows the table's character first + i.
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
// A sprite font whose frames show the characters of a UTF-8 text.
int32_t Font_AddSpriteExt(int32_t sprite, const char* text, bool proportional, int32_t separation);
// Replace the font of a slot (keeping its name); false for an index out of range. Frame i shows
// the code point first + i.
bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* text, bool proportional, int32_t separation);
bool Font_Delete(int32_t index);

// UTF-16 code units before the terminator (0 for null).
int32_t String_LengthW(const uint16_t* text);
