// Builds small game file images holding a "SPRT" chunk, for tests of the sprite reader.
//
// The image is laid out as: "FORM" and its size, a string area with the sprite names, a
// "TPAG" area of 22-byte page entries (one per frame, its source x and y holding the sprite
// and frame number so tests can tell them apart), then the "SPRT" chunk header and body.
// Offsets inside the body are measured from the start of the image, as in a real game file.
#pragma once

#include "gamefile/Chunk_Input.h"
#include "gamefile/GameFile_Sprites.h"
#include "resources/Sprite_Load.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A sprite record as the shared encoder takes it; `frames` entries are made per sprite.
using Sprite_Fixture = gamefile::SpriteDef;

struct Sprite_Chunk_Image {
    std::vector<uint8_t> bytes;               // the whole image
    size_t chunk_offset = 0;                  // start of the SPRT body
    size_t chunk_size = 0;                    // size of the SPRT body
    std::vector<uint32_t> record_offsets;     // per slot, 0 for an empty slot
    std::vector<uint32_t> page_entry_offsets; // every page entry written, in order

    std::vector<std::vector<uint32_t>> frame_entries; // per slot, the entries of its frames

    // Writes a little-endian word at an image offset (for damaging a record in a test).
    void Poke32(size_t offset, uint32_t value);
    // An input over this image for its SPRT chunk. Lists exactly the entries written in the
    // page-entry table (GR_PageEntry_SetTable), as the load lists a file's before it reads the
    // sprites; an image that listed its entries empties the table when it goes.
    ChunkInput Input(bool version2 = false);
    ~Sprite_Chunk_Image();

    bool listed_entries = false;
};

// The source x and y of a page entry written by the builder: its slot and frame number.
int32_t Sprite_Fixture_EntrySlot(const TPageEntry* entry);
int32_t Sprite_Fixture_EntryFrame(const TPageEntry* entry);

class Sprite_Chunk_Builder {
public:
    Sprite_Chunk_Builder& Add(const Sprite_Fixture& sprite);
    Sprite_Chunk_Builder& AddEmptySlot();
    // Version 2 writes the playback speed and type of extended records, and the frame-count
    // word of extended bitmap records.
    Sprite_Chunk_Image Build(bool version2 = false) const;

    // The SPRT record of one sprite, with its name and page entries at the given offsets.
    static std::vector<uint8_t> EncodeRecord(const Sprite_Fixture& sprite, uint32_t name_offset,
                                             const std::vector<uint32_t>& page_entries, bool version2);
    // Packs one mask: rows of (width + 7) / 8 bytes, bit 7 the leftmost pixel.
    static std::vector<uint8_t> PackMask(const std::vector<uint8_t>& mask, int32_t width, int32_t height);

private:
    std::vector<std::optional<Sprite_Fixture>> slots_;
};
