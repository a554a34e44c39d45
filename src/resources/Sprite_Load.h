// Reading the "SPRT" chunk of the game file.
//
// The chunk body is a count followed by that many record offsets (0 for an empty slot); the
// offsets inside it (records, names, page entries) are measured from the start of the game
// file image. Every offset, count and size is checked against the image before it is used:
// records and their masks must lie inside the chunk, names inside the image.
#pragma once

#include "resources/Sprite_Class.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct ChunkInput;

// Fills a sprite from the record at `record_offset` of the input's chunk; version-2 mode
// (input.version2) reads the extended header's playback fields. Frame offsets name entries of
// the page-entry table (GR_PageEntry_AtOffset), which the load fills before it reads the
// sprites. On failure the sprite is cleared and `error` says what is wrong with the record
// (without the sprite prefix).
bool Sprite_ReadRecord(CSprite* sprite, const ChunkInput& input, size_t record_offset, std::string* error);

// Zero-terminated text at a file offset, or null for offset 0 (none) or a text that does not
// end inside the image.
const char* Sprite_TextAt(std::span<const uint8_t> file, uint32_t offset);
