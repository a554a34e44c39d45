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
#include <functional>
#include <span>
#include <string>

// Turns the file offset of a texture-page entry into the entry; null when the offset does not
// name one. Offsets of 0 (no entry) are never passed.
using Sprite_PageEntryResolver = std::function<TPageEntry*(uint32_t file_offset)>;

struct Sprite_ChunkSource {
    std::span<const uint8_t> file;  // the whole game file image
    size_t chunk_offset = 0;        // start of the chunk body in the image
    size_t chunk_size = 0;          // size of the chunk body
    bool version2 = false;          // header major version 2 or more
    Sprite_PageEntryResolver resolve_page_entry;
};

// Fills a sprite from the record at `record_offset`. On failure the sprite is cleared and
// `error` says what is wrong with the record (without the chunk and sprite prefix).
bool Sprite_ReadRecord(CSprite* sprite, const Sprite_ChunkSource& source, size_t record_offset,
                       std::string* error);

// Zero-terminated text at a file offset, or null for offset 0 (none) or a text that does not
// end inside the image.
const char* Sprite_TextAt(std::span<const uint8_t> file, uint32_t offset);
