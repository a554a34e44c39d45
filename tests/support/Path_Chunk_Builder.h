// Builds "PATH" chunk bodies and small game file images holding one, for tests of the path
// reader.
//
// The image is laid out as: "FORM" and its size, a string area with the path names, then the
// "PATH" chunk header and body. Offsets inside the body are measured from the start of the
// image, as in a real game file.
#pragma once

#include "gamefile/Chunk_Input.h"
#include "resources/Path_Main.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Path_Fixture {
    std::optional<std::string> name = "pth_fixture"; // none: name offset 0
    uint32_t kind = PATH_KIND_STRAIGHT;
    uint32_t closed = 0;
    uint32_t precision = 4;
    std::vector<PathPoint> points;
};

struct Path_Chunk_Image {
    std::vector<uint8_t> bytes;           // the whole image
    size_t chunk_offset = 0;              // start of the PATH body
    size_t chunk_size = 0;                // size of the PATH body
    std::vector<uint32_t> record_offsets; // per slot, 0 for an empty slot

    // Writes a little-endian word at an image offset (for damaging a record in a test).
    void Poke32(size_t offset, uint32_t value);
    // An input over this image for its PATH chunk; the image must outlive it.
    ChunkInput Input();
};

class Path_Chunk_Builder {
public:
    Path_Chunk_Builder& Add(const Path_Fixture& path);
    Path_Chunk_Builder& AddEmptySlot();

    // The chunk body alone, for a body that starts at image offset `body_offset`, with the
    // name of slot i at image offset name_offsets[i] (0 for none; ignored for empty slots).
    std::vector<uint8_t> EncodeBody(uint32_t body_offset, const std::vector<uint32_t>& name_offsets) const;

    // A whole image holding the names and the chunk.
    Path_Chunk_Image Build() const;

private:
    std::vector<std::optional<Path_Fixture>> slots_;
};
