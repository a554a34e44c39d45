// Reading the "SPRT" chunk of the game file.
//
// The chunk body is a count followed by that many record offsets (0 for an empty slot); the
// offsets inside it (records, names, page entries) are measured from the start of the game
// file image. Every offset, count and size is checked before it is used: records and their
// masks must lie inside the chunk, names inside the image.
#pragma once

#include "resources/Sprite_Class.h"

#include <cstdint>
#include <string>

class ByteReader;

// Fills a sprite from the record at `record_offset` of the chunk (a part of the game file image,
// ByteReader::Part); version-2 mode reads the extended header's playback fields. Frame offsets
// name entries of the page-entry table (GR_PageEntry_AtOffset), which the load fills before it
// reads the sprites. On failure the sprite is cleared and `error` says what is wrong with the
// record (without the sprite prefix).
bool Sprite_ReadRecord(CSprite* sprite, const ByteReader& chunk, bool version2, uint32_t record_offset,
                       std::string* error);
